/*
 * Loads the built plug-in through a JUCE host once per format and checks what the host learns
 * before any audio runs: its registration data and the bus layouts it accepts. The format name
 * given as test parameter picks the hosting format, and each test creates its own description or
 * instance, so none depends on another.
 */
#include "host/QRVHostedPlugin.h"

#include <gtest/gtest.h>

namespace QRVPluginShellHostTest
{
namespace
{

namespace
{
    class HostedPlugin : public ::testing::TestWithParam<const char*>
    {
    protected:
        QRVHostedPluginFormat format() const
        {
            // Any value but "VST3" selects LV2, so a further format needs its own branch here.
            return juce::String (GetParam()) == "VST3" ? qrvVst3Format() : qrvLv2Format();
        }
    };

    juce::AudioProcessor::BusesLayout _layout (const juce::AudioChannelSet& in)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        return layout;
    }
}

TEST_P (HostedPlugin, ReportsRegistrationData)
{
    juce::PluginDescription description;
    ASSERT_TRUE (qrvFindPluginDescription (format(), description));
    EXPECT_EQ (description.name, "Tiravo");
    EXPECT_EQ (description.manufacturerName, "Varnel");
    EXPECT_FALSE (description.isInstrument);
    if (format().formatName == "VST3")
    {
        EXPECT_EQ (description.version, "1.4.0");
        // A VST3 category can join several terms, as in "Fx|EQ", hence a search and not equality.
        EXPECT_TRUE (description.category.contains ("EQ")) << description.category;
    }
}

TEST_P (HostedPlugin, SupportsMonoAndStereoInToStereoOut)
{
    auto plugin = qrvCreateHostedPlugin (format(), 48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (_layout (juce::AudioChannelSet::stereo())));
    // An LV2 plug-in declares fixed ports, so JUCE's wrapper publishes the default stereo layout only.
    if (format().formatName == "VST3")
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (_layout (juce::AudioChannelSet::mono())));
    else
        EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);

    // Built by hand because _layout always gives a stereo output; mono to mono must be refused in
    // both formats.
    juce::AudioProcessor::BusesLayout monoOut;
    monoOut.inputBuses.add (juce::AudioChannelSet::mono());
    monoOut.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (monoOut));
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::Values ("VST3", "LV2"));

} // namespace
} // namespace QRVPluginShellHostTest
