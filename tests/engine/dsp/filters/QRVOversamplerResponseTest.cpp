#include "engine/dsp/filters/QRVHalfBandStage.h"
#include "engine/dsp/filters/QRVOversampler.h"
#include "engine/dsp/QRVSimdSupport.h"

#include "QRVOversamplerFigures.h"

#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <random>
#include <utility>

namespace QRVOversamplerResponseTest
{
namespace
{

namespace
{
    constexpr int hostLength = 1024;
    constexpr double passEdge = 20000.0;

    /** What the effect used before: JUCE's 2x equiripple half-band FIR at maximum quality, with
        whole-sample latency. */
    std::unique_ptr<juce::dsp::Oversampling<float>> _makeJuceSampler()
    {
        auto sampler = std::make_unique<juce::dsp::Oversampling<float>> (
            2, 1, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
        sampler->setUsingIntegerLatency (true);
        sampler->initProcessing ((size_t) hostLength);
        return sampler;
    }

    std::vector<double> _channel (const float* samples, int numSamples)
    {
        return std::vector<double> (samples, samples + numSamples);
    }

    QRVOversamplerFigures::Sampler _juceSampler (juce::dsp::Oversampling<float>& os)
    {
        QRVOversamplerFigures::Sampler s;
        s.up = [&os] (const std::vector<float>& impulse)
        {
            os.reset();
            juce::AudioBuffer<float> buffer (2, hostLength);
            buffer.clear();
            buffer.copyFrom (0, 0, impulse.data(), hostLength);
            juce::dsp::AudioBlock<float> block (buffer);
            auto up = os.processSamplesUp (block);
            return _channel (up.getChannelPointer (0), (int) up.getNumSamples());
        };
        s.downOfImpulse = [&os] (int offset)
        {
            os.reset();
            juce::AudioBuffer<float> buffer (2, hostLength);
            buffer.clear();
            juce::dsp::AudioBlock<float> block (buffer);
            auto up = os.processSamplesUp (block);
            up.clear();
            up.setSample (0, offset, 1.0f);
            os.processSamplesDown (block);
            return _channel (buffer.getReadPointer (0), hostLength);
        };
        s.roundTrip = [&os] (const std::vector<float>& impulse)
        {
            os.reset();
            juce::AudioBuffer<float> buffer (2, hostLength);
            buffer.clear();
            buffer.copyFrom (0, 0, impulse.data(), hostLength);
            juce::dsp::AudioBlock<float> block (buffer);
            os.processSamplesUp (block);
            os.processSamplesDown (block);
            return _channel (buffer.getReadPointer (0), hostLength);
        };
        return s;
    }

    QRVOversamplerFigures::Sampler _ourSampler (QRVOversampler& os)
    {
        QRVOversamplerFigures::Sampler s;
        s.up = [&os] (const std::vector<float>& impulse)
        {
            os.reset();
            std::vector<float> silence ((size_t) hostLength, 0.0f);
            const auto up = os.processUp (impulse.data(), silence.data(), hostLength);
            return _channel (up.left, up.numSamples);
        };
        s.downOfImpulse = [&os] (int offset)
        {
            os.reset();
            std::vector<float> left ((size_t) hostLength, 0.0f), right ((size_t) hostLength, 0.0f);
            const auto up = os.processUp (left.data(), right.data(), hostLength);
            std::fill (up.left, up.left + up.numSamples, 0.0f);
            up.left[offset] = 1.0f;
            os.processDown (left.data(), right.data(), hostLength);
            return _channel (left.data(), hostLength);
        };
        s.roundTrip = [&os] (const std::vector<float>& impulse)
        {
            os.reset();
            std::vector<float> left (impulse), right ((size_t) hostLength, 0.0f);
            os.processUp (left.data(), right.data(), hostLength);
            os.processDown (left.data(), right.data(), hostLength);
            return _channel (left.data(), hostLength);
        };
        return s;
    }

    /** Restores the kernel choice when a test ends. The AVX-512 kernels are allowed only where
        asked for. */
    struct ScopedKernelChoice
    {
        explicit ScopedKernelChoice (bool avx2, bool avx512 = false)
        {
            QRVSimdSupport::setAvx2AndFmaAllowed (avx2);
            QRVSimdSupport::setAvx512Allowed (avx512);
        }

        ~ScopedKernelChoice()
        {
            QRVSimdSupport::setAvx2AndFmaAllowed (true);
            QRVSimdSupport::setAvx512Allowed (true);
        }
    };

    /** The straightforward interpolator and decimator of one stage, from the full tap list:
        the ground truth the polyphase kernels must match. */
    struct DirectStage
    {
        std::vector<double> upTaps, downTaps;

        static std::vector<double> fullTaps (const std::vector<double>& side)
        {
            const int m = (int) side.size();
            std::vector<double> taps ((size_t) (4 * m - 1), 0.0);
            taps[(size_t) (2 * m - 1)] = 0.5;
            for (int j = 1; j <= m; ++j)
                taps[(size_t) (2 * m - 1 - (2 * j - 1))] = taps[(size_t) (2 * m - 1 + (2 * j - 1))] = side[(size_t) j - 1];
            return taps;
        }

        /** x zero-stuffed and filtered by 2 h. */
        std::vector<double> up (const std::vector<double>& x) const
        {
            std::vector<double> out (2 * x.size(), 0.0);
            for (size_t t = 0; t < out.size(); ++t)
                for (size_t i = 0; i < upTaps.size() && i <= t; ++i)
                    if ((t - i) % 2 == 0)
                        out[t] += 2.0 * upTaps[i] * x[(t - i) / 2];
            return out;
        }

        /** x filtered by h, every second sample kept. */
        std::vector<double> down (const std::vector<double>& x) const
        {
            std::vector<double> out (x.size() / 2, 0.0);
            for (size_t m = 0; m < out.size(); ++m)
                for (size_t i = 0; i < downTaps.size() && i <= 2 * m; ++i)
                    out[m] += downTaps[i] * x[2 * m - i];
            return out;
        }
    };
}

//==============================================================================
// At the rates that oversample once, the new filters are at least as flat, reject images and
// aliases at least as well, and delay no longer than JUCE's object did; the round trip's impulse
// peaks at the reported latency (linear phase).
TEST (QRVOversamplerResponse, MeetsOrBeatsTheJuceEquirippleFilterAtMaximumQuality)
{
    auto juce = _makeJuceSampler();

    for (const double rate : { 44100.0, 48000.0 })
    {
        QRVOversampler ours;
        ours.setAutomaticTargetRate (88200);
        ours.prepareToPlay ((float) rate, (float) hostLength);
        ASSERT_EQ (ours.getStageCount(), 1);

        const auto before = QRVOversamplerFigures::measure (_juceSampler (*juce), rate, passEdge, hostLength);
        const auto after = QRVOversamplerFigures::measure (_ourSampler (ours), rate, passEdge, hostLength);

        std::printf ("%g Hz   flatness %.4f -> %.4f dB, images %.1f -> %.1f dB, aliases %.1f -> %.1f dB, latency %g -> %d\n",
                     rate, before.flatnessDecibels, after.flatnessDecibels, before.imageRejectionDecibels,
                     after.imageRejectionDecibels, before.aliasRejectionDecibels, after.aliasRejectionDecibels,
                     (double) juce->getLatencyInSamples(), ours.getLatencyInSamples());

        EXPECT_LE (after.flatnessDecibels, before.flatnessDecibels) << rate;
        EXPECT_GE (after.imageRejectionDecibels, before.imageRejectionDecibels) << rate;
        EXPECT_GE (after.aliasRejectionDecibels, before.aliasRejectionDecibels) << rate;
        EXPECT_LE (ours.getLatencyInSamples(), (int) std::lround (juce->getLatencyInSamples())) << rate;
        EXPECT_EQ (after.roundTripPeak, ours.getLatencyInSamples()) << rate;
    }
}

// The designed filters reach what they were designed for, read from their amplitude alone.
TEST (QRVOversamplerResponse, DesignedTapsMeetTheirStopBands)
{
    struct Case { const std::vector<double>& taps; QRVHalfBandDesign::StopBand band; };
    const Case cases[] = { { QRVOversampler::getUpSideTaps(), QRVOversampler::upStopBand },
                           { QRVOversampler::getDownSideTaps(), QRVOversampler::downStopBand } };

    for (const auto& c : cases)
    {
        // The DC gain is 1 less the stop band's ripple at half the rate.
        EXPECT_NEAR (QRVHalfBandDesign::amplitude (c.taps, 0.0), 1.0, std::pow (10.0, -c.band.kneeDecibels / 20.0));
        EXPECT_GE (QRVHalfBandDesign::worstRejectionDecibels (c.taps, c.band.start, c.band.start), c.band.startDecibels);
        EXPECT_GE (QRVHalfBandDesign::worstRejectionDecibels (c.taps, c.band.knee, 0.5), c.band.kneeDecibels);
        // Half-band: a quarter of the rate passes at half amplitude, and A(f) + A(1/2 - f) = 1.
        EXPECT_NEAR (QRVHalfBandDesign::amplitude (c.taps, 0.25), 0.5, 1.0e-12);
        EXPECT_NEAR (QRVHalfBandDesign::amplitude (c.taps, 0.1) + QRVHalfBandDesign::amplitude (c.taps, 0.4), 1.0, 1.0e-12);
    }
}

// Both kernels give the samples of the straightforward convolution with the full tap lists, for
// blocks of odd and even sizes; the baseline one bit for bit up to float rounding, the FMA one
// within the rounding of its fused products.
TEST (QRVOversamplerResponse, KernelsMatchTheDirectConvolution)
{
    DirectStage direct { DirectStage::fullTaps (QRVOversampler::getUpSideTaps()),
                         DirectStage::fullTaps (QRVOversampler::getDownSideTaps()) };

    std::mt19937 random (7);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<double> inputLeft (600), inputRight (600);
    for (size_t n = 0; n < inputLeft.size(); ++n)
    {
        inputLeft[n] = uniform (random);
        inputRight[n] = uniform (random);
    }

    const auto upLeft = direct.up (inputLeft), upRight = direct.up (inputRight);
    const auto roundLeft = direct.down (std::vector<double> (upLeft.begin(), upLeft.end()));

    for (const bool avx2 : { false, true })
    {
        if (avx2 && ! QRVSimdSupport::processorHasAvx2AndFma())
            continue;

        ScopedKernelChoice choice (avx2);
        QRVOversampler oversampler;
        oversampler.setAutomaticTargetRate (88200);
        oversampler.prepareToPlay (44100.0f, 64.0f);
        ASSERT_EQ (oversampler.isUsingAvx2(), avx2);

        double upError = 0.0, downError = 0.0;
        size_t position = 0;

        for (const int size : { 1, 64, 17, 2, 63, 33, 64, 7 })
        {
            std::vector<float> left (inputLeft.begin() + (long) position, inputLeft.begin() + (long) position + size);
            std::vector<float> right (inputRight.begin() + (long) position, inputRight.begin() + (long) position + size);
            const auto up = oversampler.processUp (left.data(), right.data(), size);

            // The decimator gets the interpolator's output as the direct one does (rounded to float).
            for (int t = 0; t < up.numSamples; ++t)
            {
                upError = std::max (upError, std::abs (up.left[t] - upLeft[2 * position + (size_t) t]));
                upError = std::max (upError, std::abs (up.right[t] - upRight[2 * position + (size_t) t]));
            }

            oversampler.processDown (left.data(), right.data(), size);

            for (int n = 0; n < size; ++n)
                downError = std::max (downError, std::abs (left[(size_t) n] - roundLeft[position + (size_t) n]));

            position += (size_t) size;
        }

        EXPECT_LT (upError, 1.0e-6) << "avx2 " << avx2;
        EXPECT_LT (downError, 1.0e-6) << "avx2 " << avx2;
    }
}

// At every stage count the round trip is a whole number of host samples of delay: a low tone
// comes back as itself, delayed by the reported latency, in blocks of any size.
TEST (QRVOversamplerResponse, EveryStageCountDelaysByTheReportedWholeLatency)
{
    struct Case { float rate; int stages; };
    for (const auto c : { Case { 48000.0f, 1 }, Case { 22050.0f, 2 }, Case { 11025.0f, 3 }, Case { 8000.0f, 4 } })
    {
        QRVOversampler oversampler;
        oversampler.setAutomaticTargetRate (88200);
        oversampler.prepareToPlay (c.rate, 128.0f);
        ASSERT_EQ (oversampler.getStageCount(), c.stages);

        const int total = 4096;
        std::vector<float> input ((size_t) total), left, right;
        for (int n = 0; n < total; ++n)
            input[(size_t) n] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 0.01 * n);
        left = input;
        right = input;

        for (int start = 0, size = 1; start < total; start += size, size = size % 91 + 37)
        {
            size = std::min (size, total - start);
            oversampler.processUp (left.data() + start, right.data() + start, size);
            oversampler.processDown (left.data() + start, right.data() + start, size);
        }

        const int latency = oversampler.getLatencyInSamples();
        double error = 0.0;
        for (int n = 1000; n < total; ++n)
            error = std::max (error, (double) std::abs (left[(size_t) n] - input[(size_t) (n - latency)]));

        EXPECT_LT (error, 1.0e-3) << c.rate << " Hz, latency " << latency;
    }
}

// The eight-frame AVX-512 kernels do in every lane what the four-frame AVX2 ones do: over two
// stages and blocks of every remainder (frames left to the narrower kernels), the samples up and
// down are bit for bit those of the AVX2 kernels.
TEST (QRVOversamplerResponse, Avx512KernelsGiveTheSamplesOfTheAvx2Ones)
{
    if (! QRVSimdSupport::processorHasAvx512())
        GTEST_SKIP() << "the processor has no AVX-512";

    auto run = [] (bool avx512)
    {
        ScopedKernelChoice choice (true, avx512);
        QRVOversampler oversampler;
        oversampler.setAutomaticTargetRate (88200);
        oversampler.prepareToPlay (22050.0f, 300.0f);
        EXPECT_EQ (oversampler.getStageCount(), 2);

        std::mt19937 random (11);
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        std::vector<float> upSamples, downSamples;

        for (const int size : { 300, 1, 7, 9, 64, 15, 256, 3, 250 })
        {
            std::vector<float> left ((size_t) size), right ((size_t) size);
            for (int n = 0; n < size; ++n)
            {
                left[(size_t) n] = uniform (random);
                right[(size_t) n] = uniform (random);
            }

            const auto up = oversampler.processUp (left.data(), right.data(), size);
            upSamples.insert (upSamples.end(), up.left, up.left + up.numSamples);
            upSamples.insert (upSamples.end(), up.right, up.right + up.numSamples);
            oversampler.processDown (left.data(), right.data(), size);
            downSamples.insert (downSamples.end(), left.begin(), left.end());
            downSamples.insert (downSamples.end(), right.begin(), right.end());
        }

        return std::make_pair (upSamples, downSamples);
    };

    const auto wide = run (true), narrow = run (false);
    ASSERT_EQ (wide.first.size(), narrow.first.size());
    EXPECT_EQ (std::memcmp (wide.first.data(), narrow.first.data(), wide.first.size() * sizeof (float)), 0) << "up";
    EXPECT_EQ (std::memcmp (wide.second.data(), narrow.second.data(), wide.second.size() * sizeof (float)), 0) << "down";
}

// A block larger than the stages' sub-block gives, bit for bit, the samples of the same signal
// fed in pieces of eight frames (whole vectors of every kernel, run through one ring fill each)
// with the block's last few frames as one piece: with every kernel set, over two stages, and for
// blocks whose remainder is left to the narrower kernels.
TEST (QRVOversamplerResponse, LargeBlocksGiveTheSamplesOfSmallPieces)
{
    struct Choice { bool avx2, avx512; };
    for (const auto choice : { Choice { false, false }, Choice { true, false }, Choice { true, true } })
    {
        if ((choice.avx2 && ! QRVSimdSupport::processorHasAvx2AndFma()) || (choice.avx512 && ! QRVSimdSupport::processorHasAvx512()))
            continue;

        ScopedKernelChoice kernels (choice.avx2, choice.avx512);
        QRVOversampler whole, pieces;
        for (auto* oversampler : { &whole, &pieces })
            oversampler->setAutomaticTargetRate (88200);
        whole.prepareToPlay (22050.0f, 1100.0f);
        pieces.prepareToPlay (22050.0f, 8.0f);
        ASSERT_EQ (whole.getStageCount(), 2);
        ASSERT_GT (whole.getOversampledBlockSize() / 2, QRVHalfBandStage::subBlockFrames);

        std::mt19937 random (5);
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);

        for (const int size : { 1100, 1027, 513, 1024, 259 })
        {
            std::vector<float> left ((size_t) size), right ((size_t) size);
            for (int n = 0; n < size; ++n)
            {
                left[(size_t) n] = uniform (random);
                right[(size_t) n] = uniform (random);
            }

            auto pieceLeft = left, pieceRight = right;
            std::vector<float> pieceUp;

            for (int start = 0; start < size;)
            {
                const int piece = size - start >= 8 ? 8 : size - start;
                const auto up = pieces.processUp (pieceLeft.data() + start, pieceRight.data() + start, piece);
                pieceUp.insert (pieceUp.end(), up.left, up.left + up.numSamples);
                pieceUp.insert (pieceUp.end(), up.right, up.right + up.numSamples);
                pieces.processDown (pieceLeft.data() + start, pieceRight.data() + start, piece);
                start += piece;
            }

            const auto up = whole.processUp (left.data(), right.data(), size);
            std::vector<float> wholeUp;
            for (int start = 0; start < up.numSamples;)
            {
                const int piece = std::min (up.numSamples - start, 32);
                wholeUp.insert (wholeUp.end(), up.left + start, up.left + start + piece);
                wholeUp.insert (wholeUp.end(), up.right + start, up.right + start + piece);
                start += piece;
            }
            whole.processDown (left.data(), right.data(), size);

            ASSERT_EQ (wholeUp.size(), pieceUp.size());
            EXPECT_EQ (std::memcmp (wholeUp.data(), pieceUp.data(), wholeUp.size() * sizeof (float)), 0) << "up, " << size;
            EXPECT_EQ (std::memcmp (left.data(), pieceLeft.data(), left.size() * sizeof (float)), 0) << "down left, " << size;
            EXPECT_EQ (std::memcmp (right.data(), pieceRight.data(), right.size() * sizeof (float)), 0) << "down right, " << size;
        }
    }
}

// A round trip gives, bit for bit, the samples of processUp and then processDown: with every
// kernel set (the AVX-512 one goes round without the high-rate buffer), over one stage (where it
// does) and two (where it does not), in blocks of every remainder of the kernels' runs and
// longer than the stages' sub-block, in place, and from loud input near the float limits too,
// whose sums the stage limits.
TEST (QRVOversamplerResponse, ARoundTripGivesTheSamplesOfUpAndThenDown)
{
    struct Choice { bool avx2, avx512; };
    for (const auto choice : { Choice { false, false }, Choice { true, false }, Choice { true, true } })
    {
        if ((choice.avx2 && ! QRVSimdSupport::processorHasAvx2AndFma()) || (choice.avx512 && ! QRVSimdSupport::processorHasAvx512()))
            continue;

        ScopedKernelChoice kernels (choice.avx2, choice.avx512);

        for (const float rate : { 48000.0f, 22050.0f })
        {
            QRVOversampler separate, roundTrip;
            for (auto* oversampler : { &separate, &roundTrip })
            {
                oversampler->setAutomaticTargetRate (88200);
                oversampler->prepareToPlay (rate, 700.0f);
            }

            std::mt19937 random (9);
            std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);

            for (const float scale : { 1.0f, 0.9f * FLT_MAX })
            {
                for (const int size : { 700, 1, 7, 8, 31, 32, 33, 278, 190, 64, 333 })
                {
                    std::vector<float> left ((size_t) size), right ((size_t) size);
                    for (int n = 0; n < size; ++n)
                    {
                        left[(size_t) n] = scale * uniform (random);
                        right[(size_t) n] = scale * uniform (random);
                    }

                    auto tripLeft = left, tripRight = right;
                    separate.processUp (left.data(), right.data(), size);
                    separate.processDown (left.data(), right.data(), size);
                    roundTrip.processRoundTrip (tripLeft.data(), tripRight.data(), size);

                    const auto where = juce::String (rate) + " Hz, " + juce::String (size) + " frames, scale " + juce::String (scale)
                                     + (choice.avx512 ? ", avx512" : choice.avx2 ? ", avx2" : ", sse2");
                    EXPECT_EQ (std::memcmp (left.data(), tripLeft.data(), left.size() * sizeof (float)), 0) << where;
                    EXPECT_EQ (std::memcmp (right.data(), tripRight.data(), right.size() * sizeof (float)), 0) << where;
                }
            }
        }
    }
}

