#include "engine/dsp/dynamics/QRVDynamicsLegacy.h"
#include "engine/dsp/dynamics/QRVPeakFollower.h"
#include "engine/dsp/dynamics/QRVSoftClipLimiter.h"
#include "engine/dsp/QRVSimdSupport.h"
#include "engine/dsp/QRVDSPHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace QRVSoftClipLimiterTest
{
namespace
{

namespace
{
    /** The limiter written out naively in double: one-pole followers, the compressor curve with
        its knee, the clipper, the trims. */
    struct ReferenceLimiter
    {
        explicit ReferenceLimiter (int option, double sampleRate)
            : option (option),
              rise (std::exp (-2.0 / ((option == 1 ? 0.1 : 0.2) * sampleRate))),
              fall (std::exp (-2.0 / (0.025 * sampleRate)))
        {
            threshold = option == 1 ? 0.0 : 12.0;
            ratio = option == 1 ? 1.0e7 : 4.0;
            width = option == 1 ? 6.0 : 12.0;
            low = option == 1 ? -6.0 : 0.0;
            high = option == 1 ? 6.0 : 24.0;
            knee = 1.0 / ratio - 1.0;
        }

        double curve (double x) const
        {
            if (low <= x && x <= high)
                return x + knee * (x - threshold + width) * (x - threshold + width) / (4.0 * width);
            return x > high ? threshold + (x - threshold) / ratio : x;
        }

        double channel (double x, double& envelope) const
        {
            x *= 1.0592537;
            const double a = std::abs (x);
            envelope = (envelope - a) * (a > envelope ? rise : fall) + a;
            const double level = envelope > 0.0 ? std::max (20.0 * std::log10 (envelope), -100.0) : -100.0;
            double u = x * std::pow (10.0, (curve (level) - level) / 20.0);
            if (option == 2)
                u = u * (1.0 + 0.31755 * u * u + 0.2033 * u * u * u * u);
            const double clipped = u > 3.0 ? 1.0 : u < -3.0 ? -1.0 : u * (27.0 + u * u) / (27.0 + 9.0 * u * u);
            return clipped * 0.94406092;
        }

        int option;
        double rise, fall, threshold, ratio, width, low, high, knee;
        double leftEnvelope = 0.0, rightEnvelope = 0.0;
    };

    std::vector<float> burstyNoise (size_t length, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        std::vector<float> signal (length);
        for (size_t n = 0; n < length; ++n)
        {
            const float envelope = 0.05f + 6.0f * (float) std::pow (std::sin (3.0 * (double) n / (double) length), 8.0);
            signal[n] = envelope * uniform (random);
        }
        return signal;
    }
}

// Both options follow the naive double-precision limiter sample by sample on a signal that moves
// from quiet to far above full scale and back.
TEST (QRVSoftClipLimiter, OptionsMatchANaiveReference)
{
    constexpr float sampleRate = 44100.0f;

    for (const int option : { 1, 2 })
    {
        QRVSoftClipLimiter limiter;
        limiter.prepareToPlay (sampleRate, 512.0f);
        limiter.setLimitingOption (option);
        ReferenceLimiter reference (option, sampleRate);

        auto left = burstyNoise (44100, 1);
        auto right = burstyNoise (44100, 2);
        std::vector<float> inputLeft = left, inputRight = right;

        for (size_t start = 0; start < left.size(); start += 512)
        {
            const int n = (int) std::min<size_t> (512, left.size() - start);
            limiter.processBlock (left.data() + start, right.data() + start, n);
        }

        for (size_t i = 0; i < left.size(); ++i)
        {
            const double expectedLeft = reference.channel (inputLeft[i], reference.leftEnvelope);
            const double expectedRight = reference.channel (inputRight[i], reference.rightEnvelope);
            ASSERT_NEAR (left[i], expectedLeft, 2.0e-4) << "option " << option << ", sample " << i;
            ASSERT_NEAR (right[i], expectedRight, 2.0e-4) << "option " << option << ", sample " << i;
            ASSERT_LE (std::abs (left[i]), QRVSoftClipLimiter::outputTrim);
            ASSERT_LE (std::abs (right[i]), QRVSoftClipLimiter::outputTrim);
        }
    }
}

// After silence the followers have not risen: a single sample of 10 is clipped to 1 and trimmed
// to exactly 0.94406092.
TEST (QRVSoftClipLimiter, SingleLoudSampleAfterSilenceEndsAtTheCeiling)
{
    for (const int option : { 1, 2 })
    {
        QRVSoftClipLimiter limiter;
        limiter.prepareToPlay (44100.0f, 64.0f);
        limiter.setLimitingOption (option);

        std::vector<float> left (64, 0.0f), right (64, 0.0f);
        left[63] = 10.0f;
        right[63] = -10.0f;
        limiter.processBlock (left.data(), right.data(), 64);

        EXPECT_EQ (left[63], 0.94406092f) << "option " << option;
        EXPECT_EQ (right[63], -0.94406092f) << "option " << option;
        EXPECT_EQ (left[0], 0.0f);
    }
}

// Below the knee the block is the clipper (after the drive for option 2) and the trims, bit for
// bit that of softClip and drive one sample at a time, in the vector loop of either width.
TEST (QRVSoftClipLimiter, BlocksClipAsSoftClipDoesAtEitherWidth)
{
    for (const bool avx2 : { false, true })
    {
        QRVSimdSupport::setAvx2AndFmaAllowed (avx2);

        for (const int option : { 1, 2 })
        {
            QRVSoftClipLimiter limiter;
            limiter.prepareToPlay (44100.0f, 256.0f);
            limiter.setLimitingOption (option);

            // Up to +-3.5: the slow rise keeps the followers below option 1's knee (0.5) over
            // the block, so every gain is 1.
            std::vector<float> left (256), right (256);
            for (int n = 0; n < 256; ++n)
            {
                left[(size_t) n] = -3.5f + 7.0f * (float) n / 255.0f;
                right[(size_t) n] = -left[(size_t) n] * 0.5f;
            }
            const auto inputLeft = left, inputRight = right;
            limiter.processBlock (left.data(), right.data(), 256);

            for (size_t n = 0; n < left.size(); ++n)
            {
                for (const auto& [input, output] : { std::pair (inputLeft[n], left[n]), std::pair (inputRight[n], right[n]) })
                {
                    float u = input * QRVSoftClipLimiter::inputTrim;
                    if (option == 2)
                        u = QRVSoftClipLimiter::drive (u);
                    ASSERT_EQ (output, QRVSoftClipLimiter::softClip (u) * QRVSoftClipLimiter::outputTrim)
                        << "option " << option << ", avx2 " << avx2 << ", sample " << n;
                }
            }
        }
    }

    QRVSimdSupport::setAvx2AndFmaAllowed (true);
}

// The clipper is u (27 + u²) / (27 + 9u²) inside ±3 and ±1 outside: rising, never beyond ±1
// (rounding near ±3 included), 0 for NaN. Option 2's drive is x (1 + 0.31755 x² + 0.2033 x⁴).
TEST (QRVSoftClipLimiter, ClipperAndDriveCurves)
{
    float previous = -1.0f;

    for (double u = -5.0; u <= 5.0; u += 1.0e-4)
    {
        const double expected = u > 3.0 ? 1.0 : u < -3.0 ? -1.0 : u * (27.0 + u * u) / (27.0 + 9.0 * u * u);
        const float clipped = QRVSoftClipLimiter::softClip ((float) u);
        ASSERT_NEAR (clipped, expected, 1.0e-6) << u;
        ASSERT_LE (std::abs (clipped), 1.0f) << u;
        ASSERT_GE (clipped, previous - 1.0e-6f) << u;  // flat near ±3, where rounding wobbles by a few ulps
        previous = clipped;
    }

    EXPECT_EQ (QRVSoftClipLimiter::softClip (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (QRVSoftClipLimiter::softClip (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_FLOAT_EQ (QRVSoftClipLimiter::softClip (1.0f), 28.0f / 36.0f);

    for (const float x : { -2.0f, -0.5f, 0.0f, 0.25f, 1.0f, 3.0f })
        EXPECT_FLOAT_EQ (QRVSoftClipLimiter::drive (x),
                         (float) (x * (1.0 + 0.31755 * x * x + 0.2033 * std::pow (x, 4.0)))) << x;
}

TEST (QRVSoftClipLimiter, OptionZeroAndUnknownOptionsLeaveTheSignal)
{
    for (const int option : { 0, 3, -1 })
    {
        QRVSoftClipLimiter limiter;
        limiter.prepareToPlay (48000.0f, 8.0f);
        limiter.setLimitingOption (option);
        std::vector<float> left { 5.0f, -2.0f, 0.5f }, right { 0.1f, 9.0f, -7.0f };
        const auto l = left, r = right;
        limiter.processBlock (left.data(), right.data(), 3);
        EXPECT_EQ (left, l);
        EXPECT_EQ (right, r);
    }
}

// A NaN or infinite sample leaves the limiter bounded (NaN as 0, infinities at the ceiling) and
// does not stick in the followers: the gain returns as the signal returns.
TEST (QRVSoftClipLimiter, NonFiniteSamplesNeitherEscapeNorPoisonTheFollowers)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    for (const int option : { 1, 2 })
    {
        QRVSoftClipLimiter limiter;
        limiter.prepareToPlay (44100.0f, 16.0f);
        limiter.setLimitingOption (option);

        std::vector<float> left { 0.1f, nan, inf, -inf, 0.1f }, right { nan, inf, -inf, 0.2f, 0.2f };
        limiter.processBlock (left.data(), right.data(), 5);

        for (size_t i = 0; i < left.size(); ++i)
        {
            EXPECT_TRUE (std::isfinite (left[i]) && std::abs (left[i]) <= QRVSoftClipLimiter::outputTrim) << i;
            EXPECT_TRUE (std::isfinite (right[i]) && std::abs (right[i]) <= QRVSoftClipLimiter::outputTrim) << i;
        }
        EXPECT_EQ (left[1], 0.0f);
        EXPECT_EQ (left[2], QRVSoftClipLimiter::outputTrim);
        EXPECT_EQ (left[3], -QRVSoftClipLimiter::outputTrim);

        auto& dynamics = limiter.getDynamics();
        EXPECT_TRUE (std::isfinite (dynamics.getLeftFollower().getEnvelope()));
        EXPECT_TRUE (std::isfinite (dynamics.getRightFollower().getEnvelope()));
        EXPECT_TRUE (std::isfinite (dynamics.getLeftGain()) && std::isfinite (dynamics.getRightGain()));
    }
}

// A block through processBlock gives the samples of processSample within 2.5e-4 of each, for every
// curve type, linked or not, on a signal that crosses every region of the curve; blocks below the
// knee are untouched apart from the followers.
// The tolerance, argued from the response: the block's levels and gains are worked out eight at
// a time (to about 2e-6 dB), and its followers step eight segments of a chunk side by side from
// starts chained through the segments' composed affine maps, which rounds differently from the
// one-by-one step (below the knee a segment may also start within 1e-6 of where the steps before
// it end). Each step of either rounds by at most about 2e-7 of the envelope, and such
// differences fade by the coefficient per step, so
// the two envelopes can drift apart by at most 2e-7 / (1 - exp(-2 / 2400)) = 2.4e-4 of the
// envelope (0.002 dB) with this 50 ms fall; rounding that does not lean one way keeps it near
// the square root of that sum (7e-6). The gain moves with the level by the curve's slope less
// one: at most 2 here (expanding below, ratio 3), 1 where it limits, so at most 4.8e-4 of the
// sample (0.004 dB). Measured on this signal: at most 7.2e-5 of the sample (6e-4 dB), so 2.5e-4
// (0.002 dB, far below what an ear or a meter tells apart) keeps a margin and still catches a
// wrong step, coefficient or curve, all of which move samples by far more.
TEST (QRVDynamicsLegacy, BlocksFollowTheSampleBySampleGains)
{
    auto configure = [] (QRVDynamicsLegacy& dynamics, int type, bool linked)
    {
        for (auto* follower : { &dynamics.getLeftFollower(), &dynamics.getRightFollower() })
        {
            follower->prepare (48000.0f);
            follower->setMode (0);
            follower->setRiseTime (0.002f);
            follower->setFallTime (0.05f);
        }
        dynamics.setCurveType (type);
        dynamics.setLinked (linked);
        dynamics.setThreshold (-12.0f);
        dynamics.setRatio (3.0f);
        dynamics.setKnee (6.0f, -18.0f, -6.0f);
        // Limiting above, the knee joins the line above it only with the factor -1 (as the
        // limiter's own settings make it); with any other a step in the curve would turn the
        // smallest difference in level into the step's whole size.
        dynamics.setKneeFactor (type == QRVDynamicsLegacy::limitAbove ? -1.0f : 1.0f / 3.0f - 1.0f);
        dynamics.setRange (6.0f);
    };

    // Both followers' vector runs: four lanes (SSE2) and both channels in one AVX2 vector.
    for (const bool avx2 : { false, true })
    {
        QRVSimdSupport::setAvx2AndFmaAllowed (avx2);

        for (const int type : { 0, 1, 2, 3, 4 })
        {
            for (const bool linked : { false, true })
            {
                QRVDynamicsLegacy bySample, byBlock;
                configure (bySample, type, linked);
                configure (byBlock, type, linked);

                auto left = burstyNoise (48000, 3);
                auto right = burstyNoise (48000, 4);
                for (auto& x : right)
                    x *= 0.3f;
                auto blockLeft = left, blockRight = right;

                for (size_t i = 0; i < left.size(); ++i)
                    bySample.processSample (left[i], right[i]);

                for (size_t start = 0; start < blockLeft.size(); start += 301)
                {
                    const int n = (int) std::min<size_t> (301, blockLeft.size() - start);
                    byBlock.processBlock (blockLeft.data() + start, blockRight.data() + start, n);
                }

                for (size_t i = 0; i < left.size(); ++i)
                {
                    ASSERT_NEAR (blockLeft[i], left[i], 2.5e-4 * std::abs (left[i]) + 1.0e-12) << "type " << type << ", avx2 " << avx2 << ", " << i;
                    ASSERT_NEAR (blockRight[i], right[i], 2.5e-4 * std::abs (right[i]) + 1.0e-12) << "type " << type << ", avx2 " << avx2 << ", " << i;
                }

                EXPECT_NEAR (byBlock.getLeftGain(), bySample.getLeftGain(), 2.5e-4 * bySample.getLeftGain());
                EXPECT_NEAR (byBlock.getRightGain(), bySample.getRightGain(), 2.5e-4 * bySample.getRightGain());
                EXPECT_NEAR (byBlock.getLeftLevel(), bySample.getLeftLevel(), 1.0e-3);
            }
        }
    }

    QRVSimdSupport::setAvx2AndFmaAllowed (true);
}

// The static curves, at the limiter's settings and at hand-picked ones for the other types.
TEST (QRVDynamicsLegacy, CurveTypes)
{
    QRVDynamicsLegacy dynamics;
    dynamics.setThreshold (-0.0f);
    dynamics.setRatio (1.0e7f);
    dynamics.setKnee (6.0f, -6.0f, 6.0f);
    dynamics.setKneeFactor (1.0f / 1.0e7f - 1.0f);
    EXPECT_EQ (dynamics.getKneeFactor(), -0.99999988f);

    // Limiter: unchanged below the knee, bending through it, held at the threshold above it.
    EXPECT_FLOAT_EQ (dynamics.calcCurve (-20.0f), -20.0f);
    EXPECT_FLOAT_EQ (dynamics.calcCurve (-6.0f), -6.0f);
    EXPECT_NEAR (dynamics.calcCurve (0.0f), -1.5f, 1.0e-6);
    EXPECT_NEAR (dynamics.calcCurve (6.0f), 6.0f / 1.0e7f, 1.0e-5);
    EXPECT_NEAR (dynamics.calcCurve (40.0f), 40.0f / 1.0e7f, 1.0e-6);

    // Hand-worked values with T = -20, R = 2, W = 4 (knee -24 .. -16), k = -0.5, range 6.
    dynamics.setThreshold (-20.0f);
    dynamics.setRatio (2.0f);
    dynamics.setKnee (4.0f, -24.0f, -16.0f);
    dynamics.setKneeFactor (-0.5f);
    dynamics.setRange (6.0f);

    struct Case { int type; float in, out; };
    const Case cases[] = {
        { 0, -30.0f, -30.0f }, { 0, -20.0f, -20.5f }, { 0, -10.0f, -15.0f },
        { 1, -20.0f, -20.5f }, { 1, -10.0f, -20.0f },
        { 2, -40.0f, -34.0f },  // -30 by the ratio, limited to x + range
        { 2, -26.0f, -23.0f }, { 2, -20.0f, -19.5f }, { 2, -10.0f, -10.0f },
        { 3, -30.0f, -40.0f }, { 3, -20.0f, -21.0f }, { 3, -10.0f, -10.0f },
        { 4, -10.0f, -4.0f },   // 0 by the ratio, limited to x + range
        { 4, -20.0f, -19.0f }, { 4, -30.0f, -30.0f },
        { 7, -10.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        dynamics.setCurveType (c.type);
        EXPECT_FLOAT_EQ (dynamics.calcCurve (c.in), c.out) << "type " << c.type << " at " << c.in;
    }
}

// Flush: below the smallest normal float to 0, up to 1.6e-5 scaled by its distance from it.
TEST (QRVPeakFollower, FlushThresholds)
{
    EXPECT_EQ (QRVDSPHelpers::flushTowardsZero (1.0e-38f), 0.0f);
    EXPECT_EQ (QRVDSPHelpers::flushTowardsZero (0.0f), 0.0f);
    EXPECT_EQ (QRVDSPHelpers::flushTowardsZero (-0.5f), 0.0f);
    EXPECT_NEAR (QRVDSPHelpers::flushTowardsZero (8.0e-6f), 4.0e-6f, 1.0e-12);
    EXPECT_NEAR (QRVDSPHelpers::flushTowardsZero (1.6e-5f), 1.6e-5f, 1.0e-11);
    EXPECT_EQ (QRVDSPHelpers::flushTowardsZero (1.00001e-4f), 1.00001e-4f);
    EXPECT_EQ (QRVDSPHelpers::flushTowardsZero (1.0e-4f), 1.0e-4f);
}

// Coefficients come from times: exp(-2 / samples), 0 for times of 0 or less, remade only when the
// time in samples changes. Modes 0 to 3 against their definitions, with decay into exact silence.
TEST (QRVPeakFollower, CoefficientsAndModes)
{
    QRVPeakFollower follower;
    follower.prepare (48000.0f);
    follower.setRiseTime (0.01f);
    follower.setFallTime (0.1f);
    EXPECT_FLOAT_EQ (follower.getRiseCoefficient(), std::exp (-2.0f / 480.0f));
    EXPECT_FLOAT_EQ (follower.getFallCoefficient(), std::exp (-2.0f / 4800.0f));
    follower.setFallTime (0.0f);
    EXPECT_EQ (follower.getFallCoefficient(), 0.0f);
    follower.setFallTime (-1.0f);
    EXPECT_EQ (follower.getFallCoefficient(), 0.0f);
    follower.setFallTime (0.1f);

    const double rise = std::exp (-2.0 / 480.0), fall = std::exp (-2.0 / 4800.0);
    const float input[] = { 0.5f, -0.9f, 0.2f, 0.0f, 0.0f, -0.3f };

    for (const int mode : { 0, 1, 2, 3 })
    {
        follower.prepare (48000.0f);
        follower.setMode (mode);
        double envelope = 0.0, hold = 0.0;

        for (const float sample : input)
        {
            const double x = std::abs (sample);
            if (mode <= 1)
            {
                envelope = (envelope - x) * (x > envelope ? rise : fall) + x;
            }
            else
            {
                hold = mode == 2 ? std::max (hold * fall, x) : std::max (fall * hold + (1.0 - fall) * x, x);
                envelope = rise * envelope + (1.0 - rise) * hold;
            }
            EXPECT_NEAR (follower.processSampleAbs (sample), envelope, 1.0e-6) << "mode " << mode;
        }
    }

    // Modes outside 0..3 hold the envelope.
    follower.setMode (9);
    const float held = follower.getEnvelope();
    EXPECT_EQ (follower.processSampleAbs (1.0f), held);

    // Silence decays to exactly 0 rather than lingering in denormals.
    follower.setMode (0);
    follower.setFallTime (0.001f);
    float envelope = 1.0f;
    for (int n = 0; n < 20000 && envelope != 0.0f; ++n)
        envelope = follower.processSampleAbs (0.0f);
    EXPECT_EQ (envelope, 0.0f);
}

} // namespace
} // namespace QRVSoftClipLimiterTest
