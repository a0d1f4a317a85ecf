/*
 * Exercises the settings object, which holds its values in a value tree and keeps them in one XML
 * file that several instances share. Building an instance reads the file, adds missing defaults
 * and saves if that changed anything; setting a value updates the tree and writes when the value
 * is new or different; a reload replaces the tree with what the file holds. Tests therefore
 * prepare the file before they build an instance, and prove that nothing was written by deleting
 * the file and looking whether it comes back. Failed reads and writes are checked both in the log
 * and by what stays in memory and on disk.
 */
#include "core/helpers/QRVXmlHelpers.h"
#include "core/logging/QRVLogFileTestHelpers.h"
#include "core/settings/QRVFolderManager.h"
#include "core/settings/QRVGlobalInfo.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace QRVGlobalInfoTest
{
namespace
{

namespace Defines = QRVGlobalInfoDefines;

namespace
{
    class GlobalInfo : public ::testing::Test
    {
    protected:
        juce::File settingsFile() const
        {
            return mDataHome.getDataHome().getChildFile ("Varnel/Tiravo/global.settings");
        }

        // Makes the folder first, as a fresh data home has none. A failed assertion ends this
        // helper and not the calling test.
        void writeSettingsFile (const juce::String& text) const
        {
            ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
            ASSERT_TRUE (settingsFile().replaceWithText (text));
        }

        /** The file's settings as an element; null when it does not parse. */
        std::unique_ptr<juce::XmlElement> readSettingsFile() const
        {
            return juce::parseXML (settingsFile());
        }

        // Each call reads the file as it stands at that moment, and may write it when defaults are
        // missing. The instance gets the address of the fixture's locator and must not outlive the
        // test.
        std::unique_ptr<QRVGlobalInfo> makeSettings()
        {
            return std::make_unique<QRVGlobalInfo> (&mLocator);
        }

        // Declared ahead of the locator, so it is built before it and destroyed after it.
        QRVTemporaryDataHome mDataHome;
        QRVTestLocator mLocator;
    };

    // Compares the stored text: true and false are kept as "1" and "0".
    void expectDefaultsIn (const juce::XmlElement& xml)
    {
        EXPECT_EQ (xml.getTagName(), "GLOBAL_INFO");
        EXPECT_EQ (xml.getStringAttribute ("TOOLTIP_STATE"), "1");
        EXPECT_EQ (xml.getStringAttribute ("FRAME_RATE_INDEX"), "2");
        EXPECT_EQ (xml.getStringAttribute ("CRASH_LOG"), "0");
        EXPECT_EQ (xml.getStringAttribute ("ENABLE_OPEN_GL"), "0");
    }
}

//==============================================================================
TEST_F (GlobalInfo, FirstStartWritesTheFourDefaultsAndRunsAt60Hz)
{
    auto settings = makeSettings();

    const auto xml = readSettingsFile();
    ASSERT_NE (xml, nullptr);
    expectDefaultsIn (*xml);
    // Together with the four attributes checked above, this rules out a fifth that was saved by
    // accident.
    EXPECT_EQ (xml->getNumAttributes(), 4);
    EXPECT_TRUE (settingsFile().loadFileAsString().contains ("\r\n")) << "JUCE's XML text with CR LF line ends";

    EXPECT_EQ (settings->getFrameRateIntervalHz(), 60.0);
    EXPECT_EQ (settings->getFrameRateIntervalMilliseconds(), 1000.0 / 60.0);
    EXPECT_EQ (settings->getGlobalSettingsFile(), settingsFile());
    EXPECT_FALSE (settings->isPointingToStaging());
    EXPECT_FALSE (settings->isDevFeaturesModeOn());
}

TEST_F (GlobalInfo, SettingsInTheFileComeFirstAndOnlyMissingDefaultsAreAdded)
{
    // Two of the four defaults are present with other values and two are missing, so the
    // constructor has to save; "CUSTOM" is a setting that no default covers.
    writeSettingsFile ("<GLOBAL_INFO FRAME_RATE_INDEX=\"0\" TOOLTIP_STATE=\"0\" POINT_TO_STAGING=\"1\" CUSTOM=\"kept\"/>");

    auto settings = makeSettings();

    EXPECT_EQ (settings->getFrameRateIntervalHz(), 15.0);
    EXPECT_EQ (settings->getFrameRateIntervalMilliseconds(), 1000.0 / 15.0);
    // The fallback passed in is true, so false can come from the file alone.
    EXPECT_FALSE ((bool) settings->getSetting (Defines::TOOLTIP_STATE, true));
    EXPECT_TRUE (settings->isPointingToStaging());

    const auto xml = readSettingsFile();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("FRAME_RATE_INDEX"), "0");
    EXPECT_EQ (xml->getStringAttribute ("TOOLTIP_STATE"), "0");
    EXPECT_EQ (xml->getStringAttribute ("CRASH_LOG"), "0");
    // The save writes the whole tree, so a setting this test's defaults do not know survives.
    EXPECT_EQ (xml->getStringAttribute ("CUSTOM"), "kept");
}

TEST_F (GlobalInfo, FrameRateIndexOutsideTheTableFallsBackTo60HzWithAWarning)
{
    // The table holds the indices 0, 1 and 2 for 15, 30 and 60 Hz. "3" is the first one past its
    // end, the next three are not whole numbers, and the last is one more than a 32-bit int can
    // hold.
    for (const auto* stored : { "7", "-1", "3", "abc", "1.5", "", "2147483648" })
    {
        writeSettingsFile (juce::String ("<GLOBAL_INFO FRAME_RATE_INDEX=\"") + stored + "\"/>");
        const auto warningsBefore = qrvLogLinesContaining ("FRAME_RATE_INDEX").size();

        auto settings = makeSettings();

        EXPECT_EQ (settings->getFrameRateIntervalHz(), 60.0) << stored;
        EXPECT_EQ (settings->getFrameRateIntervalMilliseconds(), 1000.0 / 60.0) << stored;
        // Asks for at least one new line, not for exactly one, since the index may be looked at
        // more than once.
        EXPECT_GT (qrvLogLinesContaining ("FRAME_RATE_INDEX").size(), warningsBefore) << stored;
    }

    auto settings = makeSettings();
    // Index 1 first moves the rate to 30 Hz, so the 60 Hz below comes from the fallback for 9 and
    // not from a value left over.
    settings->setSetting (Defines::FRAME_RATE_INDEX, 1);
    settings->setSetting (Defines::FRAME_RATE_INDEX, 9);
    EXPECT_EQ (settings->getFrameRateIntervalHz(), 60.0);
}

// Hosts build instances on threads of their own: the stored frame rate holds there too, with
// nothing logged.
TEST_F (GlobalInfo, SettingsBuiltOffTheMessageThreadTakeTheStoredFrameRate)
{
    // With the four defaults present the constructor has nothing to add, so this thread does no
    // more than read.
    writeSettingsFile ("<GLOBAL_INFO FRAME_RATE_INDEX=\"0\" TOOLTIP_STATE=\"1\" CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\"/>");
    const auto warningsBefore = qrvLogLinesContaining ("FRAME_RATE_INDEX").size();

    std::unique_ptr<QRVGlobalInfo> settings;
    std::thread host ([&] { settings = makeSettings(); });
    // The join comes before the first use of the pointer, so the two threads do not touch it at
    // the same time.
    host.join();

    EXPECT_EQ (settings->getFrameRateIntervalHz(), 15.0);
    EXPECT_EQ (settings->getFrameRateIntervalMilliseconds(), 1000.0 / 15.0);
    EXPECT_EQ (qrvLogLinesContaining ("FRAME_RATE_INDEX").size(), warningsBefore);
}

TEST_F (GlobalInfo, SetSettingUpdatesTheFrameRateAtOnceAndWritesOnlyChanges)
{
    auto settings = makeSettings();

    settings->setSetting (Defines::FRAME_RATE_INDEX, 1);
    EXPECT_EQ (settings->getFrameRateIntervalMilliseconds(), 1000.0 / 30.0);
    EXPECT_EQ (readSettingsFile()->getStringAttribute ("FRAME_RATE_INDEX"), "1");

    // With the file gone, only a write can bring it back.
    ASSERT_TRUE (settingsFile().deleteFile());
    // Three calls that change nothing: the same index, a text equal to the stored flag, and a
    // default for a setting that already has a value. None of them may write.
    settings->setSetting (Defines::FRAME_RATE_INDEX, 1);
    settings->setSetting (Defines::TOOLTIP_STATE, "1");  // equal to true by value
    settings->setDefaultSetting (Defines::CRASH_LOG, true);
    EXPECT_FALSE (settingsFile().exists());

    // False is also what an absent flag would usually mean, yet it has to be stored, because being
    // absent and being false are different states.
    settings->setSetting ("NODE_START_RESET", false);
    ASSERT_TRUE (settingsFile().exists()) << "a setting that was absent is always written";
    EXPECT_EQ (readSettingsFile()->getStringAttribute ("NODE_START_RESET"), "0");
    // Still "0": the earlier call with the default true did not replace the existing value, in
    // memory or in this save.
    EXPECT_EQ (readSettingsFile()->getStringAttribute ("CRASH_LOG"), "0");
}

TEST_F (GlobalInfo, ASettingWithCharactersXmlCannotCarryIsSavedWithoutThemAndTheFileStillReads)
{
    auto settings = makeSettings();
    // Differs from the default 2, so reading "0" back proves that the file was accepted and not
    // replaced by defaults.
    settings->setSetting (Defines::FRAME_RATE_INDEX, 0);
    // U+0001 and U+FFFE are both outside the characters XML 1.0 allows, even when written as
    // references.
    settings->setSetting ("LAST_KNOWN_VERSION", "1.5.0" + juce::String::charToString (1) + juce::String::charToString (0xfffe));

    // Read as every instance reads it: with a character reference XML does not allow, the whole
    // file was refused and every setting went back to its default.
    juce::String error;
    const auto xml = QRVXmlHelpers::parseUntrusted (settingsFile(), error);
    ASSERT_NE (xml, nullptr) << error;
    EXPECT_EQ (xml->getStringAttribute ("LAST_KNOWN_VERSION"), "1.5.0");
    EXPECT_EQ (xml->getStringAttribute ("FRAME_RATE_INDEX"), "0");
}

TEST_F (GlobalInfo, GetSettingGivesTheDefaultForAnAbsentKey)
{
    auto settings = makeSettings();
    EXPECT_EQ (settings->getSetting ("ABSENT", 42), juce::var (42));
    EXPECT_EQ (settings->getSetting ("ABSENT", "text"), juce::var ("text"));
    // Asking with a default must not store it, or a later save would turn a caller's fallback into
    // a setting.
    EXPECT_FALSE (settings->getGlobalValueTree().hasProperty ("ABSENT"));
}

TEST_F (GlobalInfo, BadFileIsLoggedAndReplacedByTheDefaultsAtStartUp)
{
    // Each text fails in its own way. The one with another root is well formed and holds index 0,
    // so 15 Hz after loading would show that its values were taken over.
    const struct { const char* name; juce::String text; } cases[] {
        { "not XML", "TOOLTIP_STATE=0" },
        { "empty", "" },
        { "truncated", "<?xml version=\"1.0\"?>\r\n<GLOBAL_INFO TOOLTIP_STATE=\"0\" FRAME_RA" },
        { "another root", "<PRESET TOOLTIP_STATE=\"0\" FRAME_RATE_INDEX=\"0\"/>" },
        { "binary", "\x01\x02\xff\xfe" },
        // Deep enough to overflow the stack of JUCE's recursive parser: refused before parsing.
        { "nested too deep", "<GLOBAL_INFO>" + juce::String::repeatedString ("<n>", 30000) + "</GLOBAL_INFO>" },
    };

    for (const auto& c : cases)
    {
        writeSettingsFile (c.text);
        // The log grows with each case, so the new error is found at the index that equals the old
        // count.
        const auto errorsBefore = qrvLogLinesContaining ("Failed to parse global.settings file.").size();

        auto settings = makeSettings();

        const auto errors = qrvLogLinesContaining ("Failed to parse global.settings file.");
        ASSERT_EQ (errors.size(), errorsBefore + 1) << c.name;
        EXPECT_EQ (qrvParseLogLine (errors[errorsBefore]).level, "ERROR");
        EXPECT_EQ (qrvParseLogLine (errors[errorsBefore]).text, "Failed to parse global.settings file. path=" + settingsFile().getFullPathName());

        // The constructor found its defaults missing and saved them, which has already replaced
        // the bad text by now.
        const auto xml = readSettingsFile();
        ASSERT_NE (xml, nullptr) << c.name << ": the next save writes a valid file";
        expectDefaultsIn (*xml);
        EXPECT_EQ (settings->getFrameRateIntervalHz(), 60.0) << c.name;
    }
}

TEST_F (GlobalInfo, BadFileAtAReloadKeepsTheSettingsInMemoryAndWritesNothing)
{
    auto settings = makeSettings();
    settings->setSetting (Defines::FRAME_RATE_INDEX, 0);
    // Written after the setting, since that call saves a valid file of its own and would replace
    // this text.
    writeSettingsFile ("<GLOBAL_INFO broken");

    settings->loadFromDisk();

    EXPECT_EQ (settings->getFrameRateIntervalHz(), 15.0);
    EXPECT_EQ ((int) settings->getSetting (Defines::FRAME_RATE_INDEX, -1), 0);
    // At start-up a bad file is replaced, as there is nothing else to keep. Here the good values
    // are in memory and the file is left as it was found.
    EXPECT_EQ (settingsFile().loadFileAsString(), "<GLOBAL_INFO broken");
}

TEST_F (GlobalInfo, ReloadPicksUpWhatAnotherInstanceSavedAndKeepsListeners)
{
    auto first = makeSettings();
    auto second = makeSettings();

    // Counts property changes alone; a tree being replaced reaches a listener through another
    // callback.
    struct Counter : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
        int changes = 0;
    } counter;
    // JUCE keeps listeners with the ValueTree object and not with the data it points to, so this
    // works as long as the getter hands out the instance's own object and the reload assigns to
    // it.
    second->getGlobalValueTree().addListener (&counter);

    first->setSetting (Defines::FRAME_RATE_INDEX, 0);
    second->loadFromDisk();
    EXPECT_EQ (second->getFrameRateIntervalHz(), 15.0);

    second->setSetting (Defines::FRAME_RATE_INDEX, 1);
    // One change, from the call just above: the reload swapped the tree as a whole and did not set
    // properties one by one.
    EXPECT_EQ (counter.changes, 1) << "the listener follows the replaced tree";
    // The counter is declared after the settings and so destroyed before them; left registered,
    // its address would dangle.
    second->getGlobalValueTree().removeListener (&counter);
}