// Finite input at the float limits never turns into infinities or NaN, up or down.
TEST (QRVOversamplerResponse, InputAtTheFloatLimitsStaysFinite)
{
    for (const bool avx2 : { false, true })
    {
        ScopedKernelChoice choice (avx2);
        QRVOversampler oversampler;
        oversampler.setAutomaticTargetRate (88200);
        oversampler.prepareToPlay (22050.0f, 256.0f);

        std::vector<float> left (256), right (256);
        for (int n = 0; n < 256; ++n)
        {
            // Signs that follow the taps' signs push every sum to its largest.
            left[(size_t) n] = (n / 3) % 2 == 0 ? FLT_MAX : -FLT_MAX;
            right[(size_t) n] = n % 2 == 0 ? FLT_MAX : -FLT_MAX;
        }

        for (int block = 0; block < 4; ++block)
        {
            const auto up = oversampler.processUp (left.data(), right.data(), 256);
            for (int t = 0; t < up.numSamples; ++t)
                ASSERT_TRUE (std::isfinite (up.left[t]) && std::isfinite (up.right[t])) << t;

            oversampler.processDown (left.data(), right.data(), 256);
            for (int n = 0; n < 256; ++n)
                ASSERT_TRUE (std::isfinite (left[(size_t) n]) && std::isfinite (right[(size_t) n])) << n;
        }
    }
}

