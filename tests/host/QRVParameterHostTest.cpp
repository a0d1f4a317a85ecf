/*
 * Checks, through JUCE's own plug-in hosting, that the built VST3 and LV2 show a host the same
 * eight parameters and keep their values. The table of expected values and the parameter lookup
 * share one host index, so index 3 means the same parameter in both. Values go in through the
 * hosted parameters, reach the plug-in with a processed block, and are read back from the saved
 * state instead of from the host's parameter objects. That way a value the host merely remembers
 * cannot pass for one that arrived.
 */
#include "host/QRVHostedPlugin.h"

#include "definitions/QRVParameters.h"
#include "definitions/QRVSpecialCharacters.h"

#include <gtest/gtest.h>

namespace QRVParameterHostTest
{
namespace
{

namespace
{
    // One row per host parameter; a row's position in the table is its host index. The two texts
    // are compared through VST3 only.
    struct Expected
    {
        const char* name;
        // Normalised to 0..1 over the parameter's range: Input runs linearly from -60 to 12 dB, so
        // its default of 0 dB is 60 / 72; Scale's 100% in -200..200% is 300 / 400 = 0.75.
        float defaultValue;
        juce::String lowestText;
        juce::String highestText;
    };

    // Stands above the table because objects at namespace scope in one file are initialised from
    // top to bottom, and the table's rows are built from it.
    const juce::String minusInfinity = "-" + QRVSpecialCharacters::InfinitySymbol;

    // In host index order: names, normalised defaults and the texts of both ends of each range.
    const Expected expected[] {
        { "Input", 60.0f / 72.0f, minusInfinity + " dB", "12.0 dB" },
        { "Output", 60.0f / 72.0f, minusInfinity + " dB", "12.0 dB" },
        { "Dry Wet", 1.0f, "0%", "100%" },
        { "Morph", 0.0f, "0%", "100%" },
        { "Shift", 0.5f, "-50%", "50%" },
        { "Pinch", 0.5f, "-100%", "100%" },
        { "Spread", 0.5f, "-100%", "100%" },
        { "Scale", 0.75f, "-200%", "200%" },
    };

    /** The hosted parameter whose identifier names host parameter `index`. A VST3 host knows
        it by a number made from the identifier; an LV2 host by a URI that ends in it. */
    juce::HostedAudioProcessorParameter* _findParameter (juce::AudioPluginInstance& plugin, int index)
    {
        const auto& id = QRVParameters::StringID[index];

        for (auto* parameter : plugin.getParameters())
        {
            // A parameter of another type gives an empty identifier, which matches neither form
            // below, so a null pointer is never returned as a match.
            auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
            const auto hostID = hosted != nullptr ? hosted->getParameterID() : juce::String();
            // The mask clears the hash's top bit, so the number compared is never negative. The
            // colon makes the whole last part of the URI match: an identifier that is only the
            // tail of a longer one is not taken for it.
            if (hostID == juce::String ((int) ((juce::uint32) id.hashCode() & 0x7fffffffu)) || hostID.endsWith (":" + id))
                return hosted;
        }

        // Records the failure without leaving the function, so a caller that merely skips a null
        // parameter still fails its test.
        ADD_FAILURE() << "no hosted parameter for " << id;
        return nullptr;
    }

    // Runs each of its tests once per format; the test's parameter is the format's name.
    class HostedParameters : public ::testing::TestWithParam<const char*>
    {
    protected:
        // Compared as a juce::String, since comparing the bare pointers would compare addresses. A
        // name other than "VST3" selects LV2.
        bool isVst3() const { return juce::String (GetParam()) == "VST3"; }
        QRVHostedPluginFormat format() const { return isVst3() ? qrvVst3Format() : qrvLv2Format(); }

        std::unique_ptr<juce::AudioPluginInstance> createPrepared()
        {
            auto plugin = qrvCreateHostedPlugin (format(), 48000.0, blockSize);
            if (plugin != nullptr)
                plugin->prepareToPlay (48000.0, blockSize);
            return plugin;
        }

        static void processOneBlock (juce::AudioPluginInstance& plugin)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            buffer.clear();
            juce::MidiBuffer midi;
            plugin.processBlock (buffer, midi);
        }

        /** The plug-in's own "Parameters" tree out of the state that the host keeps for it. */
        juce::ValueTree parameterTreeInState (juce::AudioPluginInstance& plugin) const
        {
            const auto document = qrvPluginDocumentInHostState (plugin, isVst3());
            if (document == nullptr)
                return {};

            // Each level may be missing; the result is then an invalid tree, whose properties read
            // as 0, so the comparisons with non-zero values fail instead of crashing.
            const auto* appState = document->getChildByName ("App_State");
            const auto* parameters = appState != nullptr ? appState->getChildByName ("Parameters") : nullptr;
            return parameters != nullptr ? juce::ValueTree::fromXml (*parameters) : juce::ValueTree();
        }

