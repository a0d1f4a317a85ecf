#include "processor/TiravoAudioProcessor.h"

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "engine/node/QRVProcessorNodeBase.h"

#include "support/QRVAllocationCounter.h"
#include "support/QRVMessagePostCounter.h"
#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace QRVAudioThreadHandOverTest
{
namespace
{

// What the block hands over to the message thread (a rebuild of the graph, the effect node's
// preparation, the instance's preparation for a longer latency, the report of that latency, the
// end of a fade-out) it hands over without allocating and without posting a message: a host's
// audio thread runs the real instance while the message thread does the work, and every
// allocation and every write or send of the audio thread is counted (posting a message on Linux
// writes to the message queue's socket).

namespace
{
    constexpr int effectNode = 3;
    constexpr int hostBlockSize = 64;

    /** A host's audio thread: blocks under the callback lock, none while suspended, each block's
        allocations and writes counted. */
    class CountingAudioThread
    {
    public:
        explicit CountingAudioThread (juce::AudioProcessor& processor) : mProcessor (processor)
        {
            mThread = std::thread ([this] { _run(); });
        }

        ~CountingAudioThread()
        {
            mStop = true;
            mThread.join();
        }

        std::atomic<int> mBlocks { 0 };
        std::atomic<long> mAllocations { 0 };
        std::atomic<long> mWrites { 0 };

    private:
        void _run()
        {
            // At real-time priority, as a host's audio thread: a loaded machine does not stall it
            // past the time after which the instance takes the host for stopped.
            qrvRunThisThreadAtRealtimePriority();

            juce::AudioBuffer<float> buffer (2, hostBlockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (256);

            while (! mStop)
            {
                {
                    const juce::ScopedLock lock (mProcessor.getCallbackLock());
                    for (int channel = 0; channel < 2; ++channel)
                        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, hostBlockSize);

                    if (! mProcessor.isSuspended())
                    {
                        const QRVAllocationCounter::Scope allocations;
                        const QRVMessagePostCounter::Scope writes;
                        mProcessor.processBlock (buffer, midi);
                        mAllocations += allocations.getCount();
                        mWrites += writes.getCount();
                    }
                    ++mBlocks;
                }
                std::this_thread::sleep_for (std::chrono::microseconds (300));
            }
        }

        juce::AudioProcessor& mProcessor;
        std::atomic<bool> mStop { false };
        std::thread mThread;
    };

    /** Where the instance tells its listeners (the host wrapper among them) of a new latency. */
    class LatencyWitness : public juce::AudioProcessorListener
    {
    public:
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                ++(juce::MessageManager::existsAndIsCurrentThread() ? mOnMessageThread : mElsewhere);
        }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        std::atomic<int> mOnMessageThread { 0 };
        std::atomic<int> mElsewhere { 0 };
    };

    class AudioThreadHandOver : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! QRVAllocationCounter::isCountingAvailable() || ! QRVMessagePostCounter::isCountingAvailable())
                GTEST_SKIP() << "allocation or write counting is not available in this build";

            mProcessor.addListener (&mLatencyWitness);
        }

        void TearDown() override
        {
            mAudio.reset();
            mProcessor.removeListener (&mLatencyWitness);
        }

        QRVAudioGraphManagerInterface& graph() { return *mProcessor.getAudioGraphManagerInterface(); }
        QRVProcessorNodeBase& effect()         { return *dynamic_cast<QRVProcessorNodeBase*> (graph().getNodeProcessor (effectNode)); }

        void startAudio()
        {
            mAudio = std::make_unique<CountingAudioThread> (mProcessor);
            ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return mAudio->mBlocks > 10; }));
        }

        /** Runs the message loop until the audio thread has run the given number of blocks more. */
        bool runBlocks (int count)
        {
            const int target = mAudio->mBlocks + count;
            return qrvRunMessageLoopUntil ([this, target] { return mAudio->mBlocks >= target; });
        }

        /** Reads what the block path owns, as the block does: under the callback lock. */
        template <typename Read>
        auto underCallbackLock (Read&& read)
        {
            const juce::ScopedLock lock (mProcessor.getCallbackLock());
            return read();
        }

        QRVTemporaryDataHome mDataHome;
        TiravoAudioProcessor mProcessor;
        LatencyWitness mLatencyWitness;
        std::unique_ptr<CountingAudioThread> mAudio;
    };
}

// The effect node is bypassed while the instance prepares (no latency, a bypass delay line of
// one sample), then switched on: the block finds the node's latency changed and asks for a
// rebuild; after the rebuild it finds the latency longer than its delay line and asks for a new
// preparation, which the message thread brackets with a fade-out that the block completes.
TEST_F (AudioThreadHandOver, ALatencyChangeIsRebuiltReportedAndPreparedForWithoutTheBlockPostingOrAllocating)
{
    graph().setNodeBypassed (effectNode, true);
    mProcessor.prepareToPlay (44100.0, hostBlockSize);
    ASSERT_FALSE (effect().isPrepared());
    ASSERT_EQ (mProcessor.getLatencySamples(), 0);
    startAudio();

    graph().setNodeBypassed (effectNode, false);
    const int nodeLatency = effect().getLatencySamples();
    ASSERT_GT (nodeLatency, 0);

    // Without processor oversampling the instance's latency is the node's, on its one path.
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&]
    {
        return mProcessor.getLatencySamples() == nodeLatency
            && underCallbackLock ([this] { return mProcessor.getBypassDelaySamples(); }) == nodeLatency
            && ! underCallbackLock ([this] { return mProcessor.isSuspended(); });
    }));
    ASSERT_TRUE (runBlocks (20)) << "the audio thread must run again after the preparation";

    EXPECT_EQ (mAudio->mWrites, 0) << "the block posted a message";
    EXPECT_EQ (mAudio->mAllocations, 0);
    EXPECT_GE (mLatencyWitness.mOnMessageThread, 1);
    EXPECT_EQ (mLatencyWitness.mElsewhere, 0) << "the new latency reached the host from the audio thread";
}

// A block that finds the effect node released asks the message thread to prepare it again; a
// fade-out the message thread waits for ends in a block.
TEST_F (AudioThreadHandOver, AReleasedNodeIsPreparedAgainAndAFadeOutEndsWithoutTheBlockPostingOrAllocating)
{
    mProcessor.prepareToPlay (44100.0, hostBlockSize);
    ASSERT_TRUE (effect().isPrepared());
    startAudio();

    graph().releaseNode (effectNode);
    ASSERT_FALSE (effect().isPrepared());
    EXPECT_TRUE (qrvRunMessageLoopUntil ([this] { return effect().isPrepared(); }));
    ASSERT_TRUE (runBlocks (20));

    // The wait ends early when the test's audio thread stalls past the idle limit on a loaded
    // machine (a host that looks stopped); the fade then ends in the blocks that follow.
    mProcessor.waitForFadeout();
    EXPECT_TRUE (qrvRunMessageLoopUntil ([this] { return underCallbackLock ([this] { return mProcessor.isSuspended(); }); }));
    mProcessor.fadeIn();
    ASSERT_TRUE (runBlocks (20));

    EXPECT_EQ (mAudio->mWrites, 0) << "the block posted a message";
    EXPECT_EQ (mAudio->mAllocations, 0);
    EXPECT_EQ (mLatencyWitness.mElsewhere, 0);
}

} // namespace
} // namespace QRVAudioThreadHandOverTest
