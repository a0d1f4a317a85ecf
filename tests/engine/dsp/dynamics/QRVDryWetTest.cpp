#include "engine/dsp/dynamics/QRVDryWet.h"

#include <gtest/gtest.h>

namespace QRVDryWetTest
{
namespace
{

namespace
{
    juce::AudioBuffer<float> filled (int samples, float left, float right)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, samples);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, samples);
        return buffer;
    }
}

TEST (QRVDryWet, MixLaws)
{
    const float dry = 0.8f, wet = -0.4f;
    struct Case { float amount; int law; float expected; };
    const Case cases[] = {
        { 0.5f, QRVDryWet::linearLaw, 0.5f * dry + 0.5f * wet },
        { 0.5f, QRVDryWet::quadraticLaw, 0.75f * dry + 0.75f * wet },
        { 0.25f, QRVDryWet::linearLaw, 0.75f * dry + 0.25f * wet },
        { 0.25f, QRVDryWet::quadraticLaw, (1.0f - 0.0625f) * dry + 1.75f * 0.25f * wet },
        { 0.0f, QRVDryWet::quadraticLaw, dry },
        { -3.0f, QRVDryWet::linearLaw, dry },
        { 1.0f, QRVDryWet::linearLaw, wet },
        { 7.0f, QRVDryWet::quadraticLaw, wet },
        { 0.5f, 9, wet },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (QRVDryWet::mixSample (dry, wet, c.amount, c.law), c.expected)
            << "amount " << c.amount << ", law " << c.law;
}

// The wet amount stands at 1 after preparation and glides per sample to a new target; each sample
// is mixed with that sample's amount.
TEST (QRVDryWet, WetAmountGlidesPerSample)
{
    QRVDryWet dryWet;
    dryWet.prepareToPlay (44100.0f, 300.0f);
    EXPECT_EQ (dryWet.getDryBuffer().getNumChannels(), 2);
    EXPECT_EQ (dryWet.getDryBuffer().getNumSamples(), 300);

    dryWet.storeDry (filled (300, 1.0f, -1.0f));
    dryWet.setTargetWetAmount (0.0f);

    auto wet = filled (300, 0.0f, 0.0f);
    dryWet.mix (wet);

    for (int n = 0; n < 300; ++n)
    {
        const double amount = n < 254 ? 1.0 - (n + 1) / 255.0 : 0.0;
        ASSERT_NEAR (wet.getSample (0, n), 1.0 - amount, 2.0e-6) << "sample " << n;
        ASSERT_NEAR (wet.getSample (1, n), -(1.0 - amount), 2.0e-6) << "sample " << n;
    }

    EXPECT_EQ (dryWet.getLastWetAmount(), 0.0f);
}

// The mix reads the dry signal only while the amount glides or rests where the dry part counts:
// fully wet at rest it passes the wet signal whatever was stored, so its owner may skip the copy.
TEST (QRVDryWet, ReadsTheDrySignalOnlyWhenItCounts)
{
    QRVDryWet dryWet;
    dryWet.prepareToPlay (44100.0f, 64.0f);
    EXPECT_FALSE (dryWet.readsDry()) << "fully wet at rest";

    auto wet = filled (64, 0.5f, -0.5f);
    dryWet.mix (wet);
    EXPECT_EQ (wet.getSample (0, 63), 0.5f);

    dryWet.setTargetWetAmount (0.5f);
    EXPECT_TRUE (dryWet.readsDry()) << "gliding";
    dryWet.storeDry (filled (64, 1.0f, 1.0f));
    for (int block = 0; block < 5; ++block)
    {
        wet = filled (64, 0.0f, 0.0f);
        dryWet.mix (wet);
    }
    EXPECT_TRUE (dryWet.readsDry()) << "at rest half wet";
    EXPECT_FLOAT_EQ (wet.getSample (0, 63), 0.5f);

    dryWet.setMixLaw (9);
    EXPECT_FALSE (dryWet.readsDry()) << "a law that passes the wet signal";
    dryWet.setTargetWetAmount (0.0f);
    for (int block = 0; block < 5; ++block)
        dryWet.mix (wet);
    EXPECT_TRUE (dryWet.readsDry()) << "fully dry";
}

// A block longer than the prepared size keeps the dry copy it has room for; the samples beyond
// keep the wet signal instead of reading past the dry buffer.
TEST (QRVDryWet, BlocksLongerThanPreparedKeepTheirWetTail)
{
    QRVDryWet dryWet;
    dryWet.prepareToPlay (48000.0f, 16.0f);
    dryWet.setSmoothingEnabled (false);
    dryWet.setTargetWetAmount (0.0f);

    dryWet.storeDry (filled (40, 0.5f, 0.5f));
    auto wet = filled (40, 2.0f, 2.0f);
    dryWet.mix (wet);

    for (int n = 0; n < 40; ++n)
        ASSERT_EQ (wet.getSample (0, n), n < 16 ? 0.5f : 2.0f) << "sample " << n;
}

} // namespace
} // namespace QRVDryWetTest