        static constexpr int blockSize = 256;
    };
}

TEST_P (HostedParameters, ShowsTheEightParametersWithTheirNamesAndDefaults)
{
    auto plugin = createPrepared();
    ASSERT_NE (plugin, nullptr);

    for (int index = 0; index < 8; ++index)
    {
        SCOPED_TRACE (QRVParameters::StringID[index]);
        auto* parameter = _findParameter (*plugin, index);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getName (100), expected[index].name);
        EXPECT_NEAR (parameter->getDefaultValue(), expected[index].defaultValue, 1e-5);
        EXPECT_NEAR (parameter->getValue(), expected[index].defaultValue, 1e-5);
        // JUCE's default step count marks a continuous parameter, not a stepped one.
        EXPECT_EQ (parameter->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
        EXPECT_TRUE (parameter->isAutomatable());
    }

    // VST3 lists them in host index order, ahead of the bypass parameter that its wrapper adds.
    if (isVst3())
    {
        for (int index = 0; index < 8; ++index)
            EXPECT_EQ (plugin->getParameters()[index], _findParameter (*plugin, index)) << index;
    }
}

// Through VST3 only: LV2 carries no value text, so JUCE's LV2 host writes the number itself.
TEST (HostedVst3Parameters, TextBothWaysComesFromThePlugIn)
{
    auto plugin = qrvCreateHostedPlugin (qrvVst3Format(), 48000.0, 256);
    ASSERT_NE (plugin, nullptr);

    for (int index = 0; index < 8; ++index)
    {
        SCOPED_TRACE (QRVParameters::StringID[index]);
        auto* parameter = _findParameter (*plugin, index);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getText (0.0f, 100), expected[index].lowestText);
        EXPECT_EQ (parameter->getText (1.0f, 100), expected[index].highestText);
    }

    auto* input = _findParameter (*plugin, 0);
    auto* scale = _findParameter (*plugin, 7);
    auto* dryWet = _findParameter (*plugin, 2);
    ASSERT_TRUE (input != nullptr && scale != nullptr && dryWet != nullptr);

    // -0.04 dB rounds to zero at one decimal, and the text must not keep the minus sign.
    EXPECT_EQ (input->getText ((60.0f - 0.04f) / 72.0f, 100), "0.0 dB");
    EXPECT_NEAR (input->getValueForText ("-6 dB"), 54.0f / 72.0f, 1e-6);
    // Text without a number reads as 0, here 0 dB. That is also Input's default, so Dry Wet below
    // tells the two apart: its "abc" gives 0, while its default is 1.
    EXPECT_NEAR (input->getValueForText ("abc"), 60.0f / 72.0f, 1e-6);
    // Above the range's end of 200%, so it is held at 1. The -50% that follows lies inside: (-50 +
    // 200) / 400 = 0.375.
    EXPECT_NEAR (scale->getValueForText ("250"), 1.0f, 1e-6);
    EXPECT_NEAR (scale->getValueForText ("-50%"), 0.375f, 1e-6);
    EXPECT_NEAR (dryWet->getValueForText ("abc"), 0.0f, 1e-6);
    // "nan" typed into the host's field keeps the value the parameter has.
    EXPECT_NEAR (scale->getValueForText ("nan"), 0.75f, 1e-6);
}

TEST_P (HostedParameters, AutomationFromTheHostReachesTheParameter)
{
    auto plugin = createPrepared();
    ASSERT_NE (plugin, nullptr);

    // All eight differ from one another and from their parameters' defaults, so a swapped or
    // undelivered value shows.
    const float automated[8] { 0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f, 0.9f };
    for (int index = 0; index < 8; ++index)
        if (auto* parameter = _findParameter (*plugin, index))
            parameter->setValue (automated[index]);

    // The host delivers the changes with the next block.
    processOneBlock (*plugin);

    const auto tree = parameterTreeInState (*plugin);
    ASSERT_TRUE (tree.hasType ("Parameters")) << tree.toXmlString();
    ASSERT_EQ (tree.getNumChildren(), 8);

    for (int index = 0; index < 8; ++index)
    {
        const auto child = tree.getChildWithName (QRVParameters::StringID[index]);
        EXPECT_NEAR ((float) child.getProperty ("unmapped_value"), automated[index], 1e-6) << index;
    }

    // The mapped values follow: Input at 0.1 is -52.8 dB, Scale at 0.9 is 160 %.
    EXPECT_NEAR ((float) tree.getChild (0).getProperty ("mapped_value"), -52.8f, 1e-4);
    // The mapped value is a ratio, not a percentage: -2 + 0.9 * 4 = 1.6. Children are taken by
    // position here, so the saved tree must keep host index order.
    EXPECT_NEAR ((float) tree.getChild (7).getProperty ("mapped_value"), 1.6f, 1e-5);
    plugin->releaseResources();
}

TEST_P (HostedParameters, AReopenedProjectGetsItsValuesBack)
{
    // Outlives the first instance, which is freed before the second is made: the saved bytes are
    // all that passes between them.
    juce::MemoryBlock saved;
    {
        auto plugin = createPrepared();
        ASSERT_NE (plugin, nullptr);
        if (auto* morph = _findParameter (*plugin, 3))
            morph->setValue (0.65f);
        processOneBlock (*plugin);
        plugin->getStateInformation (saved);
        plugin->releaseResources();
    }

    auto reopened = createPrepared();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (saved.getData(), (int) saved.getSize());
    processOneBlock (*reopened);

    const auto tree = parameterTreeInState (*reopened);
    EXPECT_NEAR ((float) tree.getChildWithName ("QRVTiravoNode_Main_Morph").getProperty ("unmapped_value"), 0.65f, 1e-6);
    // Scale was never changed, so restoring must leave it at its default, while Morph's 0.65
    // differs from its default of 0.
    EXPECT_NEAR ((float) tree.getChildWithName ("QRVTiravoNode_Main_Scale").getProperty ("unmapped_value"), 0.75f, 1e-6);
    reopened->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedParameters, ::testing::Values ("VST3", "LV2"));

} // namespace
} // namespace QRVParameterHostTest
