#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/presets/QRVDiskPresetFavorites.h"
#include "core/presets/QRVDiskPresetTags.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/presets/QRVSubPresetActions.h"
#include "core/settings/QRVFolderManager.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "engine/node/QRVProcessorNodeBase.h"
#include "processor/TiravoAudioProcessor.h"

#include "support/QRVHostileStoredContent.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLogCapture.h"

#include <gtest/gtest.h>

#include <iostream>

namespace QRVHostileStoredContentTest
{
namespace
{

// Every reader of stored content on a real instance, fed each hostile text and each hostile path:
// the machine-wide settings (reloaded, and read by a new instance), the favourites and the preset
// tags (read by every new instance), a sub-preset load and the host's state. None crashes or
// hangs; each logs why it refused; what the instance had and what lies on disk stay as they were.

namespace
{
    constexpr int effectNodeID = 3;
    const juce::String group { "Tiravo" };

    struct Hostile
    {
        juce::String name;
        std::function<void (const juce::File&)> make;
        juce::String refusal, chunkRefusal;
        std::string bytes;
        bool isText;
    };

    std::vector<Hostile> everyHostileThing()
    {
        std::vector<Hostile> all;
        for (auto& text : qrvHostileTexts())
        {
            const auto bytes = text.bytes;
            all.push_back ({ text.name, [bytes] (const juce::File& file) { ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())); },
                             text.refusal, text.refusalAsChunk(), bytes, true });
        }
        for (auto& path : qrvHostilePaths())
            all.push_back ({ path.name, path.make, path.refusal, {}, {}, false });
        return all;
    }

    juce::MemoryBlock saveOf (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        return chunk;
    }

    /** The plug-in state's binary form (magic number, length, text, terminating zero) around any bytes. */
    juce::MemoryBlock chunkAround (const std::string& bytes)
    {
        juce::MemoryBlock chunk;
        juce::MemoryOutputStream out (chunk, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) bytes.size());
        out.write (bytes.data(), bytes.size());
        out.writeByte (0);
        out.flush();
        return chunk;
    }

    juce::ValueTree& nodeStateOf (TiravoAudioProcessor& processor)
    {
        return dynamic_cast<QRVProcessorNodeBase&> (*processor.getAudioGraphManagerInterface()->getNodeProcessor (effectNodeID)).getStateTree();
    }

    juce::File writePreset (const juce::String& relativePath, const juce::String& tags)
    {
        const auto file = QRVFolderManager::getPresetsFolder().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText ("<Tiravo><Meta TAGS=\"" + tags + "\"/><App_State/></Tiravo>"));
        return file;
    }
}

