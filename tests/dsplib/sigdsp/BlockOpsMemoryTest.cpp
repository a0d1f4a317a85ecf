/*
 * Checks the supporting routines of BlockOps: aligned blocks, raw float files, table lookups and
 * the descending sort that records where its values came from. File tests build their paths in a
 * temporary data home belonging to the fixture, so they start without files from one another.
 * Lookups are compared with small tables and with plain searches or interpolation in double.
 * Sorting results pass through one shared checker, which is also run on a thread with a small
 * stack to bound the nesting depth.
 */
#include "dsplib/sigdsp/BlockOps.h"

#include "SigDspReference.h"
#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <pthread.h>

namespace BlockOpsMemoryTest
{
namespace
{

using sigdsp::BlockOps;
using sigdsp::reference::randomValues;

//==============================================================================
TEST (BlockOpsMemory, BlocksAreAlignedAndReleasable)
{
    // The requested sizes, 4004, 24 and 68 bytes, are deliberately uneven: alignment is a property
    // of the start address and must not depend on the length.
    float* floats = BlockOps::sseallocf (1001);
    double* doubles = BlockOps::sseallocd (3);
    int* ints = BlockOps::ssealloci (17);
    // A null pointer has to end the test here, before the fill below writes through it.
    ASSERT_NE (floats, nullptr);
    ASSERT_NE (doubles, nullptr);
    ASSERT_NE (ints, nullptr);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (floats) % 16, 0u);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (doubles) % 16, 0u);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (ints) % 16, 0u);
    std::fill (floats, floats + 1001, 1.0f); // the whole block is usable
    BlockOps::ssefree (floats);
    BlockOps::ssefree (doubles);
    BlockOps::ssefree (ints);

    EXPECT_EQ (BlockOps::sseallocf (-1), nullptr);
    EXPECT_EQ (BlockOps::sseallocd (-100), nullptr);
    // For a count of 0 either a null pointer or a real block would pass; what counts is that the
    // result can be released.
    BlockOps::ssefree (BlockOps::ssealloci (0));
    BlockOps::ssefree (nullptr);
}

//==============================================================================
class BlockOpsFiles : public ::testing::Test
{
protected:
    // googletest constructs the fixture anew for every test, so each one gets a data home of its
    // own.
    QRVTemporaryDataHome mHome;

    std::string pathOf (const char* name) const
    {
        return mHome.getRoot().getChildFile (name).getFullPathName().toStdString();
    }
};

TEST_F (BlockOpsFiles, SaveAppendLoadAndMeasure)
{
    const auto path = pathOf ("values.raw");
    const float first[] = { 1.5f, -2.0f, 3.25f };
    const float second[] = { 7.0f, -8.5f };
    // The return value counts floats, not bytes; the five values of both calls make the 20 bytes
    // checked below.
    EXPECT_EQ (BlockOps::save (first, 3, path.c_str(), false), 3);
    EXPECT_EQ (BlockOps::save (second, 2, path.c_str(), true), 2);
    EXPECT_EQ (mHome.getRoot().getChildFile ("values.raw").getSize(), 20);
    EXPECT_EQ (BlockOps::getsize (path.c_str()), 5);

    float loaded[10] = {};
    // The offset is in values too: skipping 3 of 5 leaves 2, fewer than the 10 requested, and the
    // rest of the buffer keeps its zeros.
    EXPECT_EQ (BlockOps::load (loaded, 10, path.c_str(), 3), 2);
    EXPECT_EQ (loaded[0], 7.0f);
    EXPECT_EQ (loaded[1], -8.5f);
    EXPECT_EQ (loaded[2], 0.0f);

    EXPECT_EQ (BlockOps::load (loaded, 10, path.c_str(), 0), 5);
    EXPECT_EQ (loaded[2], 3.25f);
    EXPECT_EQ (BlockOps::load (loaded, 10, path.c_str(), 5), 0); // at the end
    EXPECT_EQ (BlockOps::load (loaded, 10, path.c_str(), 9), 0); // past the end
    EXPECT_EQ (BlockOps::load (loaded, 10, path.c_str(), -1), -1);

    // Without append the file starts over; n = 0 leaves it empty.
    EXPECT_EQ (BlockOps::save (first, 0, path.c_str(), false), 0);
    EXPECT_EQ (BlockOps::getsize (path.c_str()), 0);
}