TEST_F (GlobalInfo, TheFileIsReadOnceForManyInstancesAndAgainWhenItChanges)
{
    // Every default present: no instance adds one and saves.
    writeSettingsFile ("<GLOBAL_INFO TOOLTIP_STATE=\"0\" FRAME_RATE_INDEX=\"1\" CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\"/>");

    // The counter is shared by the whole process, so the test works with differences.
    const int readsBefore = QRVGlobalInfo::getNumSettingsFileReads();
    std::vector<std::unique_ptr<QRVGlobalInfo>> instances;
    for (int i = 0; i < 5; ++i)
        instances.push_back (makeSettings());
    // The first instance reads the file and the other four take what it read.
    EXPECT_EQ (QRVGlobalInfo::getNumSettingsFileReads() - readsBefore, 1);

    // Each instance has a tree of its own, with what the file holds.
    instances[0]->setSetting (Defines::TOOLTIP_STATE, true);
    // The first instance now has true while this one keeps false, so the shared read is not a
    // shared tree.
    EXPECT_FALSE ((bool) instances[1]->getSetting (Defines::TOOLTIP_STATE, true));
    EXPECT_EQ ((int) instances[2]->getSetting (Defines::FRAME_RATE_INDEX, 2), 1);

    // What one instance saved, the next one sees.
    ASSERT_TRUE (instances[0]->saveToDisk());
    EXPECT_TRUE ((bool) makeSettings()->getSetting (Defines::TOOLTIP_STATE, false));
    // The save changed the file, so the next instance made a second read.
    EXPECT_EQ (QRVGlobalInfo::getNumSettingsFileReads() - readsBefore, 2);

    // So does what another program wrote, even of the same length, and a reload reads it.
    writeSettingsFile ("<GLOBAL_INFO TOOLTIP_STATE=\"0\" FRAME_RATE_INDEX=\"0\" CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\"/>");
    EXPECT_EQ ((int) makeSettings()->getSetting (Defines::FRAME_RATE_INDEX, 2), 0);
    // The file has not changed since the instance above read it, so this reload takes that content
    // and the total stays at 3: one for the five instances, one after the save and one after the
    // outside write.
    instances[3]->loadFromDisk();
    EXPECT_EQ ((int) instances[3]->getSetting (Defines::FRAME_RATE_INDEX, 2), 0);
    EXPECT_EQ (QRVGlobalInfo::getNumSettingsFileReads() - readsBefore, 3);
}

