#include "engine/dsp/dynamics/QRVSmoothedValue.h"
#include "engine/dsp/QRVDSPBase.h"

#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLogCapture.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>
#include <vector>

namespace QRVSmoothedValueTest
{
namespace
{

namespace
{
    std::vector<float> take (QRVSmoothedValue& value, int count)
    {
        std::vector<float> values;
        for (int i = 0; i < count; ++i)
            values.push_back (value.getNextValue());
        return values;
    }
}

// Linear: a step added per sample, the target reached exactly at the last step and held after.
// Multiplicative: a factor per sample. Each ramp keeps its own value.
TEST (QRVSmoothedValue, LinearAndMultiplicativeRampsReachTheTargetInTheStepCount)
{
    QRVSmoothedValue value;
    value.reset (4);
    value.setTargetValue (1.0f);
    EXPECT_EQ (take (value, 6), (std::vector<float> { 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f }));

    value.setMultiplicative (true);
    EXPECT_EQ (value.getCurrentValue(), 1.0f) << "the multiplicative ramp starts at 1";
    value.setTargetValue (16.0f);
    const auto multiplied = take (value, 5);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR (multiplied[i], std::pow (2.0, (double) (i + 1)), 1.0e-5) << i;
    EXPECT_EQ (multiplied[4], 16.0f);

    value.setMultiplicative (false);
    EXPECT_EQ (value.getCurrentValue(), 1.0f) << "the linear ramp kept its own value";
}

TEST (QRVSmoothedValue, TargetsCloseToTheCurrentOneDoNotRestartTheGlide)
{
    QRVSmoothedValue value;
    value.reset (10);
    value.setTargetValue (100.0f);
    take (value, 3);
    ASSERT_EQ (value.getCountdown(), 7);

    value.setTargetValue (100.0f);
    value.setTargetValue (std::nextafter (100.0f, 200.0f));  // within the relative epsilon
    EXPECT_EQ (value.getCountdown(), 7);
    EXPECT_EQ (value.getTargetValue(), 100.0f);

    value.setTargetValue (100.1f);
    EXPECT_EQ (value.getCountdown(), 10);
}

// A step made by the caller drives a multiplicative glide as its own would; a linear ramp, and a
// step that is not finite and positive, make their own; a target close to the current one or 0
// behaves as with setTargetValue alone.
TEST (QRVSmoothedValue, AStepMadeOutsideDrivesOnlyAMultiplicativeGlide)
{
    struct Case { bool multiplicative; float step; float expectedStep; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] {
        { true, 2.0f, 2.0f }, { true, 0.0f, 2.0f }, { true, -2.0f, 2.0f }, { true, nan, 2.0f },
        { true, std::numeric_limits<float>::infinity(), 2.0f }, { false, 1.5f, 4.0f },   // linear from 0: 16 / 4
    };

    for (const auto& c : cases)
    {
        QRVSmoothedValue value (c.multiplicative);
        value.reset (4);
        value.setTargetValue (16.0f, c.step);
        EXPECT_NEAR (value.getStep(), c.expectedStep, 1.0e-6) << c.multiplicative << " " << c.step;
        EXPECT_EQ (value.getCountdown(), 4);
        EXPECT_EQ (take (value, 5).back(), 16.0f);

        value.setTargetValue (16.0f, 3.0f);
        EXPECT_FALSE (value.isSmoothing()) << "the same target starts no glide";
        value.setTargetValue (0.0f, 3.0f);
        EXPECT_EQ (value.isSmoothing(), ! c.multiplicative) << "a multiplicative glide to 0 is a jump";
    }
}

TEST (QRVSmoothedValue, WithoutStepsTargetsAreTakenAtOnce)
{
    QRVSmoothedValue value (true);
    value.setTargetValue (440.0f);
    EXPECT_FALSE (value.isSmoothing());
    EXPECT_EQ (value.getNextValue(), 440.0f);
}

// A NaN or infinite target would be carried by every later glide; it is refused instead. A
// multiplicative glide to or from 0 cannot exist, so those changes are taken at once.
TEST (QRVSmoothedValue, NonFiniteTargetsAreRefusedAndZeroNeverBreaksTheMultiplicativeRamp)
{
    for (const bool multiplicative : { false, true })
    {
        QRVSmoothedValue value (multiplicative);
        value.reset (8);
        value.setCurrentAndTargetValue (3.0f);

        for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity() })
        {
            value.setTargetValue (bad);
            value.setCurrentAndTargetValue (bad);
        }

        EXPECT_EQ (value.getTargetValue(), 3.0f);
        EXPECT_EQ (value.getNextValue(), 3.0f);
    }

    QRVSmoothedValue value (true);
    value.reset (8);
    value.setTargetValue (0.0f);
    EXPECT_EQ (value.getNextValue(), 0.0f);
    value.setTargetValue (5.0f);
    EXPECT_EQ (value.getNextValue(), 5.0f);
    value.setTargetValue (10.0f);
    for (float v : take (value, 8))
        EXPECT_TRUE (std::isfinite (v) && v > 5.0f);
}

// Preparing a block with one smoothed value sets the glide length of the rate (255 samples at
// 44.1 kHz, not 256) and stops the chosen ramp at 1.
TEST (QRVDSPBase, PreparationSetsRatesGlideLengthAndRestingValue)
{
    struct Block : QRVDSPBase<1> {};
    Block block;
    EXPECT_FALSE (block.isPrepared());
    EXPECT_EQ (block.getSampleRate(), 44100.0f);
    EXPECT_TRUE (block.isSmoothingEnabled());

    block.getSmoothedValue (0).setTargetValue (-6.0f);
    block.prepareToPlay (44100.0f, 128.0f);

    EXPECT_TRUE (block.isPrepared());
    EXPECT_EQ (block.getHalfSampleRate(), 22050.0f);
    EXPECT_EQ (block.getBlockSize(), 128.0f);
    EXPECT_EQ (block.getSmoothedValue (0).getNumSteps(), 255);
    EXPECT_EQ (block.getSmoothedValue (0).getCurrentValue(), 1.0f);
    EXPECT_EQ (block.getSmoothedValue (0).getTargetValue(), 1.0f);

    const std::pair<float, int> rates[] = { { 48000.0f, 278 }, { 88200.0f, 511 }, { 96000.0f, 557 }, { 22050.0f, 127 } };
    for (const auto& [rate, steps] : rates)
    {
        block.prepareToPlay (rate, 64.0f);
        EXPECT_EQ (block.getSmoothedValue (0).getNumSteps(), steps) << rate;
    }
}

// A rate that is not a positive number is refused with a log line; the block keeps the last usable
// one.
TEST (QRVDSPBase, UnusableSampleRatesKeepThePreviousRate)
{
    QRVTemporaryDataHome dataHome;
    QRVTestLogCapture log;

    QRVDSPBase<0> block;
    block.prepareToPlay (48000.0f, 64.0f);

    for (const float bad : { 0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        block.prepareToPlay (bad, std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ (block.getSampleRate(), 48000.0f);
        EXPECT_EQ (block.getHalfSampleRate(), 24000.0f);
        EXPECT_EQ (block.getBlockSize(), 0.0f);
    }

    ASSERT_EQ (log.getLines().size(), 4);
    EXPECT_TRUE (log.getLines()[0].contains ("Refused sample rate 0 Hz; keeping 48000 Hz")) << log.getLines()[0];
}

} // namespace
} // namespace QRVSmoothedValueTest
