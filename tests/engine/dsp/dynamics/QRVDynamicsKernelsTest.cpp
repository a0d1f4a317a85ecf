#include "engine/dsp/dynamics/QRVDecibelMath.h"
#include "engine/dsp/dynamics/QRVDynamicsKernels.h"
#include "engine/dsp/dynamics/QRVDynamicsLegacy.h"
#include "engine/dsp/dynamics/QRVPeakFollower.h"
#include "engine/dsp/dynamics/QRVSoftClipLimiter.h"
#include "engine/dsp/QRVSimdSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace QRVDynamicsKernelsTest
{
namespace
{

namespace
{
    /** The widths the processor runs: the SSE2 baseline, and AVX2 with FMA where it has them. */
    std::vector<bool> widths()
    {
        return QRVSimdSupport::processorHasAvx2AndFma() ? std::vector<bool> { false, true } : std::vector<bool> { false };
    }

    /** The kernel sets the processor runs: the SSE2 baseline, AVX2 with FMA, and the AVX-512
        versions of the few kernels that have one. */
    enum class Kernels { sse2, avx2, avx512 };

    std::vector<Kernels> kernelSets()
    {
        std::vector<Kernels> sets { Kernels::sse2 };
        if (QRVSimdSupport::processorHasAvx2AndFma())
            sets.push_back (Kernels::avx2);
        if (QRVSimdSupport::processorHasAvx512())
            sets.push_back (Kernels::avx512);
        return sets;
    }

    const char* nameOf (Kernels kernels)
    {
        return kernels == Kernels::sse2 ? "sse2" : kernels == Kernels::avx2 ? "avx2" : "avx512";
    }

    /** Chooses a kernel set, and restores the default choice however a test ends. */
    struct KernelChoice
    {
        explicit KernelChoice (Kernels kernels)
        {
            QRVSimdSupport::setAvx2AndFmaAllowed (kernels != Kernels::sse2);
            QRVSimdSupport::setAvx512Allowed (kernels == Kernels::avx512);
        }

        ~KernelChoice()
        {
            QRVSimdSupport::setAvx2AndFmaAllowed (true);
            QRVSimdSupport::setAvx512Allowed (true);
        }
    };

    __attribute__ ((target ("avx2,fma"))) void log2Avx2 (const float* in, float* out)
    {
        _mm256_storeu_ps (out, QRVDecibelMath::log2 (_mm256_loadu_ps (in)));
    }

    __attribute__ ((target ("avx2,fma"))) void exp2Avx2 (const float* in, float* out)
    {
        _mm256_storeu_ps (out, QRVDecibelMath::exp2 (_mm256_loadu_ps (in)));
    }

    /** log2 or exp2 of eight values at the width asked for. */
    void evaluate (bool avx2, bool logarithm, const float* in, float* out)
    {
        if (avx2)
        {
            (logarithm ? log2Avx2 : exp2Avx2) (in, out);
            return;
        }

        for (int half = 0; half < 8; half += 4)
        {
            const __m128 x = _mm_loadu_ps (in + half);
            _mm_storeu_ps (out + half, logarithm ? QRVDecibelMath::log2 (x) : QRVDecibelMath::exp2 (x));
        }
    }

    /** Noise whose level sweeps from far below the knees to far above full scale and back. */
    std::vector<float> sweepingNoise (size_t length, unsigned seed, float peak)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        std::vector<float> signal (length);
        for (size_t n = 0; n < length; ++n)
        {
            const double phase = 3.0 * (double) n / (double) length;
            const float level = 0.02f + peak * (float) std::pow (std::sin (phase), 6.0);
            signal[n] = level * uniform (random);
        }
        return signal;
    }

    /** The limiter one sample at a time through the scalar steps: trim, QRVDynamicsLegacy::
        processSample, drive, softClip, trim. */
    void limitSampleBySample (int option, float sampleRate, std::vector<float>& left, std::vector<float>& right)
    {
        QRVSoftClipLimiter configured;
        configured.prepareToPlay (sampleRate, 64.0f);
        configured.setLimitingOption (option);
        std::vector<float> none (1, 0.0f);
        configured.processBlock (none.data(), none.data(), 0);   // writes the option's settings
        QRVDynamicsLegacy dynamics = configured.getDynamics();

        for (size_t n = 0; n < left.size(); ++n)
        {
            float l = left[n] * QRVSoftClipLimiter::inputTrim, r = right[n] * QRVSoftClipLimiter::inputTrim;
            dynamics.processSample (l, r);
            if (option == 2)
            {
                l = QRVSoftClipLimiter::drive (l);
                r = QRVSoftClipLimiter::drive (r);
            }
            left[n] = QRVSoftClipLimiter::softClip (l) * QRVSoftClipLimiter::outputTrim;
            right[n] = QRVSoftClipLimiter::softClip (r) * QRVSoftClipLimiter::outputTrim;
        }
    }
}

// log2 within 3e-7 of the true value, besides the rounding of the result itself (half a unit in
// its last place, 6e-8 of it), over the positive normal floats (every exponent, mantissas across
// [1, 2)), and 2^y within 4e-7 relative over -126 .. 127, at both widths: the bounds the header
// states.
TEST (QRVDecibelMath, Log2AndExp2HoldTheirStatedBounds)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<float> mantissa (1.0f, 2.0f), power (-126.0f, 127.0f);

    for (const bool avx2 : widths())
    {
        double worstLog = 0.0, worstExp = 0.0;

        for (int round = 0; round < 20000; ++round)
        {
            alignas (32) float in[8], out[8];
            for (int i = 0; i < 8; ++i)
                in[i] = std::ldexp (mantissa (random), (round * 8 + i) % 254 - 126);
            evaluate (avx2, true, in, out);
            for (int i = 0; i < 8; ++i)
            {
                const double expected = std::log2 ((double) in[i]);
                worstLog = std::max (worstLog, std::abs ((double) out[i] - expected) - 6.0e-8 * std::abs (expected));
            }

            for (int i = 0; i < 8; ++i)
                in[i] = power (random);
            evaluate (avx2, false, in, out);
            for (int i = 0; i < 8; ++i)
            {
                const double expected = std::exp2 ((double) in[i]);
                worstExp = std::max (worstExp, std::abs ((double) out[i] - expected) / expected);
            }
        }

        EXPECT_LE (worstLog, 3.0e-7) << "avx2 " << avx2;
        EXPECT_LE (worstExp, 4.0e-7) << "avx2 " << avx2;
        // Exact where the gain curve needs it: a level change of 0 dB is a gain of exactly 1.
        alignas (32) float zeros[8] {}, ones[8];
        evaluate (avx2, false, zeros, ones);
        EXPECT_EQ (ones[0], 1.0f);
    }
}