TEST_F (GlobalInfo, FailedWriteIsLoggedAndNotReportedAsSaved)
{
    // A folder that is not empty where the file should be: no write can replace it, not even root's.
    ASSERT_TRUE (settingsFile().getChildFile ("keep").create());
    // Building the instance must succeed although the path is a folder that can be neither read as
    // settings nor replaced.
    auto settings = makeSettings();

    EXPECT_FALSE (settings->saveToDisk());
    // At least one, because the constructor also tries to save its defaults before the call here
    // does.
    EXPECT_GE (qrvLogLinesContaining ("Could not save global.settings: the write failed. path=" + settingsFile().getFullPathName()).size(), 1);
    EXPECT_EQ (settings->getFrameRateIntervalHz(), 60.0) << "the defaults still hold in memory";
    EXPECT_TRUE (settingsFile().isDirectory());
}

TEST_F (GlobalInfo, AWriteTheDiskCutsShortKeepsTheOldFileWholeAndIsNotReportedAsSaved)
{
    // Holds the four defaults, so that loading has nothing to save, and one setting more, so that
    // a file rebuilt from defaults alone would not match.
    const juce::String stored { "<GLOBAL_INFO TOOLTIP_STATE=\"0\" FRAME_RATE_INDEX=\"1\" CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\" EDITOR_SCALE=\"1.5\"/>" };
    writeSettingsFile (stored);
    const auto folder = settingsFile().getParentDirectory();

    // The new text is longer than the stored one: every limit below cuts it short somewhere (at
    // the start, after a byte, half way, one byte before its end).
    const auto newLength = [this]
    {
        auto settings = makeSettings();
        // Set on the tree directly: setSetting would write the file at once, and here just the
        // length of the new text is wanted.
        settings->getGlobalValueTree().setProperty ("NOTE", juce::String::repeatedString ("n", 200), nullptr);
        return settings->getGlobalValueTree().createXml()->toString().getNumBytesAsUTF8();
    }();
    // The lambda must have left the file alone, and the limits below make sense only while the
    // stored text is still there.
    ASSERT_EQ (settingsFile().loadFileAsString(), stored) << "loading wrote nothing";

    for (const auto limit : { (size_t) 0, (size_t) 1, newLength / 2, newLength - 1 })
    {
        SCOPED_TRACE ("file sizes limited to " + juce::String ((int) limit) + " bytes");
        writeSettingsFile (stored);
        // The limit is applied in a child process, so this one can still write the stored text for
        // the next round. The child reports through its return value, 1 for a save that claims
        // success.
        const int saved = qrvRunInChildProcess ([this, limit]
        {
            auto settings = makeSettings();
            settings->getGlobalValueTree().setProperty ("NOTE", juce::String::repeatedString ("n", 200), nullptr);
            // Set after the instance is built, so the limit meets the save and not the loading.
            qrvLimitFileSizes ((long) limit);
            return settings->saveToDisk() ? 1 : 0;
        });

        EXPECT_EQ (saved, 0) << "the save is reported as failed";
        EXPECT_EQ (settingsFile().loadFileAsString(), stored) << "the old settings are kept whole";

        // Lists the files directly in the settings folder, where a temporary file of an
        // interrupted save would lie.
        juce::StringArray left;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
            left.add (file.getFileName());
        EXPECT_EQ (left, juce::StringArray ("global.settings")) << "no partial file is left beside it";
    }
}

