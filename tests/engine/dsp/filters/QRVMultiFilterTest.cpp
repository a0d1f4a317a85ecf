#include "engine/dsp/filters/QRVMultiFilter.h"

#include "engine/dsp/filters/QRVFilterReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace QRVMultiFilterTest
{
namespace
{

using namespace QRVFilterReference;

namespace
{
    using Filter = QRVMultiFilter<QRVStages::single, QRVIIRFilter>;
    using Index = Filter::SmoothedValueIndex;

    /** A prepared filter standing at the given values (no glide). */
    std::unique_ptr<Filter> makeFilter (float sampleRate, int mode, float frequency, float q, float gain,
                                        float spread = 0.0f)
    {
        auto filter = std::make_unique<Filter>();
        filter->prepareToPlay (sampleRate, 512.0f);
        filter->getSmoothedValue (Filter::frequencyIndex).setCurrentAndTargetValue (frequency);
        filter->getSmoothedValue (Filter::qIndex).setCurrentAndTargetValue (q);
        filter->getSmoothedValue (Filter::gainIndex).setCurrentAndTargetValue (gain);
        filter->getSmoothedValue (Filter::spreadIndex).setCurrentAndTargetValue (spread);
        filter->setMode (mode);
        filter->setUpdateNeeded (true);
        return filter;
    }

    /** |H| of a coefficient set against the analog prototype at a few frequencies around f0. */
    void expectResponseOf (const QRVIIRCoefficients& set, double fs, int mode, double f0, double q, double gain,
                           const char* what)
    {
        for (const double f : { f0 / 3.0, f0, f0 * 1.5 })
        {
            if (f >= fs / 2.0)
                continue;

            const auto expected = std::abs (analogResponse (mode, fs, f0, q, gain, f));
            EXPECT_NEAR ((double) std::abs (digitalResponse (set, fs, f)), (double) expected,
                         5.0e-5 * std::max (1.0L, expected) + 1.0e-7)
                << what << ": f0 " << f0 << " at " << f;
        }
    }
}

// A sine run through the stereo operation until steady state comes out with the amplitude the
// analog prototype gives, at f0, an octave below and an octave above, for every mode.
TEST (QRVMultiFilter, MeasuredSineMatchesTheAnalyticResponseInEveryMode)
{
    struct Case { float sampleRate, frequency, q, gainDecibels; };
    const Case cases[] = { { 44100.0f, 1000.0f, 0.70710677f, 9.0f },
                           { 48000.0f, 300.0f, 3.0f, -12.0f },
                           { 88200.0f, 6000.0f, 1.25f, 6.0f } };

    for (int mode = 0; mode <= 11; ++mode)
    {
        for (const auto& c : cases)
        {
            const float gain = std::pow (10.0f, c.gainDecibels / 20.0f);

            for (const double f : { (double) c.frequency, c.frequency / 2.0, c.frequency * 2.0 })
            {
                auto filter = makeFilter (c.sampleRate, mode, c.frequency, c.q, gain);

                const long double A = std::sqrt ((long double) gain);
                const double settleSeconds = 0.1 + 30.0 * c.q * std::max (1.0L, A) / c.frequency;
                const auto settle = (size_t) (settleSeconds * c.sampleRate);
                const size_t length = settle + (size_t) (0.05 * c.sampleRate);

                std::vector<float> left (length), right (length);
                constexpr double amplitude = 0.25;

                for (size_t n = 0; n < length; ++n)
                {
                    float l = (float) (amplitude * std::sin (2.0 * pi * f * (double) n / c.sampleRate));
                    float r = l;
                    filter->processSample (l, r);
                    left[n] = l;
                    right[n] = r;
                }

                const double expected = amplitude * (double) std::abs (analogResponse (mode, c.sampleRate, c.frequency,
                                                                                       c.q, gain, f));
                const double measured = fittedAmplitude (left, settle, c.sampleRate, f);

                EXPECT_NEAR (measured, expected, 2.0e-4 * std::max (expected, amplitude))
                    << "mode " << mode << ", fs " << c.sampleRate << ", f0 " << c.frequency << ", at " << f;
                EXPECT_EQ (left, right) << "without spread both channels run the same set";
            }
        }
    }
}

// A target glides over floor(rate x 0.0058049885556101799) samples: 255 at 44.1 kHz, 278 at 48 kHz,
// 511 at 88.2 kHz; coefficients are remade every sample until then and end at the target's.
TEST (QRVMultiFilter, GlideLengthFollowsTheSampleRate)
{
    const std::pair<float, int> rates[] = { { 44100.0f, 255 }, { 48000.0f, 278 }, { 88200.0f, 511 } };

    for (const auto& [sampleRate, steps] : rates)
    {
        auto filter = makeFilter (sampleRate, 4, 1000.0f, 1.0f, 2.0f);
        float l = 0.0f, r = 0.0f;
        filter->processSample (l, r);
        filter->clearCoefficientsChanged();
        EXPECT_FALSE (filter->isUpdateNeeded());

        filter->getSmoothedValue (Filter::frequencyIndex).setTargetValue (4000.0f);
        filter->setUpdateNeeded (true);

        for (int n = 1; n <= steps; ++n)
        {
            ASSERT_TRUE (filter->isUpdateNeeded()) << "rate " << sampleRate << ", sample " << n;
            filter->processSample (l, r);
        }

        EXPECT_FALSE (filter->isUpdateNeeded()) << "rate " << sampleRate;
        EXPECT_TRUE (filter->haveCoefficientsChanged());
        expectResponseOf (filter->getLeftCoefficients(), sampleRate, 4, 4000.0, 1.0, 2.0, "after the glide");

        // Halfway, the multiplicative glide stands at the geometric mean of start and target.
        auto halfway = makeFilter (sampleRate, 4, 1000.0f, 1.0f, 2.0f);
        halfway->getSmoothedValue (Filter::frequencyIndex).setTargetValue (4000.0f);
        for (int n = 0; n < steps / 2; ++n)
            halfway->getSmoothedValue (Filter::frequencyIndex).getNextValue();
        EXPECT_NEAR (halfway->getSmoothedValue (Filter::frequencyIndex).getCurrentValue(),
                     1000.0 * std::pow (4.0, (double) (steps / 2) / steps), 0.05);
    }
}

// Frequencies reach the recipes within 2.5 Hz .. 0.995 x half the sample rate.
TEST (QRVMultiFilter, FrequenciesAreClampedBeforeTheRecipes)
{
    struct Case { float sampleRate, target; double used; };
    const Case cases[] = {
        { 88200.0f, 30000.0f, 30000.0 },     // below 0.995 x 44100: unchanged
        { 44100.0f, 22050.0f, 21939.75 },    // 0.995 x 22050
        { 44100.0f, 30000.0f, 21939.75 },
        { 48000.0f, 1.0f, 2.5 },
        { 48000.0f, 0.0f, 2.5 },
    };

    for (const auto& c : cases)
    {
        auto filter = makeFilter (c.sampleRate, 0, c.target, 0.70710677f, 1.0f);
        float l = 0.0f, r = 0.0f;
        filter->processSample (l, r);

        EXPECT_FLOAT_EQ (filter->getHighestFrequency(), 0.995f * c.sampleRate / 2.0f);
        expectResponseOf (filter->getLeftCoefficients(), c.sampleRate, 0, c.used, 0.70710677, 1.0, "clamped");
    }
}

// Spread 1 puts a 1000 Hz stereo filter's left channel at 500 Hz and its right at 3000 Hz; spread
// -0.5 at 2000 Hz and 750 Hz; the mono operation ignores spread and both sets stay equal.
TEST (QRVMultiFilter, SpreadSeparatesTheChannelsOfTheStereoOperationOnly)
{
    struct Case { float spread; double leftFrequency, rightFrequency; };
    const Case cases[] = { { 1.0f, 500.0, 3000.0 }, { -0.5f, 2000.0, 750.0 }, { 0.0f, 1000.0, 1000.0 } };

    for (const auto& c : cases)
    {
        auto filter = makeFilter (48000.0f, 4, 1000.0f, 2.0f, 4.0f, c.spread);
        float l = 0.0f, r = 0.0f;
        filter->processSample (l, r);
        EXPECT_EQ (filter->getLastUpdateKind(), Filter::stereoUpdate);
        expectResponseOf (filter->getLeftCoefficients(), 48000.0, 4, c.leftFrequency, 2.0, 4.0, "left");
        expectResponseOf (filter->getRightCoefficients(), 48000.0, 4, c.rightFrequency, 2.0, 4.0, "right");

        // Switching to the mono operation remakes the sets at once, without spread.
        float x = 0.0f;
        filter->processSampleMono (x);
        EXPECT_EQ (filter->getLastUpdateKind(), Filter::monoUpdate);
        expectResponseOf (filter->getLeftCoefficients(), 48000.0, 4, 1000.0, 2.0, 4.0, "mono");
        EXPECT_EQ (filter->getRightCoefficients(), filter->getLeftCoefficients());
    }
}

// Switching between a biquad and a first-order mode restarts the sections; switching among modes
// of the same order keeps their memories.
TEST (QRVMultiFilter, OrderChangeClearsTheSectionsAndSameOrderChangeKeepsThem)
{
    const float impulse[] = { 1.0f, 0.5f, -0.25f, 0.0f };

    auto runThenSwitch = [&] (int firstMode, int secondMode)
    {
        auto filter = makeFilter (44100.0f, firstMode, 800.0f, 2.0f, 3.0f);
        for (float x : impulse)
        {
            float r = x;
            filter->processSample (x, r);
        }
        filter->setMode (secondMode);
        filter->setUpdateNeeded (true);

        std::vector<float> out;
        for (int n = 0; n < 16; ++n)
        {
            float l = 0.0f, r = 0.0f;
            filter->processSample (l, r);
            out.push_back (l);
        }
        return out;
    };

    const auto silence = std::vector<float> (16, 0.0f);
    EXPECT_EQ (runThenSwitch (4, 9), silence) << "peak to first-order low pass starts from rest";
    EXPECT_NE (runThenSwitch (4, 5), silence) << "peak to low shelf rings on";
    EXPECT_EQ (runThenSwitch (10, 0), silence) << "first-order high pass to low pass biquad starts from rest";
}

// A non-finite sample flushes the sections: that sample comes out as 0 and everything after it is
// what a filter at rest gives for the rest of the input.
TEST (QRVMultiFilter, NonFiniteInputIsFlushedAndDoesNotPoisonTheFilter)
{
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        auto filter = makeFilter (48000.0f, 0, 2000.0f, 4.0f, 1.0f);
        auto fresh = makeFilter (48000.0f, 0, 2000.0f, 4.0f, 1.0f);

        for (int n = 0; n < 100; ++n)
        {
            float l = std::sin (0.1f * (float) n), r = l;
            filter->processSample (l, r);
        }

        float l = bad, r = bad;
        filter->processSample (l, r);
        EXPECT_EQ (l, 0.0f);
        EXPECT_EQ (r, 0.0f);

        float x = bad;
        filter->processSampleMono (x);
        EXPECT_EQ (x, 0.0f);

        for (int n = 0; n < 200; ++n)
        {
            float a = std::cos (0.05f * (float) n), b = a;
            float c = a, d = a;
            filter->processSample (a, b);
            fresh->processSample (c, d);
            ASSERT_EQ (a, c) << "sample " << n;
            ASSERT_EQ (b, d) << "sample " << n;
        }
    }
}

// Non-finite targets are refused, so the coefficients stay finite whatever the owner hands over.
TEST (QRVMultiFilter, NonFiniteTargetsKeepTheLastValues)
{
    auto filter = makeFilter (44100.0f, 4, 1000.0f, 1.0f, 2.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    for (size_t i = 0; i < 4; ++i)
    {
        filter->getSmoothedValue (i).setTargetValue (nan);
        filter->getSmoothedValue (i).setTargetValue (inf);
        filter->getSmoothedValue (i).setCurrentAndTargetValue (-inf);
    }
    filter->setUpdateNeeded (true);

    float l = 0.25f, r = 0.25f;
    filter->processSample (l, r);
    EXPECT_TRUE (std::isfinite (l) && std::isfinite (r));
    expectResponseOf (filter->getLeftCoefficients(), 44100.0, 4, 1000.0, 1.0, 2.0, "unchanged");
}

// Before the first preparation a filter has no glide (step count 0): targets are taken at once,
// and its highest frequency is 0.999 x 22050.
TEST (QRVMultiFilter, UnpreparedFilterTakesTargetsAtOnce)
{
    Filter filter;
    EXPECT_FALSE (filter.isPrepared());
    EXPECT_TRUE (filter.isUpdateNeeded());
    EXPECT_EQ (filter.getLastUpdateKind(), Filter::noUpdateYet);
    EXPECT_FLOAT_EQ (filter.getHighestFrequency(), 0.999f * 22050.0f);
    EXPECT_EQ (filter.getSmoothedValue (Filter::frequencyIndex).getCurrentValue(), 1.0f);

    filter.getSmoothedValue (Filter::frequencyIndex).setTargetValue (5000.0f);
    filter.getSmoothedValue (Filter::qIndex).setTargetValue (0.5f);
    filter.setMode (0);

    float x = 0.0f;
    filter.processSampleMono (x);
    EXPECT_FALSE (filter.isUpdateNeeded());
    expectResponseOf (filter.getLeftCoefficients(), 44100.0, 0, 5000.0, 0.5, 1.0, "unprepared");

    // Preparation puts it at rest: 22000 Hz (clamped to 0.995 x half the rate), mode 0.
    filter.prepareToPlay (48000.0f, 256.0f);
    EXPECT_EQ (filter.getMode(), 0);
    EXPECT_EQ (filter.getSmoothedValue (Filter::frequencyIndex).getTargetValue(), 22000.0f);
    EXPECT_EQ (filter.getSmoothedValue (Filter::qIndex).getTargetValue(), 0.70710677f);
    filter.processSampleMono (x);
    expectResponseOf (filter.getLeftCoefficients(), 48000.0, 0, 22000.0, 0.70710677, 1.0, "at rest");
}

} // namespace
} // namespace QRVMultiFilterTest