TEST_F (BlockOpsFiles, FailuresAreReportedAsMinusOne)
{
    const auto tenBytes = pathOf ("ten.raw");
    {
        // The braces close the stream, so all ten bytes are in the file before it is measured: 10
        // / 4 gives 2 whole values.
        std::ofstream stream (tenBytes, std::ios::binary);
        stream << "0123456789";
    }
    EXPECT_EQ (BlockOps::getsize (tenBytes.c_str()), 2); // trailing bytes of an incomplete value are ignored

    const auto missing = pathOf ("missing.raw");
    float d[4] = {};
    EXPECT_EQ (BlockOps::getsize (missing.c_str()), -1);
    EXPECT_EQ (BlockOps::load (d, 4, missing.c_str(), 0), -1);
    EXPECT_EQ (BlockOps::getsize (""), -1);
    EXPECT_EQ (BlockOps::load (d, 4, "", 0), -1);
    EXPECT_EQ (BlockOps::save (d, 4, "", false), -1);
    EXPECT_EQ (BlockOps::getsize (nullptr), -1);

    // Saving does not create missing folders, neither when starting a file nor when appending.
    const auto inMissingFolder = pathOf ("no/such/folder/values.raw");
    EXPECT_EQ (BlockOps::save (d, 4, inMissingFolder.c_str(), false), -1);
    EXPECT_EQ (BlockOps::save (d, 4, inMissingFolder.c_str(), true), -1);
}

TEST_F (BlockOpsFiles, LargeFilesAreMeasuredInSixtyFourBitsOrRefused)
{
    // Sparse files: 3 GiB still counts 805306368 values; 9 GiB holds more values than an int can
    // count and is refused rather than reported with a wrapped size.
    const auto large = pathOf ("large.raw");
    // resize_file needs an existing file, so one byte is written first; the temporary stream
    // closes at the end of the statement.
    std::ofstream (large, std::ios::binary).put ('x');
    std::error_code error;
    std::filesystem::resize_file (large, 3ull << 30, error);
    // A file system that refuses the first size skips the test, whereas a failure at the second
    // size counts as an error.
    if (error)
        GTEST_SKIP() << "no sparse files here: " << error.message();
    EXPECT_EQ (BlockOps::getsize (large.c_str()), 805306368);

    // 9 GiB hold 2415919104 floats, above the largest 32-bit int, 2147483647.
    std::filesystem::resize_file (large, 9ull << 30, error);
    ASSERT_FALSE (error) << error.message();
    EXPECT_EQ (BlockOps::getsize (large.c_str()), -1);

    // The buffer starts with ones, so the zero found afterwards must come from the file. The byte
    // offset is 805306367 * 4 = 3221225468, too large for a signed 32-bit integer.
    float tail[2] = { 1.0f, 1.0f };
    EXPECT_EQ (BlockOps::load (tail, 2, large.c_str(), 805306367), 2); // beyond 2 GiB, within int offsets
    EXPECT_EQ (tail[0], 0.0f);
    std::filesystem::remove (large);
}

//==============================================================================
TEST (BlockOpsLookups, TwoPowNToNFindsEveryExponent)
{
    // k = 31 passes the sign bit, that is, a negative int, and must still be found.
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ (BlockOps::twopownton (int (std::uint32_t (1) << k)), k) << "k " << k;
    // For other values no particular result is required, but it must stay within 0 to 31.
    for (const int x : { 0, 3, -1, 12345, 0x7fffffff })
    {
        const int k = BlockOps::twopownton (x);
        EXPECT_TRUE (k >= 0 && k < 32) << x;
    }
}

