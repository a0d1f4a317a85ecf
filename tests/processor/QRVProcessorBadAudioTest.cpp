/*
 * Two parameterised tests drive complete processor instances block by block. The first builds a
 * fresh pair of equally configured instances for each kind of damage, spoils part of a clean tone,
 * and runs the raw signal through one and a hand-corrected copy through the other. The second
 * drives one instance hard with gain and square waves and checks the peak of its output. Both go
 * through the same path and block-running helpers, and both set oversampling, paths and parameters
 * before prepareToPlay, so the preparation already finds them in place.
 */
#include "processor/TiravoAudioProcessor.h"

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/settings/QRVProcessorSettings.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "engine/dsp/dynamics/QRVSignalGuard.h"
#include "engine/dsp/dynamics/QRVSoftClipLimiter.h"
#include "engine/node/QRVTiravoNode.h"

#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace QRVProcessorBadAudioTest
{
namespace
{

// Bad audio through a whole instance: samples that are not numbers, infinities and the largest
// floats, at rates that need from none to four stages of the effect's oversampling, with and
// without the processor's own. The ground truth is the same instance fed the input as it ought to
// be taken (silence for what is not a number, the ceiling for what lies beyond it): the output
// must be that, sample for sample, and so always finite. And with the limiter on, no output
// sample passes its ceiling, whatever oversampling runs after it.

namespace
{
    constexpr int blockSize = 512;
    constexpr int numBlocks = 10;
    // Four clean blocks (samples 0 to 2047) run first, so the damage meets filters and delay lines
    // that already carry signal; the blocks after it show the recovery.
    constexpr int badBlock = 4;

    using Signal = std::vector<float>;

    struct Setup
    {
        double sampleRate;
        // An exponent, not a factor: 0, 1 and 2 stages give one, two and four times the rate, so
        // 48 kHz with 2 stages runs the graph at 192 kHz.
        int processorStages;
        /** 0: the default state; 1: a left-only path at 50 % dry/wet; 2: a mid-only path. */
        int configuration;
    };

    std::string setupName (const ::testing::TestParamInfo<Setup>& info)
    {
        // Test names may hold only letters, digits and underscores. The cast to int keeps
        // std::to_string from writing a decimal point; { 22050.0, 1, 1 } becomes
        // "rate22050_stages1_config1".
        return "rate" + std::to_string ((int) info.param.sampleRate) + "_stages" + std::to_string (info.param.processorStages)
               + "_config" + std::to_string (info.param.configuration);
    }

    QRVTiravo_DSPPath peakPath (int routing, float gainDb)
    {
        QRVTiravo_DSPPath path;
        path.filterType = 4;
        path.routing = routing;
        path.q = 0.7f;
        // The vertical position runs downwards over a 36 dB span with 0 dB at 0.5: +9 dB gives
        // 0.25 and -9 dB gives 0.75. The mapping fits only the Scale18dB that the callers pass
        // along with the path.
        path.points.add ({ 0.55f, 0.5f - gainDb / 36.0f, 0.0f, 0.0f });
        return path;
    }

    std::unique_ptr<TiravoAudioProcessor> makeInstance (const Setup& setup)
    {
        auto processor = std::make_unique<TiravoAudioProcessor>();
        processor->getProcessorSettings()->mSettingsTree.setProperty (QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY,
                                                                      setup.processorStages, nullptr);
        // The cast is to a reference, so a node of another type throws std::bad_cast here instead
        // of letting the test run on the wrong node.
        auto& node = dynamic_cast<QRVTiravoNode&> (*processor->getAudioGraphManagerInterface()->getNodeProcessor (3));

        if (setup.configuration == 1)
        {
            node.setDSPPaths ({ peakPath (1, 9.0f) }, QRVTiravo::Scale18dB, -1);
            processor->getParameters()[2]->setValueNotifyingHost (0.5f);
        }
        else if (setup.configuration == 2)
        {
            node.setDSPPaths ({ peakPath (4, -9.0f) }, QRVTiravo::Scale18dB, -1);
        }

        processor->prepareToPlay (setup.sampleRate, blockSize);
        return processor;
    }

    /** Runs both channels through in blocks; returns both outputs. */
    std::pair<Signal, Signal> run (juce::AudioProcessor& processor, Signal left, Signal right)
    {
        juce::MidiBuffer midi;
        // Each pass hands over a full block, so the signal length must be a multiple of blockSize
        // and right must be as long as left. The buffer only refers to the vectors' memory:
        // processing overwrites these by-value copies, and the caller's input stays intact.
        for (size_t start = 0; start < left.size(); start += blockSize)
        {
            float* channels[2] { left.data() + start, right.data() + start };
            juce::AudioBuffer<float> buffer (channels, 2, blockSize);
            processor.processBlock (buffer, midi);
        }
        return { left, right };
    }

    Signal tone (double sampleRate, double frequency, float amplitude, float phase = 0.0f)
    {
        Signal signal ((size_t) (blockSize * numBlocks));
        for (size_t n = 0; n < signal.size(); ++n)
            signal[n] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) n / sampleRate + phase);
        return signal;
    }

    /** How the processor ought to take an input sample. */
    float asTaken (float x)
    {
        // This test has to come before the clamp. With NaN the comparison in std::min is false and
        // would yield the ceiling, and an infinity would be clamped to it too; both must become 0.
        // Finite values such as FLT_MAX go on to the clamp and keep their sign.
        if (! std::isfinite (x))
            return 0.0f;
        return std::max (-QRVSignalGuard::inputCeiling, std::min (QRVSignalGuard::inputCeiling, x));
    }

    // Takes the half-open range [from, to), which must not be empty because the sum is divided by
    // its length.
    double rms (const Signal& signal, size_t from, size_t to)
    {
        double sum = 0.0;
        for (size_t n = from; n < to; ++n)
            sum += (double) signal[n] * signal[n];
        return std::sqrt (sum / (double) (to - from));
    }

    struct BadInput
    {
        // Labels failures and also selects the inputs whose level is checked at the end of the
        // test, so a renamed entry must be renamed there as well.
        const char* name;
        /** Writes the bad samples into the bad block of one channel. */
        std::function<void (float* block)> spoil;
    };

    const std::vector<BadInput>& badInputs()
    {
        static const std::vector<BadInput> inputs {
            { "a block of NaN", [] (float* block) { std::fill (block, block + 256, std::numeric_limits<float>::quiet_NaN()); } },
            { "one NaN sample", [] (float* block) { block[100] = std::numeric_limits<float>::quiet_NaN(); } },
            { "infinities", [] (float* block)
                            {
                                // Neighbouring infinities of opposite sign: summed inside a filter
                                // they would turn into NaN, which a lone infinity need not do.
                                block[10] = std::numeric_limits<float>::infinity();
                                block[11] = -std::numeric_limits<float>::infinity();
                                block[300] = std::numeric_limits<float>::infinity();
                            } },
            { "FLT_MAX", [] (float* block) { for (int i = 0; i < blockSize; i += 2) block[i] = (i % 4 == 0 ? FLT_MAX : -FLT_MAX); } },
            { "1e30", [] (float* block) { std::fill (block + 64, block + 128, 1.0e30f); } },
        };
        return inputs;
    }

    class BadAudio : public ::testing::TestWithParam<Setup>
    {
    protected:
        // Constructed before the test body and destroyed after it, so it outlives the processors
        // that the body creates.
        QRVTemporaryDataHome mDataHome;
    };
}