// The clipper in vectors gives softClip's samples (after drive's for option 2) bit for bit at
// either width, with and without gains, for every kind of sample the checked version takes.
TEST (QRVDynamicsKernels, ClipIsSoftClipBitForBit)
{
    std::mt19937 random (9);
    std::uniform_real_distribution<float> wide (-4.0f, 4.0f);
    std::vector<float> input (203);
    for (auto& x : input)
        x = wide (random);
    input[3] = 3.0f / QRVSoftClipLimiter::inputTrim;
    input[4] = -3.0f / QRVSoftClipLimiter::inputTrim;
    input[5] = 2.9999998f;
    const std::vector<float> special { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(), 0.0f, -0.0f };
    std::vector<float> gains (input.size());
    for (auto& g : gains)
        g = 0.25f + 0.75f * std::abs (wide (random)) / 4.0f;

    for (const Kernels kernels : kernelSets())
    {
        KernelChoice choice (kernels);

        for (const bool drive : { false, true })
        {
            for (const int kind : { 0, 1, 2 })   // finite, checked, checked with gains
            {
                std::vector<float> left = input, right = input;
                std::reverse (right.begin(), right.end());
                if (kind == 1 || kind == 2)
                    std::copy (special.begin(), special.end(), left.begin() + 40);
                const auto inLeft = left, inRight = right;

                if (kind == 0)
                    QRVDynamicsKernels::clipFinite (left.data(), right.data(), (int) left.size(), QRVSoftClipLimiter::inputTrim,
                                                    QRVSoftClipLimiter::outputTrim, drive, false);
                else
                    QRVDynamicsKernels::clip (left.data(), right.data(), (int) left.size(), QRVSoftClipLimiter::inputTrim,
                                              kind == 2 ? gains.data() : nullptr, kind == 2 ? gains.data() : nullptr,
                                              QRVSoftClipLimiter::outputTrim, drive);

                for (size_t n = 0; n < left.size(); ++n)
                {
                    for (const auto& [x, y] : { std::pair (inLeft[n], left[n]), std::pair (inRight[n], right[n]) })
                    {
                        float u = x * QRVSoftClipLimiter::inputTrim;
                        if (kind == 2)
                            u *= gains[n];
                        if (drive)
                            u = QRVSoftClipLimiter::drive (u);
                        const float expected = QRVSoftClipLimiter::softClip (u) * QRVSoftClipLimiter::outputTrim;
                        ASSERT_EQ (std::memcmp (&y, &expected, sizeof (float)), 0)
                            << nameOf (kernels) << ", drive " << drive << ", kind " << kind << ", sample " << n << ": " << y << " vs " << expected;
                    }
                }
            }
        }
    }
}