TEST (BlockOpsLookups, MtabinvFindsTheLastEntryNotAbove)
{
    const float table[] = { 0, 1, 2, 3 };
    // A value below the first entry gives index 0 and one beyond the last gives the last index, so
    // the result can always be used to read this table. NaN also ends at 0.
    EXPECT_EQ (BlockOps::mtabinv (table, 2.5f, 4), 2);
    EXPECT_EQ (BlockOps::mtabinv (table, -1.0f, 4), 0);
    EXPECT_EQ (BlockOps::mtabinv (table, 3.0f, 4), 3);
    EXPECT_EQ (BlockOps::mtabinv (table, 7.0f, 4), 3);
    EXPECT_EQ (BlockOps::mtabinv (table, std::nanf (""), 4), 0);
    // With one entry there is nothing to search, and the table is not read.
    EXPECT_EQ (BlockOps::mtabinv (nullptr, 7.0f, 1), 0);

    const float ties[] = { 1, 2, 2, 3 };
    EXPECT_EQ (BlockOps::mtabinv (ties, 2.0f, 4), 2);

    // Against a linear search over an uneven ascending table.
    auto steps = randomValues<float> (333, 4);
    std::vector<float> ascending (steps.size());
    // Adding up magnitudes makes the table ascend in uneven steps.
    float position = 0;
    for (std::size_t i = 0; i < steps.size(); ++i)
        ascending[i] = position += std::fabs (steps[i]);
    for (const float x : randomValues<float> (200, 5))
    {
        // Maps x = -1 to 0 and x = 1 to the last entry, so the probes spread over the table's
        // range.
        const float probe = (x + 1.0f) * position / 2;
        // Starting from 0 also covers probes below the first entry, matching the clamped result of
        // the lookup.
        int expected = 0;
        for (int i = 0; i < int (ascending.size()); ++i)
            if (ascending[std::size_t (i)] <= probe)
                expected = i;
        EXPECT_EQ (BlockOps::mtabinv (ascending.data(), probe, int (ascending.size())), expected) << probe;
    }
}

TEST (BlockOpsLookups, LinLookupInterpolatesAndWrapsThePhase)
{
    // An exponent of 2 means four table values; the fifth repeats the first, so that position 3.5
    // can interpolate between 3 and 0 to 1.5.
    const float table[] = { 0, 1, 2, 3, 0 };
    float out[4];
    // The four outputs lie at 0.5, 1.5, 2.5 and 3.5. The returned position is the next one, 4.5,
    // wrapped to 0.5.
    EXPECT_EQ (BlockOps::linlookup (out, 4, table, 2, 0.5f, 1.0f), 0.5f);
    EXPECT_EQ (std::vector<float> (out, out + 4), (std::vector<float> { 0.5f, 1.5f, 2.5f, 1.5f }));

    // Negative start and step wrap modulo the table length.
    EXPECT_EQ (BlockOps::linlookup (out, 2, table, 2, -0.5f, -1.0f), 1.5f);
    EXPECT_EQ (out[0], 1.5f); // position 3.5
    EXPECT_EQ (out[1], 2.5f); // position 2.5

    // A long walk over a sine table, in two blocks, against interpolation in double.
    const int e = 9;
    const int size = 1 << e;
    std::vector<float> sine (std::size_t (size + 1));
    // The loop includes i = size to fill the extra closing entry that interpolation in the last
    // interval reads.
    for (int i = 0; i <= size; ++i)
        sine[std::size_t (i)] = float (std::sin (2.0 * 3.14159265358979323846 * i / size));
    const float step = 3.3125f; // a multiple of the phase resolution, so positions are exact
    std::vector<float> walked (1000);
    // The second block continues from the position returned by the first, so an error in the
    // carried phase would appear from output 400 on.
    const float middle = BlockOps::linlookup (walked.data(), 400, sine.data(), e, 10.0f, step);
    const float end = BlockOps::linlookup (walked.data() + 400, 600, sine.data(), e, middle, step);
    for (int k = 0; k < 1000; ++k)
    {
        const double position = std::fmod (10.0 + k * double (step), double (size));
        const int index = int (position);
        const double fraction = position - index;
        const double expected = sine[std::size_t (index)] + (sine[std::size_t (index + 1)] - sine[std::size_t (index)]) * fraction;
        EXPECT_NEAR (walked[std::size_t (k)], expected, 1e-6) << "output " << k;
    }
    // 10 + 1000 * 3.3125 = 3322.5, and less six table lengths of 512 that is 250.5.
    EXPECT_FLOAT_EQ (end, float (std::fmod (10.0 + 1000 * double (step), double (size))));
}

TEST (BlockOpsLookups, LinLookupRejectsExponentsOutOfRange)
{
    const float table[] = { 0, 1, 2 };
    float out[] = { 9, 9 };
    for (const int e : { 0, 31, -3 })
    {
        float result = 0;
        // In a debug build the call runs in a child process and must die with a message containing
        // "contract". In a release build it runs in place, and the checks below then show that a
        // refused exponent leaves the output alone.
        EXPECT_DEBUG_DEATH (result = BlockOps::linlookup (out, 2, table, e, 0.25f, 1.0f), "contract") << e;
        EXPECT_EQ (out[0], 9.0f) << e;
        EXPECT_EQ (out[1], 9.0f) << e;
        (void) result;
    }
}