TEST_F (GlobalInfo, SupportFolderThatCannotExistIsLoggedAndHarmless)
{
    const auto blocker = mDataHome.getRoot().getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    // Has to be set before the instance is built, as the constructor already looks for the file.
    setenv ("XDG_DATA_HOME", blocker.getFullPathName().toRawUTF8(), 1);

    auto settings = makeSettings();
    EXPECT_FALSE (settings->saveToDisk());
    settings->setSetting (Defines::FRAME_RATE_INDEX, 1);
    // The change holds in memory although it could not be written.
    EXPECT_EQ (settings->getFrameRateIntervalHz(), 30.0);
}

//==============================================================================
TEST_F (GlobalInfo, DeveloperFlagsAreInvisibleWithoutDeveloperMode)
{
    // The flag is stored as on, but the mode setting that makes flags count is absent.
    writeSettingsFile ("<GLOBAL_INFO><DEV_FEATURES_VALUE_TREE PROCESSOR_PROFILING=\"1\"/></GLOBAL_INFO>");
    auto settings = makeSettings();
    // Removed after the constructor has saved its defaults, so a file found later can only come
    // from the flag call.
    ASSERT_TRUE (settingsFile().deleteFile());

    EXPECT_FALSE (settings->isDevFeaturesModeOn());
    EXPECT_FALSE (settings->hasDevFeature ("PROCESSOR_PROFILING"));
    EXPECT_FALSE (settings->getDevFeatureValue ("PROCESSOR_PROFILING"));

    settings->setDevFeatureValue ("PLAY_STANDALONE_TEST_SAMPLE", true);
    // The call is ignored as a whole: neither the tree nor the file gets the flag.
    EXPECT_FALSE (settings->getGlobalValueTree().getChildWithName (Defines::DEV_FEATURES_VALUE_TREE).hasProperty ("PLAY_STANDALONE_TEST_SAMPLE"));
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (GlobalInfo, DeveloperModeMakesTheFlagChildAndSavesFlagChanges)
{
    writeSettingsFile ("<GLOBAL_INFO DEV_FEATURES_MODE=\"1\"/>");
    auto settings = makeSettings();

    ASSERT_TRUE (settings->isDevFeaturesModeOn());
    // The file had no such child, so it was made while loading because the mode is on.
    EXPECT_TRUE (settings->getGlobalValueTree().getChildWithName (Defines::DEV_FEATURES_VALUE_TREE).isValid());
    // A flag that was not set is told apart from one that is off: the first query says whether it
    // is there, the second gives false for either.
    EXPECT_FALSE (settings->hasDevFeature ("PROCESSOR_PROFILING"));
    EXPECT_FALSE (settings->getDevFeatureValue ("PROCESSOR_PROFILING"));

    settings->setDevFeatureValue ("PROCESSOR_PROFILING", true);
    EXPECT_TRUE (settings->hasDevFeature ("PROCESSOR_PROFILING"));
    EXPECT_TRUE (settings->getDevFeatureValue ("PROCESSOR_PROFILING"));

    const auto xml = readSettingsFile();
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getChildByName ("DEV_FEATURES_VALUE_TREE"), nullptr);
    // Flags are saved as attributes of the child element and not beside the ordinary settings of
    // the root.
    EXPECT_EQ (xml->getChildByName ("DEV_FEATURES_VALUE_TREE")->getStringAttribute ("PROCESSOR_PROFILING"), "1");

    ASSERT_TRUE (settingsFile().deleteFile());
    settings->setDevFeatureValue ("PROCESSOR_PROFILING", true);
    EXPECT_FALSE (settingsFile().exists()) << "an unchanged flag is not saved";
}