// Samples within +-1 once trimmed, where neither of the clipper's limits can act, take the
// curve split into a line and one fraction with the trims folded into its constants: at every
// width (fused with AVX2, not with SSE2) within 2.1 (option 1) and 3.8 (option 2) units in the
// last place of the curve worked out in double, the bounds a run over every float of the range
// gave, and so within 5.2e-7 of softClip's samples, whose own arithmetic strays by up to 3.8
// and 5.8 units. A wrong constant, a lost trim or drive term, or the fraction's split taken
// wrongly moves samples by far more. Every 251st float from 2^-20 (below, the curve is the
// line and the fraction alike), both signs, a few tiny ones and the ends.
TEST (QRVDynamicsKernels, ClipWithinFullScaleFollowsTheCurveWithinItsBound)
{
    constexpr double trimIn = QRVSoftClipLimiter::inputTrim, trimOut = QRVSoftClipLimiter::outputTrim;
    const float top = 1.0f / QRVSoftClipLimiter::inputTrim;
    std::vector<float> input;
    for (auto bits = __builtin_bit_cast (uint32_t, std::ldexp (1.0f, -20)); bits < __builtin_bit_cast (uint32_t, top); bits += 251)
    {
        input.push_back (__builtin_bit_cast (float, bits));
        input.push_back (-input.back());
    }
    for (const float x : { top, -top, 0.0f, -0.0f, std::nextafter (top, 0.0f), 1.0e-30f, -3.0e-12f })
        input.push_back (x);

    auto exact = [] (float x, bool drive)
    {
        double v = trimIn * x;
        if (drive)
        {
            const double v2 = v * v;
            v *= 1.0 + (double) 0.31755f * v2 + (double) 0.2033f * v2 * v2;
        }
        const double v2 = v * v;
        return trimOut * v * (27.0 + v2) / (27.0 + 9.0 * v2);
    };

    for (const bool avx2 : widths())
    {
        KernelChoice choice (avx2 ? Kernels::avx2 : Kernels::sse2);

        for (const bool drive : { false, true })
        {
            std::vector<float> left = input, right = input;
            std::reverse (right.begin(), right.end());
            QRVDynamicsKernels::clipFinite (left.data(), right.data(), (int) left.size(), QRVSoftClipLimiter::inputTrim,
                                            QRVSoftClipLimiter::outputTrim, drive, true);
            double worst = 0.0;

            for (size_t n = 0; n < input.size(); ++n)
            {
                for (const auto& [x, y] : { std::pair (input[n], left[n]), std::pair (input[input.size() - 1 - n], right[n]) })
                {
                    const double expected = exact (x, drive);
                    if (expected == 0.0)
                    {
                        ASSERT_EQ (y, 0.0f) << x;
                        continue;
                    }
                    int exponent = 0;
                    std::frexp (expected, &exponent);
                    worst = std::max (worst, std::abs ((double) y - expected) / std::ldexp (1.0, exponent - 24));
                }
            }

            EXPECT_LE (worst, drive ? 3.8 : 2.1) << "avx2 " << avx2 << ", drive " << drive;
        }
    }
}

