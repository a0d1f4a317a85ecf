#include "processor/TiravoAudioProcessor.h"

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/settings/QRVProcessorSettings.h"
#include "definitions/QRVParameters.h"
#include "engine/dsp/filters/QRVTiravo.h"
#include "engine/node/QRVTiravoNode.h"

#include "support/QRVAllocationCounter.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTimelinePlayHead.h"
#include "support/QRVPeakResponse.h"
#include "support/QRVToneFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace QRVProcessorHostConditionsTest
{
namespace
{

// The whole instance under conditions a host may legally choose: rates from 8 kHz to 768 kHz,
// a second preparation without a release, blocks of one, two, zero or more samples than announced,
// sizes changing on every call, mono in with stereo out, more buffer channels than bus channels,
// offline rendering and bypass switched between blocks, parameters moved to their ends on every
// block, and blocks longer than announced while the host's timeline plays. Ground truth: the same instance played plainly (prepared once, blocks of the
// announced size), which a neutral state makes the input delayed by the latency; and the peak
// filter's analog prototype for the level of a sine through a drawn path.

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;

    using Signal = std::vector<float>;

    Signal sine (double sampleRate, double frequency, int numSamples)
    {
        Signal signal ((size_t) numSamples);
        for (int n = 0; n < numSamples; ++n)
            signal[(size_t) n] = 0.25f * (float) std::sin (2.0 * pi * frequency * n / sampleRate);
        return signal;
    }

    /** Amplitude of the sine of that frequency in the signal from `from` on, by a least-squares fit. */
    double amplitudeOf (const Signal& signal, double frequency, double sampleRate, size_t from)
    {
        return qrvToneAmplitude (signal, from, frequency / sampleRate);
    }

    /** A stereo peak at the frequency on the graph's axis (log (1 + 999 t) / log 1000 of its
        linear place t between the lowest and highest frequency), with the gain under the 18 dB scale. */
    QRVTiravo_DSPPath peakPath (double frequency, float gainDb)
    {
        QRVTiravo_DSPPath path;
        path.filterType = 4;
        path.q = 0.70710677f;
        const double lowest = QRVTiravo::lowestFrequency, highest = QRVTiravo::highestFrequency;
        const auto x = (float) (std::log (1.0 + (frequency - lowest) * 999.0 / (highest - lowest)) / std::log (1000.0));
        path.points.add ({ x, 0.5f - gainDb / 36.0f, 0.0f, 0.0f });
        return path;
    }

    /** The two outputs of a run, and the allocations its blocks made. */
    struct Played
    {
        Signal left, right;
        long allocations = 0;
    };

    /** Runs the left and right inputs through in blocks that cycle through the sizes, in a buffer
        with extra channels beyond the two when asked; calls `beforeBlock` before each block (with
        its number and first sample) and runs processBlockBypassed where `bypassed` says so. */
    Played play (juce::AudioProcessor& processor, const Signal& leftIn, const Signal& rightIn,
                 const std::vector<int>& blockSizes, int extraChannels = 0,
                 const std::function<void (juce::AudioProcessor&, int block, size_t start)>& beforeBlock = {},
                 const std::function<bool (int)>& bypassed = {})
    {
        Played run { leftIn, rightIn, 0 };
        std::vector<Signal> extra ((size_t) extraChannels, Signal (leftIn.size(), 0.125f));

        juce::MidiBuffer midi;
        size_t start = 0;
        for (int block = 0; start < leftIn.size(); ++block)
        {
            const auto length = std::min ((size_t) blockSizes[(size_t) block % blockSizes.size()], leftIn.size() - start);
            std::vector<float*> channels { run.left.data() + start, run.right.data() + start };
            for (auto& channel : extra)
                channels.push_back (channel.data() + start);
            juce::AudioBuffer<float> buffer (channels.data(), (int) channels.size(), (int) length);

            if (beforeBlock)
                beforeBlock (processor, block, start);

            const QRVAllocationCounter::Scope counting;
            if (bypassed && bypassed (block))
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
            run.allocations += counting.getCount();
            start += length;
        }
        return run;
    }

    double worstDifference (const Signal& a, const Signal& b, size_t from = 0)
    {
        double worst = 0.0;
        for (size_t n = from; n < a.size(); ++n)
            worst = std::max (worst, std::isfinite (a[n]) ? std::abs ((double) a[n] - (double) b[n]) : 1.0e30);
        return worst;
    }

    QRVTiravoNode& effectNode (TiravoAudioProcessor& processor)
    {
        return dynamic_cast<QRVTiravoNode&> (*processor.getAudioGraphManagerInterface()->getNodeProcessor (3));
    }

    struct Condition
    {
        const char* name;
        double sampleRate;
        int maximumBlockSize;
        std::vector<int> blockSizes;
        /** Rates the instance is prepared at before its last preparation, with no release between. */
        std::vector<double> earlierRates;
        /** The processor's own oversampling stages, around the graph. */
        int processorStages = 0;
    };

    /** An instance in its default state, with that many stages of the processor's own oversampling. */
    std::unique_ptr<TiravoAudioProcessor> makeInstance (int processorStages)
    {
        auto processor = std::make_unique<TiravoAudioProcessor>();
        processor->getProcessorSettings()->mSettingsTree.setProperty (QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY,
                                                                      processorStages, nullptr);
        return processor;
    }

    std::string conditionName (const ::testing::TestParamInfo<Condition>& info)
    {
        return info.param.name + std::string ("_") + std::to_string ((int) info.param.sampleRate)
               + "_stages" + std::to_string (info.param.processorStages);
    }

    const std::vector<int> oddSizes { 1, 2, 3, 0, 7, 511, 1, 333, 0, 64, 1023, 5 };


    class HostConditions : public ::testing::TestWithParam<Condition>
    {
    protected:
        QRVTemporaryDataHome mDataHome;
    };

    class HostConditionsFrame : public ::testing::Test
    {
    protected:
        QRVTemporaryDataHome mDataHome;
    };
}

//==============================================================================
TEST_P (HostConditions, ANeutralInstanceSoundsAsWhenPlayedPlainlyAndAllocatesNothing)
{
    ASSERT_TRUE (QRVAllocationCounter::isCountingAvailable());
    const auto condition = GetParam();
    const int numSamples = 24000;
    const auto left = qrvTwoSines (numSamples);
    const auto right = qrvTwoSines (numSamples, 1.0);

    auto reference = makeInstance (condition.processorStages);
    reference->prepareToPlay (condition.sampleRate, condition.maximumBlockSize);
    const auto expected = play (*reference, left, right, { condition.maximumBlockSize });

    auto processor = makeInstance (condition.processorStages);
    for (const double rate : condition.earlierRates)
        processor->prepareToPlay (rate, condition.maximumBlockSize / 2 + 1);
    processor->prepareToPlay (condition.sampleRate, condition.maximumBlockSize);
    const auto result = play (*processor, left, right, condition.blockSizes);

    EXPECT_EQ (processor->getLatencySamples(), reference->getLatencySamples());
    EXPECT_LT (worstDifference (result.left, expected.left), 1.0e-5);
    EXPECT_LT (worstDifference (result.right, expected.right), 1.0e-5);
    EXPECT_EQ (result.allocations, 0);

    // And played plainly, a neutral instance gives the input delayed by its latency: the two sines
    // keep their levels.
    const size_t settled = (size_t) numSamples / 2;
    for (const double fraction : { 0.0091, 0.0613 })
        EXPECT_NEAR (amplitudeOf (expected.left, fraction * condition.sampleRate, condition.sampleRate, settled), 0.25, 0.0075)
            << fraction;
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, HostConditions,
                          ::testing::ValuesIn (std::vector<Condition> {
                              { "odd", 8000.0, 1024, oddSizes, {} },
                              { "odd", 11025.0, 1024, oddSizes, {} },
                              { "odd", 22050.0, 1024, oddSizes, {} },
                              { "odd", 44100.0, 1024, oddSizes, {} },
                              { "odd", 96000.0, 1024, oddSizes, {} },
                              { "odd", 384000.0, 1024, oddSizes, {} },
                              { "odd", 768000.0, 1024, oddSizes, {} },
                              { "ones", 8000.0, 1, { 1 }, {} },
                              { "ones", 768000.0, 1, { 1 }, {} },
                              { "larger", 8000.0, 64, { 1000, 64, 3, 257 }, {} },
                              { "larger", 48000.0, 64, { 1000, 64, 3, 257 }, {} },
                              { "larger", 768000.0, 64, { 4097, 64, 3, 257 }, {} },
                              { "reprepared", 8000.0, 512, oddSizes, { 768000.0, 48000.0 } },
                              { "reprepared", 48000.0, 512, oddSizes, { 48000.0 } },
                              { "reprepared", 768000.0, 512, oddSizes, { 8000.0 } },
                              { "reprepared", 44100.0, 512, oddSizes, { 192000.0, 22050.0 } },
                              { "odd", 8000.0, 1024, oddSizes, {}, 2 },
                              { "odd", 44100.0, 1024, oddSizes, {}, 1 },
                              { "odd", 768000.0, 1024, oddSizes, {}, 2 },
                              { "ones", 8000.0, 1, { 1 }, {}, 2 },
                              { "larger", 8000.0, 64, { 1000, 64, 3, 257 }, {}, 2 },
                              { "larger", 768000.0, 64, { 4097, 64, 3, 257 }, {}, 1 },
                              { "reprepared", 22050.0, 512, oddSizes, { 768000.0 }, 2 },
                              { "huge", 8000.0, 65536, { 20000, 3, 4000 }, {}, 2 },
                              { "huge", 768000.0, 65536, { 20000, 3, 4000 }, {} } }),
                          conditionName);

//==============================================================================
TEST_F (HostConditionsFrame, MonoInStereoOutAndSurplusBufferChannelsSoundAsTheBusesSay)
{
    constexpr double rate = 48000.0;
    const int numSamples = 16000;
    const auto signal = qrvTwoSines (numSamples);

    // The stereo reference with the mono signal on both channels.
    TiravoAudioProcessor reference;
    reference.prepareToPlay (rate, 512);
    const auto expected = play (reference, signal, signal, { 512 });

    TiravoAudioProcessor mono;
    auto layout = mono.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (mono.setBusesLayout (layout));
    mono.prepareToPlay (rate, 512);
    // The host's buffer holds the output's two channels; the second comes in with leftovers.
    const auto monoRun = play (mono, signal, qrvTwoSines (numSamples, 2.0), oddSizes);
    EXPECT_LT (worstDifference (monoRun.left, expected.left), 1.0e-5);
    EXPECT_LT (worstDifference (monoRun.right, expected.right), 1.0e-5);

    // Stereo buses in a buffer of four channels: the first two are the buses'.
    TiravoAudioProcessor wide;
    wide.prepareToPlay (rate, 512);
    const auto wideRun = play (wide, signal, signal, oddSizes, 2);
    EXPECT_LT (worstDifference (wideRun.left, expected.left), 1.0e-5);
    EXPECT_LT (worstDifference (wideRun.right, expected.right), 1.0e-5);
    EXPECT_EQ (wideRun.allocations + monoRun.allocations, 0);
}

TEST_F (HostConditionsFrame, OfflineSwitchedOnAndOffBetweenBlocksChangesNothingOfTheSound)
{
    for (const double rate : { 8000.0, 48000.0, 768000.0 })
    {
        SCOPED_TRACE (rate);
        const int numSamples = 24000;
        const auto left = qrvTwoSines (numSamples), right = qrvTwoSines (numSamples, 1.0);

        TiravoAudioProcessor reference;
        reference.prepareToPlay (rate, 512);
        const auto expected = play (reference, left, right, { 512 });

        TiravoAudioProcessor processor;
        processor.prepareToPlay (rate, 512);
        const auto result = play (processor, left, right, { 512, 100, 1, 411 }, 0,
                                  [] (juce::AudioProcessor& p, int block, size_t) { p.setNonRealtime ((block / 3) % 2 == 1); });
        EXPECT_LT (worstDifference (result.left, expected.left), 1.0e-5);
        EXPECT_LT (worstDifference (result.right, expected.right), 1.0e-5);
        EXPECT_EQ (result.allocations, 0);
    }
}

TEST_F (HostConditionsFrame, ALongBypassGivesTheDelayedInputAndTheEffectComesBackAsItWas)
{
    for (const double rate : { 8000.0, 48000.0, 768000.0 })
    {
        SCOPED_TRACE (rate);
        const int numSamples = 48000;
        const int bypassFrom = 10, bypassTo = 60; // blocks of 256
        const auto left = qrvTwoSines (numSamples), right = qrvTwoSines (numSamples, 1.0);

        TiravoAudioProcessor processor;
        processor.prepareToPlay (rate, 256);
        const auto result = play (processor, left, right, { 256 }, 0, {},
                                  [=] (int block) { return block >= bypassFrom && block < bypassTo; });
        const int latency = processor.getLatencySamples();

        // Bypassed, after the delay line filled: the input delayed by the latency, exactly.
        for (int n = (bypassFrom + 1) * 256 + latency; n < bypassTo * 256; ++n)
        {
            ASSERT_EQ (result.left[(size_t) n], left[(size_t) (n - latency)]) << n;
            ASSERT_EQ (result.right[(size_t) n], right[(size_t) (n - latency)]) << n;
        }

        // Back from bypass, once the fade and filters settled: the plain sound again.
        TiravoAudioProcessor reference;
        reference.prepareToPlay (rate, 256);
        const auto expected = play (reference, left, right, { 256 });
        const size_t settled = (size_t) (bypassTo * 256 + 8192);
        EXPECT_LT (worstDifference (result.left, expected.left, settled), 1.0e-4);
        EXPECT_LT (worstDifference (result.right, expected.right, settled), 1.0e-4);
        EXPECT_EQ (result.allocations, 0);
    }
}

TEST_F (HostConditionsFrame, ParametersAtTheirEndsOnEveryBlockStayFiniteAndThePathSoundsAsItsPrototypeAfterwards)
{
    for (const double rate : { 8000.0, 22050.0, 48000.0, 192000.0, 768000.0 })
    {
        SCOPED_TRACE (rate);
        // A peak at the top of the graph lies above half of the lower rates; one at 1 kHz below.
        for (const double peakFrequency : { 21000.0, 1000.0 })
        {
            SCOPED_TRACE (peakFrequency);
            constexpr float gainDb = 9.0f;
            TiravoAudioProcessor processor;
            effectNode (processor).setDSPPaths ({ peakPath (peakFrequency, gainDb) }, QRVTiravo::Scale18dB, -1);
            processor.prepareToPlay (rate, 256);

            const int churn = 20000;
            const auto left = qrvTwoSines (churn), right = qrvTwoSines (churn, 1.0);
            const auto wild = play (processor, left, right, { 256, 1, 77, 3, 256 }, 0,
                                    [] (juce::AudioProcessor& p, int block, size_t)
                                    {
                                        for (int index = 0; index < QRVParameters::NUM_PARAMETERS; ++index)
                                            p.getParameters()[index]->setValueNotifyingHost ((float) ((block + index) % 2));
                                    });
            for (size_t n = 0; n < wild.left.size(); ++n)
                ASSERT_TRUE (std::isfinite (wild.left[n]) && std::isfinite (wild.right[n])) << n;
            EXPECT_EQ (wild.allocations, 0);

            // Back at their defaults, the drawn peak sounds as its prototype once the ramps settled.
            for (auto* parameter : processor.getParameters())
                parameter->setValueNotifyingHost (parameter->getDefaultValue());

            for (const double fraction : { 0.01, 0.1, 0.3 })
            {
                const double frequency = fraction * rate;
                const auto input = sine (rate, frequency, 32768);
                const auto after = play (processor, input, input, { 256 });
                const double gain = 20.0 * std::log10 (amplitudeOf (after.left, frequency, rate, 16384) / 0.25);
                EXPECT_NEAR (gain, qrvPeakResponseDb (frequency, peakFrequency, qrvAdaptedQ (gainDb, 0.70710677), gainDb, rate), 0.2)
                    << frequency << " Hz";
            }
        }
    }
}

TEST_F (HostConditionsFrame, BlocksLongerThanAnnouncedWhileTheTransportPlaysSoundAsPlainBlocks)
{
    for (const double rate : { 8000.0, 48000.0, 192000.0, 768000.0 })
    {
        SCOPED_TRACE (rate);
        const int numSamples = 65536;
        const auto left = qrvTwoSines (numSamples), right = qrvTwoSines (numSamples, 1.0);

        // The timeline plays on with the blocks, and the Scale parameter moves where both runs
        // start a block (every 4096 samples): the peak's gain glides from there.
        QRVTimelinePlayHead timeline;
        const auto host = [&timeline] (juce::AudioProcessor& p, int, size_t start)
        {
            timeline.moveTo ((juce::int64) start);
            if (start % 4096 == 0)
                p.getParameters()[QRVParameters::SCALE_INDEX]->setValueNotifyingHost ((start / 4096) % 2 == 0 ? 1.0f : 0.2f);
        };

        Played runs[2];
        const std::vector<int> blockSizes[2] { { 512 }, { 1000, 24, 1537, 511, 1024 } };
        for (int i = 0; i < 2; ++i)
        {
            TiravoAudioProcessor processor;
            effectNode (processor).setDSPPaths ({ peakPath (1000.0, 9.0f) }, QRVTiravo::Scale18dB, -1);
            processor.setPlayHead (&timeline);
            processor.prepareToPlay (rate, 512);
            runs[i] = play (processor, left, right, blockSizes[i], 0, host);
        }

        EXPECT_LT (worstDifference (runs[1].left, runs[0].left, 4096), 1.0e-4);
        EXPECT_LT (worstDifference (runs[1].right, runs[0].right, 4096), 1.0e-4);
        EXPECT_EQ (runs[1].allocations, 0);
    }
}
}
}
