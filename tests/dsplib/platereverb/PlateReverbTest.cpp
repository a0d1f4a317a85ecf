#include "dsplib/platereverb/PlateReverb.h"
#include "support/QRVAllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <memory>
#include <new>
#include <vector>

namespace PlateReverbTest
{
namespace
{

using namespace platereverb;

// Every allocation of a reverb is made to fail in turn through the test executable's allocation
// hooks (QRVAllocationCounter).
namespace
{
struct ReverbDeleter
{
    void operator() (PlateVerb* p) const { PlateVerb_delete (p); }
};
using Reverb = std::unique_ptr<PlateVerb, ReverbDeleter>;

/** A length or tap of the reference rate at fs, by integer arithmetic: ceil (k fs / 29761). */
int scaled (int k, long long fs)
{
    return int ((k * fs + 29760) / 29761);
}

/** The delay the main read of a ring gives. */
int mainDelay (const DelayBuffer& d)
{
    return d.mask + 1 - d.offsets[0];
}

int tapDelay (const DelayBuffer& d, int slot)
{
    return d.mask + 1 - d.offsets[slot];
}

/** The smallest power of two above length. */
int ringSize (int length)
{
    int size = 1;
    while (size <= length)
        size *= 2;
    return size;
}

//==============================================================================
/** The same reverb from plain delay lines that keep their whole history, at fs. */
class ReferencePlate
{
public:
    explicit ReferencePlate (long long fs)
    {
        for (int i = 0; i < 4; ++i)
            inputAllPass[i].length = scaled (inputLengths[i], fs);
        apA1.length = scaled (672, fs);
        apB1.length = scaled (908, fs);
        delayA1.length = scaled (4453, fs);
        delayB1.length = scaled (4217, fs);
        apA2.length = scaled (1800, fs);
        apB2.length = scaled (2656, fs);
        delayA2.length = scaled (3720, fs);
        delayB2.length = scaled (3163, fs);
        fsForTaps = fs;
    }

    double inputDiffusion1 = 0.75, inputDiffusion2 = 0.625, decayDiffusion1 = 0.7, damping = 0.95, decay = 0.75,
           decayDiffusion2 = 0.5;

    void process (double x)
    {
        x = allPass (inputAllPass[0], inputDiffusion1, x);
        x = allPass (inputAllPass[1], inputDiffusion1, x);
        x = allPass (inputAllPass[2], inputDiffusion2, x);
        x = allPass (inputAllPass[3], inputDiffusion2, x);

        // Half A: fed from the end of half B as it was before this sample.
        double d = delayB2.delayed (time) * decay + x;
        d = invertedAllPass (apA1, decayDiffusion1, d);
        delayA1.write (time, d);
        lowPassA += (delayA1.delayed (time) - lowPassA) * damping;
        delayA2.write (time, allPass (apA2, decayDiffusion2, lowPassA * decay));

        // Half B: fed from the end of half A.
        d = delayA2.delayed (time) * decay + x;
        d = invertedAllPass (apB1, decayDiffusion1, d);
        delayB1.write (time, d);
        lowPassB += (delayB1.delayed (time) - lowPassB) * damping;
        delayB2.write (time, allPass (apB2, decayDiffusion2, lowPassB * decay));
        ++time;
    }

    double left() const
    {
        return tap (delayB1, 266) + tap (delayB1, 2974) - tap (apB2, 1913) + tap (delayB2, 1996) - tap (delayA1, 1990)
             - tap (apA2, 187) + tap (delayA2, 1066);
    }

    double right() const
    {
        return tap (delayA1, 353) + tap (delayA1, 3627) - tap (apA2, 1228) + tap (delayA2, 2673) - tap (delayB1, 2111)
             - tap (apB2, 335) + tap (delayB2, 121);
    }

private:
    struct Line
    {
        int length = 0;
        std::vector<double> history;

        void write (long long t, double x)
        {
            history.resize (std::size_t (t) + 1);
            history[std::size_t (t)] = x;
        }

        double at (long long t) const { return t < 0 ? 0.0 : history[std::size_t (t)]; }
        double delayed (long long t) const { return at (t - length); }
    };

    double allPass (Line& line, double g, double x) const
    {
        const double d = line.delayed (time);
        const double v = x - g * d;
        line.write (time, v);
        return g * v + d;
    }

    double invertedAllPass (Line& line, double g, double x) const
    {
        const double d = line.delayed (time);
        const double v = x + g * d;
        line.write (time, v);
        return d - g * v;
    }

    /** The value written scaled (t) - 1 samples before the last write. */
    double tap (const Line& line, int t) const { return line.at (time - scaled (t, fsForTaps)); }