// Both options of the limiter at either width and for blocks of every shape (single samples,
// part chunks, whole chunks and runs of them) follow the limiter taken one sample at a time
// through the scalar steps, on a signal from far below the knees to far above full scale, and
// never leave the ceiling.
// Tolerance: the vector followers round differently from the steps one by one, by a few parts
// in 10^7 of the envelope per step (and the runs below the knee let each segment start within
// 1e-6 of where the steps before it end); such differences fade with the coefficients, so the
// envelopes stay within about 1e-4 of each other however long the signal. The gain moves with
// the level at most one for one (option 1 limits), and the clipper's slope is at most 1, so a
// sample moves by at most about 1e-4 of its size; 3e-4 leaves room and still catches a wrong
// step, coefficient, curve or chunk edge, all of which move samples by far more.
TEST (QRVDynamicsKernels, LimiterBlocksOfEveryShapeFollowTheScalarSteps)
{
    constexpr float sampleRate = 48000.0f;
    const auto quietLeft = sweepingNoise (24000, 21, 0.3f), quietRight = sweepingNoise (24000, 22, 0.2f);
    const auto loudLeft = sweepingNoise (24000, 23, 6.0f), loudRight = sweepingNoise (24000, 24, 3.0f);

    for (const Kernels kernels : kernelSets())
    {
        KernelChoice choice (kernels);

        for (const int option : { 1, 2 })
        {
            for (const bool loud : { false, true })
            {
                std::vector<float> expectedLeft = loud ? loudLeft : quietLeft, expectedRight = loud ? loudRight : quietRight;
                const auto inLeft = expectedLeft, inRight = expectedRight;
                limitSampleBySample (option, sampleRate, expectedLeft, expectedRight);

                for (const int blockSize : { 1, 7, 64, 65, 200, 512 })
                {
                    QRVSoftClipLimiter limiter;
                    limiter.prepareToPlay (sampleRate, (float) blockSize);
                    limiter.setLimitingOption (option);
                    std::vector<float> left = inLeft, right = inRight;

                    for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
                    {
                        const int n = (int) std::min<size_t> ((size_t) blockSize, left.size() - start);
                        limiter.processBlock (left.data() + start, right.data() + start, n);
                    }

                    for (size_t i = 0; i < left.size(); ++i)
                    {
                        ASSERT_NEAR (left[i], expectedLeft[i], 3.0e-4 * std::abs (expectedLeft[i]) + 1.0e-9)
                            << nameOf (kernels) << ", option " << option << ", loud " << loud << ", block " << blockSize << ", " << i;
                        ASSERT_NEAR (right[i], expectedRight[i], 3.0e-4 * std::abs (expectedRight[i]) + 1.0e-9)
                            << nameOf (kernels) << ", option " << option << ", loud " << loud << ", block " << blockSize << ", " << i;
                        ASSERT_LE (std::abs (left[i]), QRVSoftClipLimiter::outputTrim);
                        ASSERT_LE (std::abs (right[i]), QRVSoftClipLimiter::outputTrim);
                    }
                }
            }
        }
    }
}