TEST (HostileStoredContent, EveryReaderRefusesItSaysWhyAndKeepsWhatItHad)
{
    for (const auto& hostile : everyHostileThing())
    {
        SCOPED_TRACE (hostile.name.toStdString());
        QRVTemporaryDataHome dataHome;

        // The earlier content: a setting of this machine, a tagged preset, the instance's state.
        TiravoAudioProcessor instance;
        auto* settings = instance.getGlobalInfo();
        settings->setSetting (QRVGlobalInfoDefines::FRAME_RATE_INDEX, 0);
        const auto goodPreset = writePreset ("User/Good.xml", "Keys");
        nodeStateOf (instance).setProperty ("SubPresetName", "Kept", nullptr);
        const auto stateBefore = saveOf (instance);
        const auto nodeBefore = nodeStateOf (instance).toXmlString();

        const auto settingsFile = QRVFolderManager::getAppFolder().getChildFile ("global.settings");
        const auto favouritesFile = QRVFolderManager::getAppFolder().getChildFile (QRVDiskPresetFavorites::favoritesFileName);
        const auto presetFile = QRVFolderManager::getPresetsFolder().getChildFile ("User/Hostile.xml");
        const auto subPresetFile = QRVFolderManager::getUserSubPresetsFolder (group).getChildFile ("Hostile.xml");
        ASSERT_TRUE (settingsFile.deleteFile());
        subPresetFile.getParentDirectory().createDirectory();

        juce::Array<juce::File> placed { settingsFile, presetFile, subPresetFile };
        if (! hostile.isText)
            placed.add (favouritesFile); // the favourites are plain text: only a path can be hostile to them
        std::map<juce::String, juce::String> onDisk;
        for (const auto& file : placed)
        {
            hostile.make (file);
            onDisk[file.getFullPathName()] = qrvDescribePath (file);
        }

        const QRVTestLogCapture log;
        const auto started = juce::Time::getMillisecondCounterHiRes();

        // The settings reloaded (as when an editor opens): refused, the settings in memory kept.
        settings->loadFromDisk();
        EXPECT_EQ ((int) settings->getSetting (QRVGlobalInfoDefines::FRAME_RATE_INDEX, -1), 0);
        EXPECT_EQ (log.countLinesContaining ("global.settings is refused: " + hostile.refusal), 1);

        // The host's state: refused, the state as it was.
        if (hostile.isText)
        {
            const auto chunk = chunkAround (hostile.bytes);
            instance.setStateInformation (chunk.getData(), (int) chunk.getSize());
            EXPECT_EQ (saveOf (instance), stateBefore);
            // The chunk's reader checks the encoding itself, in words of its own.
            const auto why = hostile.chunkRefusal.fromFirstOccurrenceOf ("it is ", false, false);
            int refusals = 0;
            for (const auto& line : log.getLines())
                refusals += line.contains ("Ignored a plug-in state from the host: the state's text ") && line.contains (why) ? 1 : 0;
            EXPECT_EQ (refusals, 1);
        }

        // A sub-preset load: refused before the fade, the node as it was.
        auto& subPresets = *instance.getPresetManagerInterface()->getSubPresetActions();
        EXPECT_FALSE (subPresets.loadSubPreset (subPresetFile, subPresets.getStandardSubPresetLoadFunction (effectNodeID), group, true));
        EXPECT_EQ (nodeStateOf (instance).toXmlString(), nodeBefore);
        // A folder is no sub-preset file: its load does nothing at all.
        const bool isFolder = hostile.name == "a folder";
        EXPECT_EQ (log.countLinesContaining ("The sub-preset " + subPresetFile.getFullPathName() + " is refused: " + hostile.refusal),
                   isFolder ? 0 : 1);

        // A new instance reads the settings, the favourites and every preset's tags.
        {
            TiravoAudioProcessor another;
            auto* presets = another.getPresetManagerInterface();
            EXPECT_EQ (presets->getPresetTags()->getTagsForFile (goodPreset), juce::StringArray ({ "KEYS" }));
            EXPECT_TRUE (presets->getPresetTags()->getTagsForFile (presetFile).isEmpty());
            EXPECT_TRUE (presets->getPresetFavorites()->getFavoriteFiles().isEmpty());
        }
        EXPECT_EQ (log.countLinesContaining ("global.settings is refused: " + hostile.refusal), 2);
        // Nor is it a preset file: the tags never look at it.
        EXPECT_EQ (log.countLinesContaining ("Hostile.xml gives no tags: " + hostile.refusal), isFolder ? 0 : 1);
        if (! hostile.isText)
        {
            EXPECT_EQ (log.countLinesContaining ("The favourites file " + favouritesFile.getFullPathName() + " is refused: " + hostile.refusal), 1);
        }

        std::cout << "[ TIMING   ] " << hostile.name << ": every reader in "
                  << juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 2) << " s" << std::endl;

        // What lies on disk is left as it was; only a settings file whose text was read and
        // refused is written over by the new instance's defaults, as at any start-up.
        for (const auto& file : placed)
        {
            if (file == settingsFile && hostile.isText && ! hostile.refusal.startsWith ("it is larger"))
            {
                const auto rewritten = juce::parseXML (settingsFile);
                ASSERT_NE (rewritten, nullptr);
                EXPECT_EQ (rewritten->getTagName(), "GLOBAL_INFO");
                continue;
            }
            EXPECT_EQ (qrvDescribePath (file), onDisk[file.getFullPathName()]) << file.getFullPathName();
        }
    }
}

} // namespace
} // namespace QRVHostileStoredContentTest