TEST_P (BadAudio, NeverReachesTheOutputAndTheSignalReturnsWithinOneBlock)
{
    const auto setup = GetParam();
    // The frequencies are fixed fractions of the sample rate, so the tones have the same samples
    // per cycle at each rate: about 81 on the left and 32 on the right. At 48 kHz that is 590.4 Hz
    // and 1492.8 Hz.
    const auto cleanLeft = tone (setup.sampleRate, 0.0123 * setup.sampleRate, 0.3f);
    const auto cleanRight = tone (setup.sampleRate, 0.0311 * setup.sampleRate, 0.3f, 1.0f);

    for (const auto& bad : badInputs())
    {
        SCOPED_TRACE (bad.name);
        auto left = cleanLeft, right = cleanRight;
        bad.spoil (left.data() + badBlock * blockSize);
        // The right channel is hit 448 - 256 = 192 samples later than the left, so the channels
        // are not damaged in step. The FLT_MAX pattern, a full block long, therefore runs on into
        // the following block on this side.
        bad.spoil (right.data() + badBlock * blockSize + 7 * (blockSize / 8) - 256);

        auto takenLeft = left, takenRight = right;
        std::transform (takenLeft.begin(), takenLeft.end(), takenLeft.begin(), asTaken);
        std::transform (takenRight.begin(), takenRight.end(), takenRight.begin(), asTaken);

        auto spoilt = makeInstance (setup);
        auto reference = makeInstance (setup);
        const auto [outLeft, outRight] = run (*spoilt, left, right);
        const auto [expectedLeft, expectedRight] = run (*reference, takenLeft, takenRight);

        for (size_t n = 0; n < outLeft.size(); ++n)
        {
            // Checked before the comparison because NaN equals nothing, itself included; this way
            // the failure names the real cause.
            ASSERT_TRUE (std::isfinite (outLeft[n]) && std::isfinite (outRight[n])) << "sample " << n;
            // Exact equality is intended: both instances have the same setup and get the same
            // sequence of blocks, so any difference comes from how the bad samples were taken.
            ASSERT_EQ (outLeft[n], expectedLeft[n]) << "sample " << n;
            ASSERT_EQ (outRight[n], expectedRight[n]) << "sample " << n;
        }

        // One block after the bad one the tone is back (the filters and delay lines are not
        // stuck): its level within a factor of the clean input's, unless the bad input was loud.
        const size_t from = (badBlock + 2) * blockSize, to = outLeft.size();
        if (bad.name == std::string ("a block of NaN") || bad.name == std::string ("one NaN sample"))
        {
            // Matching the reference would not reveal two instances that both fell silent, hence
            // this floor. A tenth of the clean level (about 0.021 for a 0.3 sine) leaves room for
            // what the paths and the dry/wet mix do to the tone.
            EXPECT_GT (rms (outLeft, from, to), 0.1 * rms (cleanLeft, from, to));
            EXPECT_GT (rms (outRight, from, to), 0.1 * rms (cleanRight, from, to));
        }
    }
}