// Below the knee, whole chunks advance the followers as their steps one by one do and say how
// many chunks they took: none when the first chunk could reach the bound or holds a sample that
// is not finite, the chunks before one that could. A fall far faster than the rise makes every
// coefficient chosen wrongly cost much (4 % of the step), so that a run that let one through
// would stray from the steps at once; the runs must stay within 1e-5 of them chunk by chunk.
TEST (QRVDynamicsKernels, RunsBelowTheBoundFollowTheStepsAndStopWhereTheyCould)
{
    constexpr int chunk = QRVDynamicsKernels::belowChunk;
    constexpr float scale = 1.05f, bound = 0.5f;
    std::mt19937 random (31);
    std::uniform_real_distribution<float> uniform (-0.3f, 0.3f);
    std::vector<float> left (64 * chunk), right (64 * chunk);
    for (size_t n = 0; n < left.size(); ++n)
    {
        left[n] = uniform (random);
        right[n] = 0.5f * uniform (random);
    }

    auto makeFollowers = [] (QRVPeakFollower& a, QRVPeakFollower& b, float fallSeconds)
    {
        for (auto* follower : { &a, &b })
        {
            follower->prepare (48000.0f);
            follower->setMode (0);
            follower->setRiseTime (0.05f);
            follower->setFallTime (fallSeconds);
        }
        // Envelopes well above the flushing range, as after a while of signal.
        for (int i = 0; i < 4800; ++i)
        {
            a.processSampleAbs (0.1f);
            b.processSampleAbs (0.05f);
        }
    };

    for (const Kernels kernels : kernelSets())
    {
        KernelChoice choice (kernels);

        for (const float fallSeconds : { 0.025f, 0.002f })
        {
            QRVPeakFollower a, b, stepA, stepB;
            makeFollowers (a, b, fallSeconds);
            makeFollowers (stepA, stepB, fallSeconds);
            int taken = 0;

            for (size_t start = 0; start < left.size(); start += chunk)
            {
                const float* l = left.data() + start;
                const float* r = right.data() + start;
                const int measured = QRVPeakFollower::processPairBelow (a, b, l, r, scale, bound, chunk);
                taken += measured / chunk;

                for (int n = 0; n < chunk; ++n)
                {
                    stepA.processSampleAbs (l[n] * scale);
                    stepB.processSampleAbs (r[n] * scale);
                    if (measured == 0)
                    {
                        a.processSampleAbs (l[n] * scale);
                        b.processSampleAbs (r[n] * scale);
                    }
                }

                ASSERT_NEAR (a.getEnvelope(), stepA.getEnvelope(), 1.0e-5 * stepA.getEnvelope()) << nameOf (kernels) << ", fall " << fallSeconds << ", " << start;
                ASSERT_NEAR (b.getEnvelope(), stepB.getEnvelope(), 1.0e-5 * stepB.getEnvelope()) << nameOf (kernels) << ", fall " << fallSeconds << ", " << start;
            }

            // Most chunks run in vectors (a slow fall nearly all of them).
            EXPECT_GE (taken, fallSeconds > 0.01f ? 60 : 32) << nameOf (kernels) << ", fall " << fallSeconds;
        }

        // A sample at the bound in chunk 5, a NaN in chunk 0.
        auto loud = left;
        loud[5 * chunk + 17] = bound / scale;
        QRVPeakFollower c, d;
        makeFollowers (c, d, 0.025f);
        EXPECT_EQ (QRVPeakFollower::processPairBelow (c, d, loud.data(), right.data(), scale, bound, (int) loud.size()), 5 * chunk);

        auto broken = right;
        broken[3] = std::numeric_limits<float>::quiet_NaN();
        QRVPeakFollower e, f;
        makeFollowers (e, f, 0.025f);
        const float before = f.getEnvelope();
        EXPECT_EQ (QRVPeakFollower::processPairBelow (e, f, left.data(), broken.data(), scale, bound, (int) left.size()), 0);
        EXPECT_EQ (f.getEnvelope(), before);
    }
}

