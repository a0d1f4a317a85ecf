#include "host/QRVHostedPlugin.h"

#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    // The hosted plug-ins see an empty home: no installed copy in ~/.lv2 or ~/.vst3 can stand in for
    // the one built here, and nothing the plug-in writes reaches the user's folders.
    class HostEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override { mDataHome = std::make_unique<QRVTemporaryDataHome>(); }
        void TearDown() override { mDataHome.reset(); }

    private:
        std::unique_ptr<QRVTemporaryDataHome> mDataHome;
    };

    [[maybe_unused]] auto* const hostEnvironment = ::testing::AddGlobalTestEnvironment (new HostEnvironment);

    std::unique_ptr<juce::AudioPluginFormat> _makeFormat (const juce::String& name)
    {
        if (name == "VST3")
            return std::make_unique<juce::VST3PluginFormat>();

        auto lv2 = std::make_unique<juce::LV2PluginFormat>();
        const auto bundleFolder = juce::File (TIRAVO_LV2_BUNDLE).getParentDirectory();
        lv2->searchPathsForPlugins (juce::FileSearchPath (bundleFolder.getFullPathName()), false, false);
        return lv2;
    }
}

QRVHostedPluginFormat qrvVst3Format()
{
    return { "VST3", TIRAVO_VST3_BUNDLE };
}

QRVHostedPluginFormat qrvLv2Format()
{
    return { "LV2", TIRAVO_LV2_URI };
}

bool qrvFindPluginDescription (const QRVHostedPluginFormat& format, juce::PluginDescription& result)
{
    auto pluginFormat = _makeFormat (format.formatName);
    juce::OwnedArray<juce::PluginDescription> found;
    pluginFormat->findAllTypesForFile (found, format.identifier);
    if (found.isEmpty())
    {
        ADD_FAILURE() << format.formatName << " plug-in not found at " << format.identifier;
        return false;
    }
    result = *found.getFirst();
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> qrvCreateHostedPlugin (const QRVHostedPluginFormat& format,
                                                                   double sampleRate, int blockSize)
{
    juce::PluginDescription description;
    if (! qrvFindPluginDescription (format, description))
        return nullptr;

    auto pluginFormat = _makeFormat (format.formatName);
    juce::String error;
    auto instance = pluginFormat->createInstanceFromDescription (description, sampleRate, blockSize, error);
    if (instance == nullptr)
        ADD_FAILURE() << format.formatName << " instance failed: " << error;
    return instance;
}
