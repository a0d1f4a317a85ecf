#include "processor/TiravoAudioProcessor.h"

#include "core/logging/QRVLogger.h"
#include "core/presets/QRVDiskPresetFavorites.h"
#include "core/presets/QRVDiskPresetTags.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/settings/QRVFolderManager.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "core/threads/QRVThreadPoolRetirement.h"
#include "definitions/QRVParameters.h"

#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

namespace QRVProcessorManagersTest
{
namespace
{

// An instance's whole life: what the container builds from the files on disk, and that instances
// come and go cleanly, many in one process.

namespace
{
    int threadsInProcess()
    {
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
    }

    void writePreset (const juce::File& file, const juce::String& meta)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("<Tiravo>" + meta + "<App_State/></Tiravo>"));
    }
}

TEST (QRVProcessorManagers, ReadsFavouritesTagsAndSettingsFromDiskAtConstruction)
{
    const QRVTemporaryDataHome dataHome;
    const auto presets = QRVFolderManager::getPresetsFolder().getChildFile ("Factory");
    writePreset (presets.getChildFile ("Lead.xml"), "<META TAGS=\"lead;Favorites;Warm\"/>");
    writePreset (presets.getChildFile ("lead.xml"), "<Meta TAGS=\"favorites\"/>");
    writePreset (presets.getChildFile ("Plain.xml"), "<Meta/>");
    writePreset (presets.getChildFile ("Broken.xml"), "<Meta TAGS=\"x\"");
    ASSERT_TRUE (QRVFolderManager::getAppFolder().getChildFile ("Favorites")
                     .replaceWithText (presets.getChildFile ("Lead.xml").getFullPathName() + ";relative/Pad.xml;"));

    TiravoAudioProcessor processor;
    auto* presetManager = processor.getPresetManagerInterface();

    auto* tags = presetManager->getPresetTags();
    EXPECT_EQ (tags->getTagsForFile (presets.getChildFile ("Lead.xml")).joinIntoString (","), "LEAD,WARM");
    EXPECT_TRUE (tags->getTagsForFile (presets.getChildFile ("lead.xml")).isEmpty());
    EXPECT_EQ (tags->getTagsForFile (presets.getChildFile ("Plain.xml")).joinIntoString (","), "ERROR");
    EXPECT_TRUE (tags->getTagsForFile (presets.getChildFile ("Broken.xml")).isEmpty());
    EXPECT_EQ (tags->getTagMap().size(), 4u);

    // Only absolute paths are favourites.
    const auto& favourites = presetManager->getPresetFavorites()->getFavoriteFiles();
    ASSERT_EQ (favourites.size(), 1);
    EXPECT_EQ (favourites[0], presets.getChildFile ("Lead.xml"));

    // The first start saves the machine-wide defaults; the host sees the eight parameters in order.
    EXPECT_TRUE (processor.getGlobalInfo()->getGlobalSettingsFile().existsAsFile());
    EXPECT_EQ ((int) processor.getGlobalInfo()->getSetting ("FRAME_RATE_INDEX", -1), 2);
    ASSERT_EQ (processor.getParameters().size(), 8);
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index])->paramID,
                   QRVParameters::StringID[index]);
}

TEST (QRVProcessorManagers, ASavedSettingKeepsItsValueOverTheDefault)
{
    const QRVTemporaryDataHome dataHome;
    {
        TiravoAudioProcessor first;
        first.getGlobalInfo()->setSetting ("FRAME_RATE_INDEX", 0);
    }

    TiravoAudioProcessor second;
    EXPECT_EQ ((int) second.getGlobalInfo()->getSetting ("FRAME_RATE_INDEX", -1), 0);
}

TEST (QRVProcessorManagers, InstancesComeAndGoWithoutLeavingThreadsBehind)
{
    const QRVTemporaryDataHome dataHome;

    // Process-wide threads (JUCE's timer thread and the like) start with the first instance.
    // Pools of instances that went away are deleted by the retirement thread (one per process),
    // a little later: wait for it before counting.
    { TiravoAudioProcessor warmUp; warmUp.prepareToPlay (48000.0, 256); }
    qrvRunMessageLoopFor (50);
    QRVThreadPoolRetirement::waitUntilIdle();
    const int baseline = threadsInProcess();

    for (int i = 0; i < 12; ++i)
    {
        TiravoAudioProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    // A thread that has been told to end may still be on its way out on a busy machine: wait for
    // the count to come back before judging it.
    QRVThreadPoolRetirement::waitUntilIdle();
    qrvRunMessageLoopUntil ([&] { return threadsInProcess() <= baseline; }, qrvHangGuardMs);
    EXPECT_LE (threadsInProcess(), baseline);
}

TEST (QRVProcessorManagers, TwoInstancesShareTheLogFileLineByLine)
{
    const QRVTemporaryDataHome dataHome;
    juce::String firstID, secondID;
    {
        TiravoAudioProcessor first, second;
        firstID = first.getLogger()->getInstanceID();
        secondID = second.getLogger()->getInstanceID();

        auto writeLines = [] (TiravoAudioProcessor& processor)
        {
            for (int i = 0; i < 200; ++i)
                processor.getLogger()->writeToLog ("line " + juce::String (i) + " of a busy instance", QRVLogLevel::Warn);
        };
        std::thread a ([&] { writeLines (first); });
        std::thread b ([&] { writeLines (second); });
        a.join();
        b.join();
    }

    juce::StringArray lines;
    lines.addLines (QRVLogger::getLogFile().loadFileAsString());
    lines.removeEmptyStrings();

    int fromFirst = 0, fromSecond = 0;
    for (const auto& line : lines)
    {
        ASSERT_TRUE (line.startsWith ("[")) << line;
        if (line.contains ("of a busy instance"))
        {
            ASSERT_TRUE (line.endsWith ("of a busy instance")) << line;
            fromFirst += line.contains ("[" + firstID + "]");
            fromSecond += line.contains ("[" + secondID + "]");
        }
    }
    EXPECT_EQ (fromFirst, 200);
    EXPECT_EQ (fromSecond, 200);
}

} // namespace
} // namespace QRVProcessorManagersTest