//==============================================================================
// Runs under ThreadSanitizer too (the "tsan" label): a host prepares the instance, and pool
// threads log, while the message thread changes the settings.
using GlobalInfoTsan = GlobalInfo;

// The alias gives the test a suite name of its own, by which it can be selected, on the same
// fixture. One thread reads without pause while this one adds keys; both a wrong value and a data
// race count as failure.
TEST_F (GlobalInfoTsan, OtherThreadsReadEachSettingAsItStoodWhileTheMessageThreadChangesThem)
{
    auto settings = makeSettings();
    // Enough new keys that the property storage has to grow several times while the reader is at
    // work.
    constexpr int numKeys = 120;
    const auto key = [] (int i) { return juce::Identifier ("KEY_" + juce::String (i)); };

    std::atomic<bool> stop { false };
    std::atomic<int> wrongReads { 0 }, reads { 0 };
    std::thread reader ([&]
    {
        while (! stop.load())
        {
            // Each key reads as absent or as what was written; a default the file has stays.
            for (int i = 0; i < numKeys; i += 7)
            {
                // -1 is no key's value, so it marks an absent key. Each key i is written once,
                // with the value i, and anything else would be a torn or misplaced read.
                const int value = settings->getSetting (key (i), -1);
                if (value != -1 && value != i)
                    ++wrongReads;
            }
            // True from the defaults and not touched by the writer, so the fallback false would
            // mean that a present key was missed for a moment.
            if (! (bool) settings->getSetting (Defines::TOOLTIP_STATE, false))
                ++wrongReads;
            ++reads;
        }
    });

    // Every new key grows the tree's properties, which move in memory as they grow.
    for (int i = 0; i < numKeys; ++i)
        settings->setSetting (key (i), i);
    // The writer may finish before the reader has got going; ten complete passes make sure that
    // the reads took place.
    while (reads.load() < 10)
        std::this_thread::yield();
    // Set before the join, as the reader leaves its loop on nothing else.
    stop = true;
    reader.join();
    EXPECT_EQ (wrongReads.load(), 0);

    // What the message thread set, and what a reload brought, another thread reads at once.
    const auto readElsewhere = [&] (const juce::Identifier& id)
    {
        juce::var value;
        // Starts a thread and joins it in the same statement, so the local value is complete and
        // no longer shared when it is returned.
        std::thread ([&] { value = settings->getSetting (id, -1); }).join();
        return (int) value;
    };
    EXPECT_EQ (readElsewhere (key (numKeys - 1)), numKeys - 1);
    writeSettingsFile ("<GLOBAL_INFO TOOLTIP_STATE=\"1\" FRAME_RATE_INDEX=\"0\" CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\"/>");
    settings->loadFromDisk();
    // The file now says 0 where the default in memory was 2, so the reload is visible to a new
    // thread without further steps.
    EXPECT_EQ (readElsewhere (Defines::FRAME_RATE_INDEX), 0);
    EXPECT_EQ (readElsewhere (key (0)), -1) << "the reloaded file has no such key";
}

} // namespace
} // namespace QRVGlobalInfoTest