// With AVX-512 the runs below the knee take the AVX2 version's operations lane for lane, both
// followers in one vector: the limiter's samples and its followers' envelopes come out the same
// bit for bit, for both options, and so do runs of followers whose fast fall makes many chunks
// try a second time (handed to the AVX2 version's tries), chunk by chunk, with the same number
// of samples taken.
TEST (QRVDynamicsKernels, Avx512RunsBelowTheKneeAreTheAvx2OnesBitForBit)
{
    if (! QRVSimdSupport::processorHasAvx512())
        GTEST_SKIP() << "the processor lacks AVX-512";

    const auto inLeft = sweepingNoise (24000, 41, 0.3f), inRight = sweepingNoise (24000, 42, 0.2f);

    for (const int option : { 1, 2 })
    {
        std::vector<float> outputs[2][2];
        float envelopes[2][2] {};

        for (const Kernels kernels : { Kernels::avx2, Kernels::avx512 })
        {
            KernelChoice choice (kernels);
            const int set = kernels == Kernels::avx512 ? 1 : 0;
            QRVSoftClipLimiter limiter;
            limiter.prepareToPlay (48000.0f, 256.0f);
            limiter.setLimitingOption (option);
            auto& left = outputs[set][0] = inLeft;
            auto& right = outputs[set][1] = inRight;

            for (size_t start = 0; start < left.size(); start += 256)
                limiter.processBlock (left.data() + start, right.data() + start, (int) std::min<size_t> (256, left.size() - start));

            envelopes[set][0] = limiter.getDynamics().getLeftFollower().getEnvelope();
            envelopes[set][1] = limiter.getDynamics().getRightFollower().getEnvelope();
        }

        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_EQ (std::memcmp (outputs[0][channel].data(), outputs[1][channel].data(), sizeof (float) * inLeft.size()), 0)
                << "option " << option << ", channel " << channel;
            EXPECT_EQ (std::memcmp (&envelopes[0][channel], &envelopes[1][channel], sizeof (float)), 0)
                << "option " << option << ", channel " << channel;
        }
    }

    constexpr int chunk = QRVDynamicsKernels::belowChunk;
    constexpr float scale = 1.05f, bound = 0.5f;
    QRVPeakFollower followers[2][2];
    for (auto& pair : followers)
        for (auto& follower : pair)
        {
            follower.prepare (48000.0f);
            follower.setMode (0);
            follower.setRiseTime (0.05f);
            follower.setFallTime (0.002f);
            follower.processSampleAbs (0.1f);
        }

    int taken = 0;
    for (size_t start = 0; start + chunk <= inLeft.size(); start += chunk)
    {
        int measured[2] {};
        for (const Kernels kernels : { Kernels::avx2, Kernels::avx512 })
        {
            KernelChoice choice (kernels);
            auto& pair = followers[kernels == Kernels::avx512 ? 1 : 0];
            measured[kernels == Kernels::avx512 ? 1 : 0]
                = QRVPeakFollower::processPairBelow (pair[0], pair[1], inLeft.data() + start, inRight.data() + start, scale, bound, chunk);
            if (measured[kernels == Kernels::avx512 ? 1 : 0] == 0)
                for (int n = 0; n < chunk; ++n)
                {
                    pair[0].processSampleAbs (inLeft[start + (size_t) n] * scale);
                    pair[1].processSampleAbs (inRight[start + (size_t) n] * scale);
                }
        }

        ASSERT_EQ (measured[0], measured[1]) << start;
        taken += measured[0] / chunk;
        for (int channel = 0; channel < 2; ++channel)
        {
            const float avx2 = followers[0][channel].getEnvelope(), avx512 = followers[1][channel].getEnvelope();
            ASSERT_EQ (std::memcmp (&avx2, &avx512, sizeof (float)), 0) << start << ", channel " << channel << ": " << avx2 << " vs " << avx512;
        }
    }

    EXPECT_GE (taken, 100);
}

} // namespace
} // namespace QRVDynamicsKernelsTest
