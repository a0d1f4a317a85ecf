/*
 * Pins the answers the processor gives its host without playing audio: which bus layouts it takes,
 * its program, name and tail, and how parameter identifiers are formed. Each test builds a data
 * home and then a processor on the stack, so nothing is shared between tests. The layout test
 * describes its buses as lists of channel sets, which a helper turns into the object the processor
 * is asked about.
 */
#include "processor/TiravoAudioProcessor.h"

#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

namespace QRVProcessorOverridesTest
{
namespace
{

// The fixed answers the processor gives its host.

namespace
{
    // Each set becomes one bus, in list order, so the first one is the main bus; an empty list
    // gives a layout without buses on that side.
    juce::AudioProcessor::BusesLayout layoutOf (std::initializer_list<juce::AudioChannelSet> inputs,
                                                std::initializer_list<juce::AudioChannelSet> outputs)
    {
        juce::AudioProcessor::BusesLayout layout;
        for (const auto& set : inputs)
            layout.inputBuses.add (set);
        for (const auto& set : outputs)
            layout.outputBuses.add (set);
        return layout;
    }
}

TEST (QRVProcessorOverrides, AcceptsMonoOrStereoInToStereoOutWhateverElseTheLayoutHolds)
{
    // Declared before the processor, so it is there when the processor is built and goes after it.
    const QRVTemporaryDataHome dataHome;
    const TiravoAudioProcessor processor;
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();

    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutOf ({ mono }, { stereo })));
    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutOf ({ stereo }, { stereo })));
    // The extra five-channel input bus does not count: the main input and the output decide.
    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutOf ({ stereo, juce::AudioChannelSet::discreteChannels (5) }, { stereo })));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutOf ({ stereo }, { mono })));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutOf ({ juce::AudioChannelSet::createLCR() }, { stereo })));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutOf ({}, { stereo })));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutOf ({ stereo }, {})));
}

TEST (QRVProcessorOverrides, AnswersWithOneUnnamedProgramAndTheProductsName)
{
    const QRVTemporaryDataHome dataHome;
    TiravoAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Tiravo");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "None");
    EXPECT_EQ (processor.getProgramName (5), "None");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi() || processor.producesMidi() || processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getVST3ClientExtensions(), static_cast<juce::VST3ClientExtensions*> (&processor));
}

TEST (QRVProcessorOverrides, ParameterIdentifiersAreReversedAndCutForAaxOnly)
{
    const QRVTemporaryDataHome dataHome;
    TiravoAudioProcessor processor;

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    EXPECT_EQ (processor.getParameterID (3), "QRVTiravoNode_Main_Morph");
    // An index without a parameter comes back as its own digits, negative ones included.
    EXPECT_EQ (processor.getParameterID (8), "8");
    EXPECT_EQ (processor.getParameterID (-2), "-2");
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    EXPECT_EQ (QRVProcessorOverrides::toAaxParameterID ("QRVTiravoNode_Main_Morph"), "hproM_niaM_edoNovariTVRQ");
    EXPECT_EQ (QRVProcessorOverrides::toAaxParameterID ("QRVTiravoNode_Main_InputGain"), "niaGtupnI_niaM_edoNovariTVRQ");
    // The identifier has 32 characters, one more than the 31 that are kept.
    EXPECT_EQ (QRVProcessorOverrides::toAaxParameterID ("QRVTiravoNode_Main_OutputGainXYZ").length(), 31);
}

} // namespace
} // namespace QRVProcessorOverridesTest