// A stage given more frames at once than it was prepared for runs them in sub-blocks of the
// prepared size, so its histories are never written past their ends: the samples are those of the
// same frames fed in pieces of the prepared size, with every kernel set.
TEST (QRVOversamplerResponse, AStageGivenMoreThanItsPreparedFramesGivesTheSamplesOfPieces)
{
    const struct { bool avx2, avx512; QRVHalfBandStage::Kernels kernels; } choices[] {
        { false, false, QRVHalfBandStage::Kernels::sse2 }, { true, false, QRVHalfBandStage::Kernels::avx2 },
        { true, true, QRVHalfBandStage::Kernels::avx512 },
    };
    constexpr int prepared = 40, length = 301;

    std::mt19937 random (11);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> left (2 * length), right (2 * length);
    for (size_t n = 0; n < left.size(); ++n)
    {
        left[n] = uniform (random);
        right[n] = uniform (random);
    }

    for (const auto& choice : choices)
    {
        if ((choice.avx2 && ! QRVSimdSupport::processorHasAvx2AndFma()) || (choice.avx512 && ! QRVSimdSupport::processorHasAvx512()))
            continue;

        QRVHalfBandStage whole, pieces;
        for (auto* stage : { &whole, &pieces })
            stage->prepare (QRVOversampler::getUpSideTaps(), QRVOversampler::getDownSideTaps(), prepared, choice.kernels);

        std::vector<float> wholeUp (4 * length), pieceUp (4 * length), wholeDown (2 * length), pieceDown (2 * length);
        whole.up (left.data(), right.data(), wholeUp.data(), wholeUp.data() + 2 * length, length);
        whole.down (left.data(), right.data(), wholeDown.data(), wholeDown.data() + length, length);

        for (int start = 0; start < length; start += prepared)
        {
            const int frames = std::min (prepared, length - start);
            pieces.up (left.data() + start, right.data() + start, pieceUp.data() + 2 * start, pieceUp.data() + 2 * length + 2 * start, frames);
            pieces.down (left.data() + 2 * start, right.data() + 2 * start, pieceDown.data() + start, pieceDown.data() + length + start, frames);
        }

        EXPECT_EQ (wholeUp, pieceUp) << "avx2 " << choice.avx2 << ", avx512 " << choice.avx512;
        EXPECT_EQ (wholeDown, pieceDown) << "avx2 " << choice.avx2 << ", avx512 " << choice.avx512;
    }
}

} // namespace
} // namespace QRVOversamplerResponseTest
