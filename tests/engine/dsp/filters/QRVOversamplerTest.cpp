#include "engine/dsp/filters/QRVOversampler.h"

#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace QRVOversamplerTest
{
namespace
{

namespace
{
}

// Automatic mode reaches 88.2 kHz with the fewest factor-2 stages; the factor is the JUCE
// object's own, and there is no JUCE object when no stage is needed.
TEST (QRVOversampler, AutomaticStageCountAndFactor)
{
    struct Case { float sampleRate; int stages; };
    const Case cases[] = { { 44100.0f, 1 }, { 48000.0f, 1 }, { 22050.0f, 2 }, { 11025.0f, 3 },
                           { 8000.0f, 4 }, { 88200.0f, 0 }, { 96000.0f, 0 }, { 192000.0f, 0 } };

    for (const auto& c : cases)
    {
        QRVOversampler oversampler;
        oversampler.setAutomaticTargetRate (88200);
        oversampler.prepareToPlay (c.sampleRate, 256.0f);

        const int factor = 1 << c.stages;
        EXPECT_EQ (oversampler.getStageCount(), c.stages) << c.sampleRate;
        EXPECT_EQ (oversampler.getFactor(), factor) << c.sampleRate;
        EXPECT_EQ (oversampler.getOversampledSampleRate(), (int) c.sampleRate * factor);
        EXPECT_EQ (oversampler.getOversampledBlockSize(), 256 * factor);
        EXPECT_EQ (oversampler.getOversampling() != nullptr, c.stages > 0) << c.sampleRate;

        if (auto* oversampling = oversampler.getOversampling())
        {
            EXPECT_EQ ((int) oversampling->getOversamplingFactor(), factor);
        }
    }
}

// A rate that would need more stages than the JUCE object builds runs without oversampling and
// says so in the log.
TEST (QRVOversampler, RatesBeyondTheStageLimitAreRefusedWithALogLine)
{
    QRVTemporaryDataHome dataHome;
    QRVTestLogCapture log;
    QRVOversampler oversampler;
    oversampler.setAutomaticTargetRate (88200);
    oversampler.prepareToPlay (5000.0f, 128.0f);

    EXPECT_EQ (oversampler.getStageCount(), 0);
    EXPECT_EQ (oversampler.getFactor(), 1);
    EXPECT_EQ (oversampler.getOversampling(), nullptr);
    EXPECT_EQ (oversampler.getOversampledSampleRate(), 5000);
    ASSERT_EQ (log.getLines().size(), 1);
    EXPECT_TRUE (log.getLines()[0].contains ("would need 5 stages")) << log.getLines()[0];

    EXPECT_EQ (QRVOversampler::stagesToReach (1.0, 88200), 8);
    EXPECT_EQ (QRVOversampler::stagesToReach (0.0, 88200), 8);
}

// Switching to automatic mode after preparation prepares again with the stored rate and block.
TEST (QRVOversampler, SettingTheTargetRatePreparesAgain)
{
    QRVOversampler oversampler;
    EXPECT_FALSE (oversampler.isAutomatic());
    oversampler.prepareToPlay (44100.0f, 64.0f);
    EXPECT_EQ (oversampler.getOversampling(), nullptr);

    oversampler.setAutomaticTargetRate (88200);
    ASSERT_NE (oversampler.getOversampling(), nullptr);
    EXPECT_EQ (oversampler.getOversampledSampleRate(), 88200);
    EXPECT_EQ (oversampler.getOversampledBlockSize(), 128);
}

// The filter type is set explicitly (the linear-phase half-band FIR by default) and the object is
// ready for the prepared block: a 1 kHz sine goes up and comes back at full level after the
// reported latency.
TEST (QRVOversampler, UpAndDownRestoresASine)
{
    QRVOversampler oversampler;
    EXPECT_EQ (oversampler.getFilterType(), QRVOversampler::FilterType::filterHalfBandFIREquiripple);
    oversampler.setAutomaticTargetRate (88200);
    oversampler.prepareToPlay (44100.0f, 512.0f);
    auto* oversampling = oversampler.getOversampling();
    ASSERT_NE (oversampling, nullptr);

    juce::AudioBuffer<float> buffer (2, 512);
    double peak = 0.0;

    for (int block = 0; block < 8; ++block)
    {
        for (int n = 0; n < 512; ++n)
        {
            const float x = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (block * 512 + n) / 44100.0);
            buffer.setSample (0, n, x);
            buffer.setSample (1, n, x);
        }

        juce::dsp::AudioBlock<float> audio (buffer);
        auto up = oversampling->processSamplesUp (audio);
        EXPECT_EQ ((int) up.getNumSamples(), oversampler.getOversampledBlockSize());
        oversampling->processSamplesDown (audio);

        if (block >= 4)
            peak = std::max (peak, (double) buffer.getMagnitude (0, 0, 512));
    }

    EXPECT_NEAR (peak, 1.0, 1.0e-3);
    EXPECT_GT (oversampling->getLatencyInSamples(), 0.0f);
}

} // namespace
} // namespace QRVOversamplerTest
