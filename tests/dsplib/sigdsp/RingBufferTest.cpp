/*
 * Checks a FIFO of floats whose transfers are all or nothing: Write and Read return true after
 * moving the full count, and false with the contents left as they were. The early tests use small
 * buffers worked by hand, then a deque predicts the outcome of random transfers, and last a
 * producer and a consumer thread share one buffer. ReadPassive copies a window placed relative to
 * the read position without consuming anything, so it can also reach values that Read has already
 * taken out.
 */
#include "dsplib/sigdsp/RingBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <random>
#include <thread>
#include <vector>

namespace RingBufferTest
{
namespace
{

using sigdsp::RingBuffer;

namespace
{
std::vector<float> readValues (RingBuffer& buffer, int n)
{
    // Prefilled with -1, a value these tests never write into a buffer, so a slot that Read leaves
    // untouched shows up in the caller's comparison.
    std::vector<float> values (size_t (n), -1.0f);
    EXPECT_TRUE (buffer.Read (values.data(), n));
    return values;
}

// The expectation is not fatal: after a refused write the test runs on, and its later comparisons
// fail too.
void writeValues (RingBuffer& buffer, std::vector<float> values)
{
    EXPECT_TRUE (buffer.Write (values.data(), int (values.size())));
}
} // namespace

//==============================================================================
TEST (RingBuffer, FillsToCapacityAndRefusesWhatDoesNotFit)
{
    RingBuffer buffer (3);
    EXPECT_EQ (buffer.GetReadSize(), 0);
    EXPECT_EQ (buffer.GetWriteSize(), 3);

    float four[] = { 1, 2, 3, 4 };
    EXPECT_FALSE (buffer.Write (four, 4)); // more than the capacity: nothing goes in
    EXPECT_EQ (buffer.GetReadSize(), 0);

    // Filling to the last slot matters because a full ring must not be mistaken for an empty one;
    // the two sizes tell them apart.
    EXPECT_TRUE (buffer.Write (four, 3));
    EXPECT_EQ (buffer.GetWriteSize(), 0);
    EXPECT_EQ (buffer.GetReadSize(), 3);
    EXPECT_FALSE (buffer.Write (four, 1));
    // A transfer of no values succeeds even when the buffer is full.
    EXPECT_TRUE (buffer.Write (four, 0));
    EXPECT_EQ (readValues (buffer, 3), (std::vector<float> { 1, 2, 3 }));
}

TEST (RingBuffer, WrappingWriteAndReadKeepOrder)
{
    RingBuffer buffer (3);
    writeValues (buffer, { 1, 2 });
    // Taking both values out moves the read position to 2, so the next write starts near the end
    // of the storage and has to wrap.
    EXPECT_EQ (readValues (buffer, 2), (std::vector<float> { 1, 2 }));
    writeValues (buffer, { 3, 4, 5 }); // positions 2, 3, 0
    EXPECT_EQ (readValues (buffer, 3), (std::vector<float> { 3, 4, 5 }));
    EXPECT_EQ (buffer.GetReadSize(), 0);
}

TEST (RingBuffer, FailedReadLeavesThePositionAlone)
{
    RingBuffer buffer (4);
    writeValues (buffer, { 7, 8 });
    float out[3] = { -1, -1, -1 };
    // Two values are pending and three are asked for: there is no partial delivery, and the first
    // output slot keeps its -1.
    EXPECT_FALSE (buffer.Read (out, 3));
    EXPECT_EQ (out[0], -1.0f);
    EXPECT_TRUE (buffer.Read (out, 0));
    EXPECT_EQ (buffer.GetReadSize(), 2);
    EXPECT_EQ (readValues (buffer, 2), (std::vector<float> { 7, 8 }));
}

TEST (RingBuffer, PassiveReadSeesConsumedHistoryButNotAcrossTheWritePosition)
{
    RingBuffer buffer (5);
    writeValues (buffer, { 1, 2, 3, 4 });
    // Called for its effect alone: the read position catches up with the write position and the
    // four values become history.
    readValues (buffer, 4);

    float window[4] = {};
    // The offset counts from the read position, so -4 with length 4 covers exactly the four
    // consumed values.
    EXPECT_TRUE (buffer.ReadPassive (window, 4, -4));
    EXPECT_EQ (std::vector<float> (window, window + 4), (std::vector<float> { 1, 2, 3, 4 }));
    EXPECT_FALSE (buffer.ReadPassive (window, 1, 0)); // the window holds the write position
    EXPECT_EQ (buffer.GetReadSize(), 0);

    // A window that wraps: history 3, 4 then the new 5, 6 in front of the write position.
    writeValues (buffer, { 5, 6, 7 });
    // Offset -2 with length 4 takes two consumed values and the first two of the three pending
    // ones; the 7 stays outside the window.
    EXPECT_TRUE (buffer.ReadPassive (window, 4, -2));
    EXPECT_EQ (std::vector<float> (window, window + 4), (std::vector<float> { 3, 4, 5, 6 }));
    // All three new values are still pending, since a passive read does not move the read
    // position.
    EXPECT_EQ (buffer.GetReadSize(), 3);

    // Outside one wrap, or longer than the storage: refused.
    EXPECT_FALSE (buffer.ReadPassive (window, 1, -100));
    EXPECT_FALSE (buffer.ReadPassive (window, 1, 100));
    // The destination has room for all seven values, so the refusal comes from the ring's own size
    // of five.
    std::vector<float> tooLong (7);
    EXPECT_FALSE (buffer.ReadPassive (tooLong.data(), 7, -6));
}

TEST (RingBuffer, UnusableBufferRefusesEveryTransfer)
{
    // Zero and negative capacities can be constructed and then behave alike.
    for (int capacity : { 0, -5 })
    {
        RingBuffer buffer (capacity);
        EXPECT_EQ (buffer.GetReadSize(), 0);
        // A write size of -1 sets an unusable buffer apart from a full one, which reports 0.
        EXPECT_EQ (buffer.GetWriteSize(), -1);
        float value = 1.0f;
        EXPECT_FALSE (buffer.Write (&value, 1));
        EXPECT_FALSE (buffer.Read (&value, 1));
        EXPECT_FALSE (buffer.ReadPassive (&value, 1, 0));
        // Reset may be called on an unusable buffer and does not make it usable.
        buffer.Reset();
        EXPECT_EQ (buffer.GetWriteSize(), -1);
    }
}

TEST (RingBuffer, ResetEmptiesAndZeroes)
{
    RingBuffer buffer (4);
    writeValues (buffer, { 1, 2, 3 });
    // One read moves the read position off the start, so Reset has both positions to bring back
    // together.
    readValues (buffer, 1);
    buffer.Reset();
    EXPECT_EQ (buffer.GetReadSize(), 0);
    EXPECT_EQ (buffer.GetWriteSize(), 4);

    float history[4] = { -1, -1, -1, -1 };
    // With the buffer empty, offset 0 is the write position, so a window of four from offset 1
    // goes round the ring without touching it. The 1, 2 and 3 written earlier must have been
    // overwritten with zeros.
    EXPECT_TRUE (buffer.ReadPassive (history, 4, 1)); // the slots after the write position
    EXPECT_EQ (std::vector<float> (history, history + 4), (std::vector<float> (4, 0.0f)));
}

//==============================================================================
// Random block sizes against a deque that models the FIFO, passive reads against the history the
// model keeps of every value taken out.
TEST (RingBuffer, RandomTransfersMatchADequeModel)
{
    std::mt19937 random (20240611);
    for (int capacity : { 1, 2, 7, 64, 257 })
    {
        RingBuffer buffer (capacity);
        std::deque<float> model;
        std::vector<float> consumed;
        // Values are consecutive whole numbers, so a lost, repeated or swapped one is noticed. At
        // most 4000 * 259 are drawn, well within the range where a float holds whole numbers
        // exactly.
        float next = 1.0f;

        for (int step = 0; step < 4000; ++step)
        {
            // Counts run from 0 to two more than the capacity, so empty transfers and ones that
            // can never fit both occur.
            const int n = std::uniform_int_distribution<int> (0, capacity + 2) (random);
            switch (std::uniform_int_distribution<int> (0, 2) (random))
            {
                case 0:
                {
                    std::vector<float> block (static_cast<size_t> (n));
                    for (auto& v : block)
                        v = next++;
                    const bool fits = n <= capacity - int (model.size());
                    ASSERT_EQ (buffer.Write (block.data(), n), fits) << "capacity " << capacity << " step " << step;
                    // A refused block gives its numbers back, so the stored values run on without
                    // a gap. With capacity 2, one value stored and n = 3, next goes from 2 to 5
                    // and back to 2.
                    if (fits)
                        model.insert (model.end(), block.begin(), block.end());
                    else
                        next -= float (n);
                    break;
                }
                case 1:
                {
                    std::vector<float> block (size_t (n), -1.0f);
                    const bool available = n <= int (model.size());
                    ASSERT_EQ (buffer.Read (block.data(), n), available) << "capacity " << capacity << " step " << step;
                    for (int i = 0; available && i < n; ++i)
                    {
                        // Each value leaving the model moves to consumed, which is where the
                        // passive reads look up their history.
                        ASSERT_EQ (block[size_t (i)], model.front());
                        consumed.push_back (model.front());
                        model.pop_front();
                    }
                    break;
                }
                default:
                {
                    // A window of history and pending values that stops short of the write position.
                    const int back = std::uniform_int_distribution<int> (0, std::min (int (consumed.size()), capacity - int (model.size()))) (random);
                    // The history is limited to what the pending values leave room for, as older
                    // slots may have been overwritten. With capacity 7, 3 pending and 10 consumed,
                    // back is at most 4 and the window at most 7 long.
                    const int length = std::uniform_int_distribution<int> (0, back + int (model.size())) (random);
                    std::vector<float> window (size_t (length), -1.0f);
                    ASSERT_TRUE (buffer.ReadPassive (window.data(), length, -back));
                    for (int i = 0; i < length; ++i)
                    {
                        // A negative k counts back from the newest consumed value. The cast to
                        // size_t wraps, and so does the sum: with 10 consumed values, k = -2 gives
                        // index 8.
                        const int k = i - back;
                        const float expected = k < 0 ? consumed[consumed.size() + size_t (k)] : model[size_t (k)];
                        ASSERT_EQ (window[size_t (i)], expected) << "capacity " << capacity << " step " << step;
                    }
                    // One value more reaches the write position.
                    std::vector<float> reaching (size_t (back + int (model.size()) + 1));
                    ASSERT_FALSE (buffer.ReadPassive (reaching.data(), int (reaching.size()), -back));
                }
            }
            // After every step, accepted or refused, the two sizes must add up to the capacity.
            ASSERT_EQ (buffer.GetReadSize(), int (model.size()));
            ASSERT_EQ (buffer.GetWriteSize(), capacity - int (model.size()));
        }
    }
}

//==============================================================================
// One producer and one consumer thread with unrelated block sizes; every value must arrive once, in
// order. Run under ThreadSanitizer (a build with TIRAVO_TSAN) this checks the ordering of the
// positions against the copies; the suite name carries "Tsan" so that run can select it.
TEST (RingBufferTsan, SingleProducerSingleConsumerDeliversEveryValueInOrder)
{
    constexpr int total = 200000;
    // The capacity must be at least 40, the largest block, or some writes could never succeed.
    // Being 61, it also makes the blocks wrap at changing places.
    RingBuffer buffer (61);
    std::atomic<bool> producerDone { false };

    std::thread producer ([&] {
        std::mt19937 random (7);
        float block[40];
        int sent = 0;
        while (sent < total)
        {
            // A fresh size is drawn on every attempt, which keeps the threads from blocking each
            // other for good. With 30 values pending, a write of 35 and a read of 33 are both
            // refused, but a smaller draw gets through.
            const int n = std::min (std::uniform_int_distribution<int> (1, 40) (random), total - sent);
            for (int i = 0; i < n; ++i)
                block[i] = float (sent + i);
            if (buffer.Write (block, n))
                sent += n;
            else
                std::this_thread::yield();
        }
        producerDone.store (true, std::memory_order_release);
    });

    std::mt19937 random (11);
    float block[33];
    int received = 0;
    bool inOrder = true;
    while (received < total)
    {
        const int n = std::min (std::uniform_int_distribution<int> (1, 33) (random), total - received);
        if (! buffer.Read (block, n))
        {
            std::this_thread::yield();
            continue;
        }
        // The result is collected in a flag because a fatal assertion would leave the test before
        // join, and destroying a joinable std::thread ends the program.
        for (int i = 0; i < n; ++i)
            inOrder = inOrder && block[i] == float (received + i);
        received += n;
    }
    producer.join();

    EXPECT_TRUE (inOrder);
    EXPECT_TRUE (producerDone.load());
    EXPECT_EQ (buffer.GetReadSize(), 0);
}

} // namespace
} // namespace RingBufferTest