    static constexpr int inputLengths[4] = { 142, 107, 379, 277 };
    Line inputAllPass[4], apA1, apB1, delayA1, delayB1, apA2, apB2, delayA2, delayB2;
    double lowPassA = 0.0, lowPassB = 0.0;
    long long time = 0;
    long long fsForTaps = 0;
};
} // namespace

//==============================================================================
TEST (PlateReverbRing, DelaysByItsLengthAcrossTheCounterWrap)
{
    DelayBuffer ring;
    DelayBuffer_init (&ring, 4);
    ASSERT_NE (ring.buffer, nullptr);
    EXPECT_EQ (ring.mask, 7);
    EXPECT_EQ (ring.offsets[0], 4);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (ring.buffer[i], 0.0);

    // The caller's 16-bit counter wraps; the ring divides 65536, so the delay runs on unbroken.
    DelayBuffer_setDelay (&ring, 1, 2);
    std::vector<double> written;
    for (int step = 0; step < 20; ++step)
    {
        const int n = (65530 + step) & 0xFFFF;
        const double x = step + 1.0;
        EXPECT_EQ (DelayBuffer_process (&ring, n, x), step >= 4 ? written[std::size_t (step - 4)] : 0.0) << "step " << step;
        EXPECT_EQ (DelayBuffer_read (&ring, 1, n), step >= 2 ? written[std::size_t (step - 2)] : 0.0) << "step " << step;
        written.push_back (x);
    }
    DelayBuffer_delete (&ring);
    EXPECT_EQ (ring.buffer, nullptr);

    // A slot past the seven offsets is ignored rather than written into the next ring.
    DelayBuffer rings[2];
    DelayBuffer_init (&rings[0], 3);
    DelayBuffer_init (&rings[1], 3);
    double* const second = rings[1].buffer;
    DelayBuffer_setDelay (&rings[0], 7, 1);
    EXPECT_EQ (rings[1].buffer, second);
    EXPECT_EQ (rings[0].offsets[0], 1);
    DelayBuffer_delete (&rings[0]);
    DelayBuffer_delete (&rings[1]);

    // Length 0 reads what was just written; a length the 16-bit fields cannot address is refused.
    DelayBuffer_init (&ring, 0);
    EXPECT_EQ (ring.mask, 0);
    EXPECT_EQ (DelayBuffer_process (&ring, 3, 0.5), 0.5);
    DelayBuffer_delete (&ring);
    DelayBuffer_init (&ring, 65535);
    EXPECT_EQ (ring.mask, 65535);
    EXPECT_EQ (ring.offsets[0], 1);
    DelayBuffer_delete (&ring);
    DelayBuffer_init (&ring, 65536);
    EXPECT_EQ (ring.buffer, nullptr);
    EXPECT_EQ (ring.mask, 0);
}

TEST (PlateReverbRing, AllPassAndLowPass)
{
    // All-pass of length 1 with g = 0.5 on an impulse: g, then (1 - g^2), then -g (1 - g^2), ...
    DelayBuffer ring;
    DelayBuffer_init (&ring, 1);
    const double expected[] = { 0.5, 0.75, -0.375, 0.1875 };
    for (int n = 0; n < 4; ++n)
        EXPECT_DOUBLE_EQ (AllPassFilter_process (&ring, n, 0.5, n == 0 ? 1.0 : 0.0), expected[n]);
    DelayBuffer_delete (&ring);

    double state = 0.0;
    EXPECT_DOUBLE_EQ (LowPassFilter_process (&state, 0.25, 1.0), 0.25);
    EXPECT_DOUBLE_EQ (LowPassFilter_process (&state, 0.25, 1.0), 0.4375);
    EXPECT_DOUBLE_EQ (state, 0.4375);

    EXPECT_EQ (clamp (-1.0, 0.0, 1.0), 0.0);
    EXPECT_EQ (clamp (2.0, 0.0, 1.0), 1.0);
    EXPECT_EQ (clamp (0.3, 0.0, 1.0), 0.3);
}

//==============================================================================
class PlateReverbRates : public ::testing::TestWithParam<long long>
{
};

// Every ring at the rate has its scaled length in the smallest power-of-two ring above it, and
// every tap its scaled delay; rates above the clamp run as the clamp.
TEST_P (PlateReverbRates, ScalesEveryDelayToTheRate)
{
    const long long requested = GetParam();
    const long long fs = std::min (requested, 384000LL);
    const Reverb reverb { PlateVerb_create (double (requested)) };
    ASSERT_NE (reverb, nullptr);
    EXPECT_EQ (reverb->sampleRate, double (fs));

    struct Ring
    {
        const DelayBuffer& ring;
        int length;
        std::vector<int> taps;
    };
    const Ring rings[] = {
        { reverb->inputAllPass[0], 142, {} },         { reverb->inputAllPass[1], 107, {} },
        { reverb->inputAllPass[2], 379, {} },         { reverb->inputAllPass[3], 277, {} },
        { reverb->tankAllPassA1, 672, {} },           { reverb->tankAllPassB1, 908, {} },
        { reverb->tankDelayA1, 4453, { 353, 3627, 1990 } }, { reverb->tankDelayB1, 4217, { 266, 2974, 2111 } },
        { reverb->tankAllPassA2, 1800, { 187, 1228 } },     { reverb->tankAllPassB2, 2656, { 335, 1913 } },
        { reverb->tankDelayA2, 3720, { 1066, 2673 } },      { reverb->tankDelayB2, 3163, { 121, 1996 } },
    };
    for (const auto& [ring, length, taps] : rings)
    {
        EXPECT_EQ (mainDelay (ring), scaled (length, fs)) << "length " << length;
        EXPECT_EQ (ring.mask + 1, ringSize (scaled (length, fs))) << "length " << length;
        for (std::size_t slot = 0; slot < taps.size(); ++slot)
            EXPECT_EQ (tapDelay (ring, int (slot) + 1), scaled (taps[slot], fs)) << "tap " << taps[slot];
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, PlateReverbRates,
                          ::testing::Values (29761LL, 44100LL, 48000LL, 96000LL, 192000LL, 384000LL, 768000LL, 2000000LL));

TEST (PlateReverb, LengthsAtTheReferenceRateAndAt44100)
{
    const Reverb reference { PlateVerb_create (29761.0) };
    ASSERT_NE (reference, nullptr);
    EXPECT_EQ (mainDelay (reference->tankDelayA1), 4453);
    EXPECT_EQ (reference->tankDelayA1.mask, 8191);
    EXPECT_EQ (mainDelay (reference->inputAllPass[0]), 142);
    EXPECT_EQ (tapDelay (reference->tankDelayB2, 1), 121);

    const Reverb cd { PlateVerb_create (44100.0) };
    ASSERT_NE (cd, nullptr);
    EXPECT_EQ (mainDelay (cd->tankDelayA1), 6599);
    EXPECT_EQ (cd->tankDelayA1.mask, 8191);

    // At the clamp the longest ring fills the whole 16-bit range.
    const Reverb top { PlateVerb_create (1.0e9) };
    ASSERT_NE (top, nullptr);
    EXPECT_EQ (top->sampleRate, 384000.0);
    EXPECT_EQ (top->tankDelayA1.mask, 65535);
    EXPECT_EQ (mainDelay (top->tankDelayA1), 57457);
}

TEST (PlateReverb, DefaultsAndParameters)
{
    const Reverb reverb { PlateVerb_create (48000.0) };
    ASSERT_NE (reverb, nullptr);
    EXPECT_EQ (reverb->inputDiffusion1, 0.75);
    EXPECT_EQ (reverb->inputDiffusion2, 0.625);
    EXPECT_EQ (reverb->decayDiffusion1, 0.7);
    EXPECT_EQ (reverb->damping, 0.95);
    EXPECT_EQ (reverb->decay, 0.75);
    EXPECT_EQ (reverb->decayDiffusion2, 0.5);
    EXPECT_EQ (reverb->counter, 0);

    PlateVerb_setInputDiffusion1 (reverb.get(), 0.1);
    PlateVerb_setInputDiffusion2 (reverb.get(), 0.2);
    PlateVerb_setDecayDiffusion (reverb.get(), 0.3);
    PlateVerb_setDamping (reverb.get(), 0.4);
    EXPECT_EQ (reverb->inputDiffusion1, 0.1);
    EXPECT_EQ (reverb->inputDiffusion2, 0.2);
    EXPECT_EQ (reverb->decayDiffusion1, 0.3);
    EXPECT_EQ (reverb->damping, 0.4);

    // The second decay diffusion follows the decay, held within [0.25, 0.5].
    const std::pair<double, double> decays[] = { { 0.9, 0.5 }, { 0.05, 0.25 }, { 0.2, 0.35 }, { 0.35, 0.5 } };
    for (const auto& [decay, diffusion] : decays)
    {
        PlateVerb_setDecay (reverb.get(), decay);
        EXPECT_EQ (reverb->decay, decay);
        EXPECT_NEAR (reverb->decayDiffusion2, diffusion, 1e-15) << "decay " << decay;
    }
}

//==============================================================================
// The impulse response, and a noise response with changed parameters, sample by sample against
// plain delay lines, past the wrap of the 16-bit counter.
TEST (PlateReverb, MatchesPlainDelayLines)
{
    for (const long long fs : { 29761LL, 44100LL, 48000LL })
    {
        const Reverb reverb { PlateVerb_create (double (fs)) };
        ASSERT_NE (reverb, nullptr);
        ReferencePlate reference (fs);

        const bool impulse = fs != 44100;
        if (! impulse)
        {
            PlateVerb_setDamping (reverb.get(), 0.6);
            PlateVerb_setDecay (reverb.get(), 0.5);
            PlateVerb_setInputDiffusion1 (reverb.get(), 0.7);
            reference.damping = 0.6;
            reference.decay = 0.5;
            reference.decayDiffusion2 = 0.5;
            reference.inputDiffusion1 = 0.7;
        }

        std::srand (7);
        for (int i = 0; i < 70000; ++i)
        {
            const double x = impulse ? (i == 0 ? 1.0 : 0.0) : double (std::rand()) / RAND_MAX - 0.5;
            PlateVerb_process (reverb.get(), x);
            reference.process (x);
            ASSERT_NEAR (PlateVerb_getLeft (reverb.get()), reference.left(), 1e-12) << "sample " << i << " at " << fs;
            ASSERT_NEAR (PlateVerb_getRight (reverb.get()), reference.right(), 1e-12) << "sample " << i << " at " << fs;
        }
    }
}

// The tail of an impulse decays steadily, block by block, by more than 80 dB over eight seconds,
// with energy on both sides.
TEST (PlateReverb, ImpulseResponseDecays)
{
    constexpr int fs = 48000;
    const Reverb reverb { PlateVerb_create (fs) };
    ASSERT_NE (reverb, nullptr);

    constexpr int blocks = 32, blockLength = fs / 4;
    std::vector<double> leftEnergy (blocks, 0.0), rightEnergy (blocks, 0.0);
    for (int i = 0; i < blocks * blockLength; ++i)
    {
        PlateVerb_process (reverb.get(), i == 0 ? 1.0 : 0.0);
        const double l = PlateVerb_getLeft (reverb.get()), r = PlateVerb_getRight (reverb.get());
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "sample " << i;
        leftEnergy[std::size_t (i / blockLength)] += l * l;
        rightEnergy[std::size_t (i / blockLength)] += r * r;
    }

    EXPECT_GT (leftEnergy[0], 1e-3);
    EXPECT_GT (rightEnergy[0], 1e-3);
    for (int b = 2; b < blocks; ++b)
    {
        EXPECT_LT (leftEnergy[std::size_t (b)], leftEnergy[std::size_t (b - 1)]) << "block " << b;
        EXPECT_LT (rightEnergy[std::size_t (b)], rightEnergy[std::size_t (b - 1)]) << "block " << b;
    }
    EXPECT_LT (leftEnergy.back(), 1e-8 * leftEnergy[0]);
    EXPECT_LT (rightEnergy.back(), 1e-8 * rightEnergy[0]);
}

// The state and each of the twelve rings in turn fail to allocate: create reports it with null
// and releases what it had (the sanitiser build checks for leaks).
TEST (PlateReverb, CreateFailsCleanlyWhenAnyAllocationFails)
{
    QRVAllocationCounter::setNothrowAllocationsUntilFailure (0);
    double* volatile control = new (std::nothrow) double[4];
    const bool hookWorks = control == nullptr;
    QRVAllocationCounter::setNothrowAllocationsUntilFailure (-1);
    delete[] control;
    ASSERT_TRUE (hookWorks);

    for (int failing = 0; failing <= 12; ++failing)
    {
        QRVAllocationCounter::setNothrowAllocationsUntilFailure (failing);
        PlateVerb* reverb = PlateVerb_create (48000.0);
        QRVAllocationCounter::setNothrowAllocationsUntilFailure (-1);
        EXPECT_EQ (reverb, nullptr) << "allocation " << failing;
        PlateVerb_delete (reverb);
    }

    QRVAllocationCounter::setNothrowAllocationsUntilFailure (13);
    const Reverb reverb { PlateVerb_create (48000.0) };
    QRVAllocationCounter::setNothrowAllocationsUntilFailure (-1);
    ASSERT_NE (reverb, nullptr);
    PlateVerb_process (reverb.get(), 1.0);
    EXPECT_TRUE (std::isfinite (PlateVerb_getLeft (reverb.get())));
}

} // namespace
} // namespace PlateReverbTest