// A selection, not the full product, but each rate meets all three configurations.
INSTANTIATE_TEST_SUITE_P (RatesStagesAndStates, BadAudio,
                          ::testing::ValuesIn (std::vector<Setup> {
                              { 8000.0, 0, 0 }, { 8000.0, 0, 1 }, { 8000.0, 2, 2 },
                              { 22050.0, 0, 0 }, { 22050.0, 1, 1 }, { 22050.0, 2, 2 },
                              { 48000.0, 0, 0 }, { 48000.0, 0, 1 }, { 48000.0, 1, 2 }, { 48000.0, 2, 0 },
                              { 192000.0, 0, 0 }, { 192000.0, 2, 1 }, { 192000.0, 0, 2 } }),
                          setupName);

//==============================================================================
namespace
{
    struct LimiterSetup
    {
        int limitingOption;
        int processorStages;
        float dryWet;
    };

    class LimiterCeiling : public ::testing::TestWithParam<LimiterSetup>
    {
    protected:
        QRVTemporaryDataHome mDataHome;
    };
}

TEST_P (LimiterCeiling, NoOutputSampleExceedsItWithOrWithoutTheProcessorsOversampling)
{
    const auto setup = GetParam();
    constexpr double sampleRate = 44100.0;

    TiravoAudioProcessor processor;
    processor.getProcessorSettings()->mSettingsTree.setProperty (QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY,
                                                                 setup.processorStages, nullptr);
    auto& node = dynamic_cast<QRVTiravoNode&> (*processor.getAudioGraphManagerInterface()->getNodeProcessor (3));
    node.getStateTree().setProperty (QRVTiravoNodeInfo::LimitingOptionPropertyIdentifier, setup.limitingOption, nullptr);
    // Adds a boost of 12 dB around the peak to the +12 dB of input gain set below, so the limiter
    // has plenty to hold back.
    node.setDSPPaths ({ peakPath (3, 12.0f) }, QRVTiravo::Scale18dB, -1);
    processor.getParameters()[0]->setValueNotifyingHost (1.0f);                 // input +12 dB
    processor.getParameters()[2]->setValueNotifyingHost (setup.dryWet);
    processor.prepareToPlay (sampleRate, blockSize);

    // Full-scale squares at a few frequencies: steps that make the down-sampling filters ring.
    Signal left ((size_t) blockSize * 40), right (left.size());
    for (size_t n = 0; n < left.size(); ++n)
    {
        // Half periods of 37 and 211 samples give about 596 Hz and 105 Hz. Neither divides the
        // block size, so the steps keep falling at different places within the blocks.
        left[n] = (n / 37) % 2 == 0 ? 1.0f : -1.0f;
        right[n] = (n / 211) % 2 == 0 ? 0.9f : -0.9f;
    }

    const auto [outLeft, outRight] = run (processor, left, right);
    float peak = 0.0f;
    for (size_t n = 0; n < outLeft.size(); ++n)
        peak = std::max ({ peak, std::abs (outLeft[n]), std::abs (outRight[n]) });

    EXPECT_LE (peak, QRVSoftClipLimiter::outputTrim);
    // Silence would satisfy the ceiling as well, so the peak must also pass half of it.
    EXPECT_GT (peak, 0.5f * QRVSoftClipLimiter::outputTrim) << "the signal got through";
}

// Both limiting options run with 0, 1 and 2 stages fully wet; the last two setups mix the dry
// signal in at one half, where the same ceiling must hold.
INSTANTIATE_TEST_SUITE_P (OptionsStagesAndMixes, LimiterCeiling,
                          ::testing::ValuesIn (std::vector<LimiterSetup> {
                              { 1, 0, 1.0f }, { 1, 1, 1.0f }, { 1, 2, 1.0f }, { 2, 0, 1.0f }, { 2, 1, 1.0f }, { 2, 2, 1.0f },
                              { 1, 1, 0.5f }, { 2, 2, 0.5f } }));

} // namespace
} // namespace QRVProcessorBadAudioTest