//==============================================================================
TEST (BlockOpsSorting, IsortSortsDescendingAndTracksOrigins)
{
    // The index block needs no preparation, as isort fills it: 5 came from place 4, 3 from place
    // 0, and the two equal values from places 2 and 3.
    float d[] = { 3, 1, 2, 2, 5 };
    int idx[5];
    BlockOps::isort (d, idx, 5);
    EXPECT_EQ (std::vector<float> (d, d + 5), (std::vector<float> { 5, 3, 2, 2, 1 }));
    EXPECT_EQ (std::vector<int> (idx, idx + 5), (std::vector<int> { 4, 0, 2, 3, 1 }));

    float one[] = { 4 };
    int oneIdx[] = { 77 };
    BlockOps::isort (one, oneIdx, 1);
    EXPECT_EQ (one[0], 4.0f);
    EXPECT_EQ (oneIdx[0], 0);
    int untouched[] = { 77 };
    BlockOps::isort (one, untouched, 0);
    EXPECT_EQ (untouched[0], 77);

    // Called directly, qs takes the upper and lower bounds, both inclusive, and moves the caller's
    // indices along with the values instead of numbering them afresh.
    float pair[] = { 1, 2 };
    int pairIdx[] = { 10, 20 };
    BlockOps::qs (pair, pairIdx, 1, 0);
    EXPECT_EQ (pair[0], 2.0f);
    EXPECT_EQ (pairIdx[0], 20);
}

namespace
{
/** Sorts and checks that the result is descending and idx a permutation telling the origins. */
void expectSortedWithOrigins (std::vector<float> values)
{
    const auto original = values;
    const int n = int (values.size());
    std::vector<int> idx (values.size());
    BlockOps::isort (values.data(), idx.data(), n);
    EXPECT_TRUE (std::is_sorted (values.begin(), values.end(), std::greater<float>()));
    // Comparing values is not enough: equal values could all name the same origin. Marking the
    // origins shows that idx uses every position once.
    std::vector<bool> seen (values.size(), false);
    for (std::size_t k = 0; k < values.size(); ++k)
    {
        ASSERT_EQ (values[k], original[std::size_t (idx[k])]) << k;
        ASSERT_FALSE (seen[std::size_t (idx[k])]) << k;
        seen[std::size_t (idx[k])] = true;
    }
}

/** Runs the function on a thread of its own with the given stack size. */
bool runWithStack (std::size_t stackBytes, void (*function)())
{
    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstacksize (&attributes, stackBytes);
    pthread_t thread;
    // pthread_create expects a function taking and returning void*. A lambda without captures
    // converts to one, and the function to run travels through the void* argument.
    const auto trampoline = [] (void* f) -> void*
    {
        reinterpret_cast<void (*)()> (f)();
        return nullptr;
    };
    const bool started = pthread_create (&thread, &attributes, trampoline, reinterpret_cast<void*> (function)) == 0;
    pthread_attr_destroy (&attributes);
    // Joining makes the caller wait until the function has finished, so its results can be read
    // afterwards. Without a started thread there is no valid handle to join.
    if (started)
        pthread_join (thread, nullptr);
    return started;
}
} // namespace

TEST (BlockOpsSorting, OrderedInputStaysShallowOnASmallStack)
{
    // With the first element as pivot, ordered input splits off one value per partition. Sorting
    // the smaller side first keeps the nesting logarithmic: 20000 ordered values fit a 64 KiB stack,
    // which 20000 nested calls would overflow.
    static bool finished = false;
    // The flag is static because the lambda has to be free of captures to become a plain function
    // pointer. Resetting it keeps a repeated run of the test from seeing the earlier result.
    finished = false;
    ASSERT_TRUE (runWithStack (64 * 1024, []
    {
        // The values sit on the heap; as 80000 bytes they would not even fit the thread's stack,
        // which is left to the nested calls.
        std::vector<float> ascending (20000);
        std::iota (ascending.begin(), ascending.end(), 0.0f);
        expectSortedWithOrigins (ascending);
        expectSortedWithOrigins (std::vector<float> (ascending.rbegin(), ascending.rend()));
        finished = true;
    }));
    EXPECT_TRUE (finished);
}

TEST (BlockOpsSorting, RandomAndConstantInputsOfAMillionValues)
{
    expectSortedWithOrigins (randomValues<float> (1000000, 9));
    // With all values equal the order check says nothing, so this case rests on the origins and on
    // the sort coping with a million ties.
    expectSortedWithOrigins (std::vector<float> (1000000, 1.5f));
}

} // namespace
} // namespace BlockOpsMemoryTest
