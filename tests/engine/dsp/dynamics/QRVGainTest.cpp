#include "engine/dsp/dynamics/QRVGain.h"

#include <gtest/gtest.h>

#include <cmath>

namespace QRVGainTest
{
namespace
{

namespace
{
    juce::AudioBuffer<float> ones (int channels, int samples)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, samples);
        return buffer;
    }
}

// 10^(dB/20), faded linearly to 0 between -48 dB and -60 dB and never below 0.
TEST (QRVGain, FactorFadesToSilenceBetweenFadeStartAndFloor)
{
    const QRVGain gain;
    const std::pair<float, double> cases[] = {
        { 12.0f, std::pow (10.0, 12.0 / 20.0) },
        { 0.0f, 1.0 },
        { -48.0f, std::pow (10.0, -48.0 / 20.0) },
        { -54.0f, std::pow (10.0, -54.0 / 20.0) * 0.5 },
        { -57.0f, std::pow (10.0, -57.0 / 20.0) * 0.25 },
        { -60.0f, 0.0 },
        { -75.0f, 0.0 },
    };

    for (const auto& [decibels, expected] : cases)
        EXPECT_NEAR (gain.decibelsToFactor (decibels), expected, 1.0e-6 * std::max (expected, 1.0e-3)) << decibels;
}

// A new target glides linearly in dB over 255 samples at 44.1 kHz; the factor follows per sample
// and the ramp ends with the factor of the target.
TEST (QRVGain, GlideFollowsTheDecibelRampPerSample)
{
    QRVGain gain;
    gain.prepareToPlay (44100.0f, 512.0f);
    gain.setTargetDecibels (-12.0f);
    EXPECT_TRUE (gain.isRamping());

    auto buffer = ones (2, 300);
    gain.processBlock (buffer);

    for (int n = 0; n < 300; ++n)
    {
        const double decibels = n < 254 ? -12.0 * (n + 1) / 255.0 : -12.0;
        const double expected = std::pow (10.0, decibels / 20.0);
        ASSERT_NEAR (buffer.getSample (0, n), expected, 2.0e-6) << "sample " << n;
        ASSERT_EQ (buffer.getSample (1, n), buffer.getSample (0, n)) << "sample " << n;
    }

    EXPECT_FALSE (gain.isRamping());
    EXPECT_FLOAT_EQ (gain.getFactor(), std::pow (10.0f, -12.0f / 20.0f));
}

// After preparation the gain stands at its target: no glide in from +1 dB, and a +1 dB target
// (the base's resting value) still takes effect.
TEST (QRVGain, PreparationResumesAtTheTarget)
{
    {
        QRVGain gain;
        gain.prepareToPlay (44100.0f, 64.0f);
        gain.setTargetDecibels (0.0f);
        auto buffer = ones (2, 64);
        gain.processBlock (buffer);
        for (int n = 0; n < 64; ++n)
            ASSERT_EQ (buffer.getSample (0, n), 1.0f) << "no glide from +1 dB, sample " << n;
    }

    {
        QRVGain gain;
        gain.prepareToPlay (44100.0f, 512.0f);
        gain.setTargetDecibels (1.0f);
        auto buffer = ones (2, 512);
        gain.processBlock (buffer);
        EXPECT_FLOAT_EQ (buffer.getSample (0, 511), std::pow (10.0f, 1.0f / 20.0f)) << "+1 dB applies";

        // Prepared again at another rate, it continues at +1 dB from the first sample.
        gain.prepareToPlay (48000.0f, 64.0f);
        gain.setTargetDecibels (1.0f);
        auto again = ones (2, 64);
        gain.processBlock (again);
        for (int n = 0; n < 64; ++n)
            ASSERT_FLOAT_EQ (again.getSample (1, n), std::pow (10.0f, 1.0f / 20.0f)) << "sample " << n;
    }
}

// With smoothing off a new target applies from the next sample; a mono buffer takes channel 0 only.
TEST (QRVGain, JumpsApplyAtOnceAndMonoBuffersWork)
{
    QRVGain gain;
    gain.prepareToPlay (44100.0f, 32.0f);
    gain.setSmoothingEnabled (false);
    gain.setTargetDecibels (-6.0f);
    EXPECT_FALSE (gain.isRamping());

    auto mono = ones (1, 32);
    gain.processBlock (mono);
    for (int n = 0; n < 32; ++n)
        ASSERT_FLOAT_EQ (mono.getSample (0, n), std::pow (10.0f, -6.0f / 20.0f));
}

} // namespace
} // namespace QRVGainTest
