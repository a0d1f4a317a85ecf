/*
 * Checks the BlockOps filters, which work on a signal block by block and keep their history in
 * caller-owned state between calls. Exact examples fix the state layouts, random block splits show
 * that the state carries over, and a long double direct form serves as the numerical reference.
 * The recursive filters biquad, iir1 and viir1 also add tiny offsets drawn from a generator that
 * outlives the call. The last test reads these offsets from the outputs, works back to the
 * possible generator states and replays the sequence to show that concurrent calls each take one
 * draw.
 */
#include "dsplib/sigdsp/BlockOps.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace BlockOpsFiltersTest
{
namespace
{

using sigdsp::BlockOps;
using sigdsp::reference::randomValues;
using sigdsp::reference::Real;

namespace
{
/** Block lengths that cover a signal of n samples, random but fixed by the seed; zero-length
    blocks included, since a filter must pass them through unchanged. */
std::vector<int> randomSplit (int n, std::uint32_t seed)
{
    // The seed fixes the generator's output, but the standard leaves the distribution's algorithm
    // open, so the actual lengths can differ between standard libraries.
    std::mt19937 generator (seed);
    std::uniform_int_distribution<int> length (0, 37);
    std::vector<int> blocks;
    for (int done = 0; done < n;)
    {
        // The last block is cut to what remains, so the lengths add up to exactly n. A drawn 0 is
        // stored without advancing done.
        const int b = std::min (length (generator), n - done);
        blocks.push_back (b);
        done += b;
    }
    return blocks;
}

/** Runs process (block, count) over x in the given blocks. */
void runInBlocks (std::vector<float>& x, const std::vector<int>& blocks, const std::function<void (float*, int)>& process)
{
    int start = 0;
    for (int b : blocks)
    {
        process (x.data() + start, b);
        start += b;
    }
}

/** Direct form of y[n] = sum b[k] x[n-k] - sum_{k>=1} a[k] y[n-k] in long double. */
std::vector<Real> directForm (const std::vector<float>& x, const std::vector<Real>& a, const std::vector<Real>& b)
{
    // Samples before the start count as 0, which matches filters started from a zero state. a[0]
    // is not read and is taken as 1, so passing { 1 } for a gives a plain FIR filter.
    std::vector<Real> y (x.size(), 0);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        Real v = 0;
        for (std::size_t k = 0; k < b.size() && k <= i; ++k)
            v += b[k] * Real (x[i - k]);
        for (std::size_t k = 1; k < a.size() && k <= i; ++k)
            v -= a[k] * y[i - k];
        y[i] = v;
    }
    return y;
}

// A failed ASSERT here returns only from this helper, so the calling test continues with its next
// filter after one message.
void expectNear (const std::vector<float>& actual, const std::vector<Real>& expected, double tolerance, const char* what)
{
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR (actual[i], double (expected[i]), tolerance) << what << " sample " << i;
}
} // namespace

//==============================================================================
TEST (BlockOpsFilters, WorkedExamples)
{
    std::vector<float> x { 1, 2, 3, 4 };
    const float h[] = { 1, 1, 1 };
    float state[3] = { 0, 0, 0 };
    // The order 2 means three taps and two state values. The last output is 2 + 3 + 4 = 9, and the
    // state then holds the latest inputs, newest first: 4, 3.
    BlockOps::fir (x.data(), 4, h, 2, state);
    EXPECT_EQ (x, (std::vector<float> { 1, 3, 6, 9 }));
    EXPECT_EQ (state[0], 4.0f);
    EXPECT_EQ (state[1], 3.0f);

    float longState[] = { 7, 8, 9 };
    float one[] = { 5 };
    const float four[] = { 1, 1, 1, 1 };
    // A block shorter than the history must shift the old state rather than replace it: 5 + 7 + 8
    // + 9 = 29, after which 9 drops out and 5 moves to the front.
    BlockOps::fir (one, 1, four, 3, longState);
    EXPECT_EQ (one[0], 29.0f);
    EXPECT_EQ (std::vector<float> (longState, longState + 3), (std::vector<float> { 5, 7, 8 }));

    std::vector<float> halved { 2, -4, 6 };
    const double half[] = { 0.5 };
    // Order 0 has a single tap and no history, so a null state is accepted.
    BlockOps::fir (halved.data(), 3, half, 0, nullptr);
    EXPECT_EQ (halved, (std::vector<float> { 1, -2, 3 }));

    std::vector<float> impulse { 1, 0, 0 };
    const double pole[] = { 1, -0.5 };
    double iirState[] = { 0 };
    BlockOps::iir (impulse.data(), 3, pole, 1, iirState);
    EXPECT_EQ (impulse, (std::vector<float> { 1, 0.5f, 0.25f }));
    // A decaying response ends exactly at 0 once it falls below 1e-15.
    std::vector<float> tail (60, 0.0f);
    // The state still holds 0.25, so tail[i] is 2^-(i + 3). tail[40] is about 1.1e-13 and
    // survives, while tail[59] would be about 2.2e-19 without the cut-off.
    BlockOps::iir (tail.data(), 60, pole, 1, iirState);
    EXPECT_GT (tail[40], 0.0f);
    EXPECT_EQ (tail[59], 0.0f);
    EXPECT_EQ (iirState[0], 0.0);

    float ring[3] = { 0, 0, 0 };
    int pos = 0;
    float in1[] = { 1, 2 }, out[5];
    BlockOps::delay (out, in1, 2, ring, pos, 3);
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_EQ (out[1], 0.0f);
    EXPECT_EQ (pos, 2);
    float in2[] = { 3, 4 };
    // This block wraps inside the ring: slot 2 still holds 0 and takes the 3, then slot 0 gives
    // back the 1 and takes the 4, leaving pos at 1.
    BlockOps::delay (out, in2, 2, ring, pos, 3);
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_EQ (out[1], 1.0f);
    EXPECT_EQ (pos, 1);

    float ring2[2] = { 0, 0 };
    pos = 0;
    // A block exactly as long as the ring replaces all of it and brings pos back to 0.
    BlockOps::delay (out, in1, 2, ring2, pos, 2);
    EXPECT_EQ (pos, 0);
    BlockOps::delay (out, in2, 2, ring2, pos, 2);
    EXPECT_EQ (out[0], 1.0f);
    EXPECT_EQ (out[1], 2.0f);

    float ring3[2] = { 0, 0 };
    pos = 0;
    const float five[] = { 1, 2, 3, 4, 5 };
    // For a block longer than the ring the last two inputs are stored oldest first from slot 0.
    // Writing sample by sample would leave { 5, 4 } and pos 1, which is the same delay contents in
    // another layout, so this pins down the layout too.
    BlockOps::delay (out, five, 5, ring3, pos, 2);
    EXPECT_EQ (std::vector<float> (out, out + 5), (std::vector<float> { 0, 0, 1, 2, 3 }));
    EXPECT_EQ (pos, 0);
    EXPECT_EQ (ring3[0], 4.0f);
    EXPECT_EQ (ring3[1], 5.0f);

    std::vector<float> median3 { 5, 1, 4, 2 };
    float m3[] = { 0, 0 };
    // The windows are { 0, 0, 5 }, { 0, 5, 1 }, { 5, 1, 4 } and { 1, 4, 2 }. Unlike the fir state,
    // the median state is kept oldest first.
    BlockOps::med3 (median3.data(), 4, m3);
    EXPECT_EQ (median3, (std::vector<float> { 0, 1, 4, 2 }));
    EXPECT_EQ (m3[0], 4.0f);
    EXPECT_EQ (m3[1], 2.0f);

    std::vector<float> median5 { 5, 5, 5 };
    float m5[] = { 0, 0, 0, 0 };
    // The 5s win only once they fill three of the five places, at the third sample.
    BlockOps::med5 (median5.data(), 3, m5);
    EXPECT_EQ (median5, (std::vector<float> { 0, 0, 5 }));
    EXPECT_EQ (std::vector<float> (m5, m5 + 4), (std::vector<float> { 0, 5, 5, 5 }));

    // No feedback, unit gain: the offsets vanish in the float rounding.
    std::vector<float> ones (11, 1.0f);
    const float a1[] = { 1, 0 }, b1[] = { 1, 0 };
    float s = 0.0f;
    BlockOps::iir1 (ones.data(), 11, a1, b1, &s);
    EXPECT_EQ (ones, std::vector<float> (11, 1.0f));
}

TEST (BlockOpsFilters, MediansAreTheMediansOfTheirWindows)
{
    const auto x = randomValues<float> (500, 9);
    auto m3 = x, m5 = x;
    float s3[] = { 0.25f, -0.5f }, s5[] = { 0.1f, 0.2f, -0.3f, 0.4f };
    // The filters overwrite s3 and s5, so the starting histories are copied before the calls.
    const std::vector<float> history5 (s5, s5 + 4), history3 (s3, s3 + 2);
    BlockOps::med3 (m3.data(), 500, s3);
    BlockOps::med5 (m5.data(), 500, s5);
    auto at = [&] (const std::vector<float>& history, int i) {
        // A negative i converts to a huge unsigned value, and the addition wraps back into range:
        // for i = -1 and four history values the index is 3, the newest.
        return i >= 0 ? x[std::size_t (i)] : history[history.size() + std::size_t (i)];
    };
    for (int i = 0; i < 500; ++i)
    {
        std::vector<float> w3 { at (history3, i - 2), at (history3, i - 1), x[std::size_t (i)] };
        std::vector<float> w5 { at (history5, i - 4), at (history5, i - 3), at (history5, i - 2), at (history5, i - 1), x[std::size_t (i)] };
        std::sort (w3.begin(), w3.end());
        std::sort (w5.begin(), w5.end());
        ASSERT_EQ (m3[std::size_t (i)], w3[1]) << i;
        // Exact equality is right here because a median is one of its inputs and involves no
        // arithmetic.
        ASSERT_EQ (m5[std::size_t (i)], w5[2]) << i;
    }
}

// biquad, iir1 and viir1 are not compared bit for bit here: they draw new offsets on each call, so
// their output depends slightly on the number of calls.
TEST (BlockOpsFilters, BlockSplitsGiveTheUnsplitResult)
{
    const int n = 2000;
    const auto signal = randomValues<float> (n, 21);
    const auto blocks = randomSplit (n, 5);

    // Non-recursive filters and the all-pole filter: bit for bit.
    const auto hf = randomValues<float> (9, 22);
    const auto hd = randomValues<double> (9, 23);
    const double poles[] = { 1.0, -1.6, 0.9, -0.2 };
    struct Case
    {
        const char* name;
        // A factory rather than a filter: each call to make builds a zeroed state, so the whole
        // run and the split run cannot influence each other. The state sits behind a shared_ptr
        // because std::function copies its target, and all copies must go on using one history.
        std::function<std::function<void (float*, int)> ()> make;
    };
    const Case exact[] = {
        { "fir float", [&] { auto st = std::make_shared<std::vector<float>> (8, 0.0f);
                             return [&, st] (float* x, int m) { BlockOps::fir (x, m, hf.data(), 8, st->data()); }; } },
        { "fir double", [&] { auto st = std::make_shared<std::vector<float>> (8, 0.0f);
                              return [&, st] (float* x, int m) { BlockOps::fir (x, m, hd.data(), 8, st->data()); }; } },
        { "iir", [&] { auto st = std::make_shared<std::vector<double>> (3, 0.0);
                       return [&, st] (float* x, int m) { BlockOps::iir (x, m, poles, 3, st->data()); }; } },
        { "med3", [] { auto st = std::make_shared<std::vector<float>> (2, 0.0f);
                       return [st] (float* x, int m) { BlockOps::med3 (x, m, st->data()); }; } },
        { "med5", [] { auto st = std::make_shared<std::vector<float>> (4, 0.0f);
                       return [st] (float* x, int m) { BlockOps::med5 (x, m, st->data()); }; } },
        { "delay", [] {
              struct Line { std::vector<float> ring = std::vector<float> (17, 0.0f); int pos = 0; std::vector<float> out; };
              auto line = std::make_shared<Line>();
              return [line] (float* x, int m) {
                  line->out.resize (std::size_t (m));
                  // delay is given a separate output buffer, and the result is copied back so that
                  // it fits the in-place signature of the other cases. pos is passed by reference
                  // and has to persist in line along with the ring.
                  BlockOps::delay (line->out.data(), x, m, line->ring.data(), line->pos, 17);
                  std::copy (line->out.begin(), line->out.end(), x);
              }; } },
    };
    for (const auto& c : exact)
    {
        auto whole = signal, split = signal;
        // The whole signal goes through as one block of 2000, far longer than the delay ring of
        // 17, while the split blocks of 0 to 37 samples fall on both sides of that length.
        c.make() (whole.data(), n);
        runInBlocks (split, blocks, c.make());
        EXPECT_EQ (whole, split) << c.name;
    }

    // The delay line is a pure delay.
    auto delayed = signal;
    // Index 5 is the delay entry, so this breaks if the order of the table changes.
    runInBlocks (delayed, blocks, exact[5].make());
    for (int i = 0; i < n; ++i)
        ASSERT_EQ (delayed[std::size_t (i)], i < 17 ? 0.0f : signal[std::size_t (i - 17)]) << i;
}

TEST (BlockOpsFilters, FiltersAgreeWithALongDoubleDirectForm)
{
    const int n = 3000;
    const auto signal = randomValues<float> (n, 31);
    const auto blocks = randomSplit (n, 6);

    const auto hf = randomValues<float> (12, 32);
    const auto hd = randomValues<double> (12, 33);
    auto fir = signal, firDouble = signal;
    std::vector<float> s1 (11, 0.0f), s2 (11, 0.0f);
    runInBlocks (fir, blocks, [&] (float* x, int m) { BlockOps::fir (x, m, hf.data(), 11, s1.data()); });
    runInBlocks (firDouble, blocks, [&] (float* x, int m) { BlockOps::fir (x, m, hd.data(), 11, s2.data()); });
    // The taps are widened from the very values the filter used, so the tolerance covers only the
    // arithmetic, not a rounding of the coefficients.
    expectNear (fir, directForm (signal, { 1 }, std::vector<Real> (hf.begin(), hf.end())), 3e-6, "fir float");
    expectNear (firDouble, directForm (signal, { 1 }, std::vector<Real> (hd.begin(), hd.end())), 1e-6, "fir double");

    // A resonant all-pole filter: a pole pair at radius 0.95, angle 0.3, and a real pole at 0.8.
    const double allPole[] = { 1.0, -(2 * 0.95 * std::cos (0.3)) - 0.8, 0.95 * 0.95 + 0.8 * 2 * 0.95 * std::cos (0.3), -0.95 * 0.95 * 0.8 };
    auto iir = signal;
    std::vector<double> iirState (3, 0.0);
    runInBlocks (iir, blocks, [&] (float* x, int m) { BlockOps::iir (x, m, allPole, 3, iirState.data()); });
    expectNear (iir, directForm (signal, { 1, allPole[1], allPole[2], allPole[3] }, { 1 }), 2e-5, "iir");

    // Biquad: a resonant peak; first-order section: a leaky integrator with a zero.
    const double ba[] = { 1.0, -1.8, 0.9 }, bb[] = { 0.3, -0.2, 0.1 };
    auto biquad = signal;
    double biquadState[] = { 0, 0 };
    runInBlocks (biquad, blocks, [&] (float* x, int m) { BlockOps::biquad (x, m, ba, bb, biquadState); });
    expectNear (biquad, directForm (signal, { 1, -1.8L, 0.9L }, { 0.3L, -0.2L, 0.1L }), 2e-6, "biquad");

    const float fa[] = { 1.0f, -0.97f }, fb[] = { 0.4f, 0.25f };
    auto first = signal, varying = signal;
    float firstState = 0.0f, varyingState = 0.0f;
    runInBlocks (first, blocks, [&] (float* x, int m) { BlockOps::iir1 (x, m, fa, fb, &firstState); });
    // Equal start and end sets make the interpolation constant, so the block split does not matter
    // and viir1 must follow the same reference as iir1.
    runInBlocks (varying, blocks, [&] (float* x, int m) { BlockOps::viir1 (x, m, fa, fa, fb, fb, &varyingState); });
    // The pole is converted from the float fa[1], not written as -0.97L. This close to 1, a
    // slightly different pole would shift the reference as well.
    const auto expectedFirst = directForm (signal, { 1, Real (fa[1]) }, { Real (fb[0]), Real (fb[1]) });
    expectNear (first, expectedFirst, 2e-5, "iir1");
    expectNear (varying, expectedFirst, 2e-5, "viir1 with fixed coefficients");
}

TEST (BlockOpsFilters, InterpolatedFirstOrderSectionMovesItsCoefficientsAcrossTheBlock)
{
    // Direct form II, w = x - a1 w[-1], y = b0 w + b1 w[-1], with every coefficient moving linearly
    // from its start (sample 0) to its end (sample n - 1).
    const int n = 400;
    const auto signal = randomValues<float> (n, 41);
    const float aStart[] = { 1, -0.2f }, aEnd[] = { 1, -0.95f }, bStart[] = { 1, 0.5f }, bEnd[] = { 0.2f, -0.4f };
    auto y = signal;
    float state = 0.0f;
    // Processed in one call on purpose: the sweep spans a block, so splitting the signal would
    // restart it in each piece.
    BlockOps::viir1 (y.data(), n, aStart, aEnd, bStart, bEnd, &state);
    Real w1 = 0;
    for (int i = 0; i < n; ++i)
    {
        // Dividing by n - 1 lets the last sample, i = 399, reach t = 1 and with it the end set
        // exactly.
        const Real t = Real (i) / (n - 1);
        auto at = [t] (float s, float e) { return Real (s) + (Real (e) - Real (s)) * t; };
        const Real w = Real (signal[std::size_t (i)]) - at (aStart[1], aEnd[1]) * w1;
        const Real expected = at (bStart[0], bEnd[0]) * w + at (bStart[1], bEnd[1]) * w1;
        w1 = w;
        // The running coefficients are sums of float increments, off by up to a few hundred
        // float steps by the end of the block.
        ASSERT_NEAR (y[std::size_t (i)], double (expected), 2e-4) << i;
    }
    EXPECT_NEAR (state, double (w1), 2e-4);

    // One sample uses the start set.
    float single[] = { 2.0f };
    float s = 0.5f;
    BlockOps::viir1 (single, 1, aStart, aEnd, bStart, bEnd, &s);
    // w is 2 + 0.2 * 0.5 = 2.1 and the output is 2.1 + 0.5 * 0.5 = 2.35. A block of one leaves no
    // interval to interpolate over, as n - 1 is 0.
    EXPECT_FLOAT_EQ (single[0], 1.0f * (2.0f + 0.2f * 0.5f) + 0.5f * 0.5f);
}

TEST (BlockOpsFilters, OffsetsKeepRecursiveStatesOutOfTheSubnormalRange)
{
    // After an impulse and a long silence the plain recursion would decay through the subnormal
    // floats; the offsets hold the state near 1e-16 while the output stays far below audibility.
    std::vector<float> x (20000, 0.0f);
    x[0] = 1.0f;
    const float a[] = { 1, -0.5f }, b[] = { 1, 0 };
    float state = 0.0f;
    BlockOps::iir1 (x.data(), 20000, a, b, &state);
    // Halving on each sample would take the state below FLT_MIN after about 126 samples, so after
    // 20000 only the offsets can hold it up.
    EXPECT_GE (std::fabs (state), FLT_MIN);
    EXPECT_LT (std::fabs (state), 1e-14f);
    EXPECT_LT (std::fabs (x.back()), 1e-14f);

    std::vector<float> y (20000, 0.0f);
    y[0] = 1.0f;
    // The poles are 0.2 and 0.3, so the impulse itself is long gone by the end. The state is
    // double here, and 1e-20 is far above the double subnormal range.
    const double ba[] = { 1, -0.5, 0.06 }, bb[] = { 1, 0, 0 };
    double biquadState[] = { 0, 0 };
    BlockOps::biquad (y.data(), 20000, ba, bb, biquadState);
    EXPECT_GE (std::fabs (biquadState[0]), 1e-20);
    EXPECT_LT (std::fabs (y.back()), 1e-14f);
}

//==============================================================================
namespace
{
/** The three values through which one call shows its offsets: each filter is set up so that a
    silent block of three samples from a zero state outputs functions of (d0, d1) or e alone. */
using Observation = std::array<float, 3>;

Observation observeBiquad()
{
    // With unit gain and no feedback, the offsets come out unscaled. They first show in the third
    // output, hence a block of four, and the unused third slot is set to 0 to compare equal with
    // expectedObservation.
    const double a[] = { 1, 0, 0 }, b[] = { 1, 0, 0 };
    double state[] = { 0, 0 };
    float x[4] = {};
    BlockOps::biquad (x, 4, a, b, state); // outputs 0, 0, d0, d1
    return { x[2], x[3], 0.0f };
}

Observation observeIir1()
{
    // b = { 0, 1 } outputs the previous state, so each offset stored in the state appears alone
    // one sample later.
    const float a[] = { 1, 0 }, b[] = { 0, 1 };
    float state = 0.0f, x[3] = {};
    BlockOps::iir1 (x, 3, a, b, &state); // outputs 0, d0, d1
    return { x[1], x[2], 0.0f };
}

Observation observeViir1()
{
    // The same trick as for iir1, but e is present in all three outputs, and the first one shows
    // it by itself because the state is still 0.
    const float a[] = { 1, 0 }, b[] = { 0, 1 };
    float state = 0.0f, x[3] = {};
    BlockOps::viir1 (x, 3, a, a, b, b, &state); // outputs e, d0 + e, d1 + e
    return { x[0], x[1], x[2] };
}

/** What those outputs are for the generator state x, from the offsets' definition. */
Observation expectedObservation (std::uint32_t x, bool varying)
{
    // The top 23 bits of x become the mantissa of a float in [2, 4), and the low 9 bits are lost.
    // For x = 0, r is 2, which gives d0 = 1e-15 and d1 = -3e-16; for x = 0x80000000, r is 3 and d0
    // is 1.25e-15.
    const std::uint32_t bits = 0x40000000u | (x >> 9);
    float r;
    std::memcpy (&r, &bits, sizeof r);
    const float d0 = (2.0f + r) * 2.5e-16f, d1 = -1.5e-16f * r;
    if (! varying)
        return { d0, d1, 0.0f };
    const float e = (r - 2.761f) * 8e-17f;
    return { e, d0 + e, d1 + e };
}

// One draw multiplies the state by this, modulo 2^32 through unsigned wrap-around.
constexpr std::uint32_t multiplier = 663608941u;
} // namespace

TEST (BlockOpsFilters, OffsetGeneratorsAdvanceAtomicallyOncePerCallFromSeveralThreads)
{
    struct Generator
    {
        const char* name;
        Observation (*observe)();
        bool varying;
        // Takes a draw without processing any samples. The null buffer goes with a count of 0.
        void (*silentCall)();
    };
    const Generator generators[] = {
        { "biquad", observeBiquad, false, [] { const double c[] = { 1, 0, 0 }; double s[2] = {}; BlockOps::biquad (nullptr, 0, c, c, s); } },
        { "iir1", observeIir1, false, [] { const float c[] = { 1, 0 }; float s = 0; BlockOps::iir1 (nullptr, 0, c, c, &s); } },
        { "viir1", observeViir1, true, [] { const float c[] = { 1, 0 }; float s = 0; BlockOps::viir1 (nullptr, 0, c, c, c, c, &s); } },
    };
    constexpr int threads = 4, callsPerThread = 1500;
    for (const auto& g : generators)
    {
        // Where the shared sequence stands: the states whose observation matches this call.
        const Observation first = g.observe();
        std::vector<std::uint32_t> candidates;
        for (std::uint32_t top = 0; top < (1u << 23); ++top)
            if (expectedObservation (top << 9, g.varying) == first)
                for (std::uint32_t low = 0; low < 512; ++low)
                    candidates.push_back ((top << 9) | low);
        ASSERT_FALSE (candidates.empty()) << g.name;

        std::vector<std::vector<Observation>> seen (threads);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back ([&, t] {
                for (int c = 0; c < callsPerThread; ++c)
                    seen[std::size_t (t)].push_back (g.observe());
            });
        for (auto& w : workers)
            w.join();
        g.silentCall(); // a call with no samples advances the generator too
        const Observation last = g.observe();

        std::vector<Observation> all;
        for (const auto& s : seen)
            all.insert (all.end(), s.begin(), s.end());
        // The order in which the threads took their draws is unknown, so both sides are sorted and
        // compared as multisets. Duplicates remain, which makes a state drawn twice show up as a
        // mismatch.
        std::sort (all.begin(), all.end());

        // Every call took exactly one draw of the sequence: the threads' observations are those of
        // the next threads x calls states, none repeated and none skipped.
        bool matched = false;
        for (std::uint32_t x0 : candidates)
        {
            std::uint32_t x = x0;
            std::vector<Observation> expected;
            bool plausible = true;
            for (int k = 0; k < threads * callsPerThread && plausible; ++k)
            {
                x *= multiplier;
                expected.push_back (expectedObservation (x, g.varying));
                // Only the first 17 predictions are looked up. One missing value already rules the
                // candidate out, which spares the full 6000 draws and the sort for wrong guesses.
                plausible = k > 16 || std::binary_search (all.begin(), all.end(), expected.back());
            }
            if (! plausible)
                continue;
            std::sort (expected.begin(), expected.end());
            x *= multiplier; // the silent call
            // The second step reaches the state behind last. If the silent call took no draw, or
            // more than one, this prediction would be out of step.
            x *= multiplier;
            if (expected == all && expectedObservation (x, g.varying) == last)
            {
                matched = true;
                break;
            }
        }
        EXPECT_TRUE (matched) << g.name;
    }
}

} // namespace
} // namespace BlockOpsFiltersTest
