#include "processor/QRVSubPresetTestFixture.h"

#include "core/presets/QRVPresetActions.h"
#include "platform/QRVFileAccessHelpers.h"
#include "services/analytics/QRVAnalyticsManager.h"
#include "support/QRVScopedFileSizeLimit.h"
#include "support/QRVTestAudioThread.h"
#include "support/QRVTestLogCapture.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>
#include <utility>

namespace QRVSubPresetActionsTest
{
namespace
{

// Sub-presets on a real instance: the master list on disk, a node's state and parameters through a
// file and back, and the loads that must be refused without silencing or touching the node.

namespace
{
    class SubPresetActions : public QRVSubPresetFixture
    {
    protected:
        bool load (const juce::File& file, int nodeID = effectNodeID)
        {
            return actions().loadSubPreset (file, actions().getStandardSubPresetLoadFunction (nodeID), group, true);
        }

        juce::StringArray masterList (const juce::String& groupName = group)
        {
            juce::StringArray paths;
            for (const auto& file : actions()._getMasterFileList (groupName))
                paths.add (file.getRelativePathFrom (groupFolder()));
            return paths;
        }

        /** Every entry of the folder, hidden ones included, by name. */
        static juce::StringArray entriesOf (const juce::File& folder)
        {
            juce::StringArray names;
            for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
                names.add (entry.getFileName());
            names.sort (false);
            return names;
        }
    };

    /** Another process's save of a file, caught half way: its hidden file beside the target holds
        the first half of its text. It writes the rest only when finish() is called. */
    class HalfWayWriter
    {
    public:
        HalfWayWriter (const juce::File& hidden, const std::string& text)
            : mHidden (hidden),
              mText (text),
              mFd (open (hidden.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
        {
            EXPECT_GE (mFd, 0);
            EXPECT_EQ (write (mFd, mText.data(), mText.size() / 2), (ssize_t) (mText.size() / 2));
        }

        ~HalfWayWriter()
        {
            if (mFd >= 0)
                close (mFd);
        }

        /** Writes the rest through the descriptor it opened, and closes it. */
        void finish()
        {
            const auto rest = mText.size() - mText.size() / 2;
            EXPECT_EQ (write (mFd, mText.data() + mText.size() / 2, rest), (ssize_t) rest);
            close (mFd);
            mFd = -1;
        }

        std::string path() const { return mHidden.getFullPathName().toStdString(); }

    private:
        const juce::File mHidden;
        const std::string mText;
        int mFd;
    };

    /** A sub-preset text of another writer, shorter than ours: its second half lands inside a file of ours. */
    const std::string othersText = "<QRVTiravoNode><Meta/><Node_Properties SubPresetName=\"Theirs\" Note=\""
                                   + std::string (200, 't') + "\"/></QRVTiravoNode>";
}

TEST_F (SubPresetActions, TheMasterListWalksEveryFolderByNameAndEachFoldersFilesInNaturalOrder)
{
    for (const auto* path : { "User/DEFAULT.xml", "Bass/Pad 10.xml", "Bass/Pad 2.xml", "Bass/pad 3.xml", "keys/Organ.xml",
                              "keys/Airy/Soft.xml", "Loose.xml", "Bass/Notes.txt", "Empty/.keep" })
        writeText (path, "<x/>");

    // "Airy" lies inside "keys" but takes its place by its own name; "Loose.xml" lies in the
    // group folder itself and is not listed.
    EXPECT_EQ (masterList().joinIntoString (","),
               "keys/Airy/Soft.xml,Bass/Pad 2.xml,Bass/pad 3.xml,Bass/Pad 10.xml,keys/Organ.xml,User/DEFAULT.xml");
    EXPECT_TRUE (masterList ("Other").isEmpty());
    EXPECT_TRUE (masterList ({}).isEmpty()) << "an empty group must not list every group's files";
}

TEST_F (SubPresetActions, ASavedSubPresetBringsBackTheNodesStateParametersAndStoredName)
{
    // A property the node owns: the node keeps nothing else from a stored tree.
    const juce::Identifier limiting ("LimitingOption");
    nodeState().setProperty (limiting, 2, nullptr);
    morph().setValueNotifyingHost (0.25f);
    const auto nameBefore = subPresetName();
    const auto file = saveSubPreset ("Factory/on disk.xml", "Stored Name");
    EXPECT_EQ (subPresetName(), nameBefore) << "building the document must not rename the live node";

    nodeState().setProperty (limiting, 1, nullptr);
    morph().setValueNotifyingHost (0.75f);

    ASSERT_TRUE (load (file));
    EXPECT_EQ ((int) nodeState()[limiting], 2);
    EXPECT_NEAR (morph().getValue(), 0.25f, 1.0e-6f);
    EXPECT_EQ (subPresetName(), "Stored Name") << "the name comes from the document, not the file name";
    EXPECT_EQ (mMessages.joinIntoString (","), "SUB_PRESET_LOAD_FINISHED(Tiravo)");
    EXPECT_TRUE (issueMessages().isEmpty());
    EXPECT_TRUE (fade().isFadedOut() && ! fade().isFadingOut()) << "the fade-out must be followed by the fade-in";
    EXPECT_FALSE (node().isSuspended());
}

TEST_F (SubPresetActions, ALoadNeverChangesWhetherTheNodeIsBypassed)
{
    const juce::Identifier bypassed { "Bypassed" };
    struct Case { juce::var inFile, onNode; };

    for (const auto& c : { Case { true, false }, Case { false, true }, Case { true, {} } })
    {
        auto document = actions().getStandardSubPreset (effectNodeID, "Any");
        document.getChildWithName ("Node_Properties").setProperty (bypassed, c.inFile, nullptr);
        const auto file = groupFolder().getChildFile ("Factory/Any.xml");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (actions().writeSubPresetFile (document, file));

        if (c.onNode.isVoid())
            nodeState().removeProperty (bypassed, nullptr);
        else
            nodeState().setProperty (bypassed, c.onNode, nullptr);

        ASSERT_TRUE (load (file));
        EXPECT_EQ (nodeState().hasProperty (bypassed), ! c.onNode.isVoid());
        if (! c.onNode.isVoid())
        {
            EXPECT_EQ (bool (nodeState()[bypassed]), bool (c.onNode));
        }
    }
}

TEST_F (SubPresetActions, ALoadOfTheUsersTellsTheHostEachValueItChangesWithinAGestureOfItsOwn)
{
    // What JUCE's wrappers hand the host: each as beginEdit, performEdit and endEdit in VST3.
    struct HostRecord : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.add ("value " + juce::String (index)); }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.add ("begin " + juce::String (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.add ("end " + juce::String (index)); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        juce::StringArray events;
    };

    auto& input = *mProcessor.getParameterManagerInterface()->getParameterForID (0);
    const auto gesture = [] (const QRVParameter& parameter)
    {
        const juce::String index (parameter.getParameterIndex());
        return "begin " + index + ",value " + index + ",end " + index;
    };

    const std::pair<const char*, std::function<void (const juce::File&, const juce::ValueTree&)>> loads[] {
        { "sub-preset", [this] (const juce::File& file, const juce::ValueTree&) { ASSERT_TRUE (load (file)); } },
        { "preset", [this] (const juce::File&, const juce::ValueTree& preset)
          {
              mProcessor.getPresetManagerInterface()->getPresetActions()->setCurrentPresetData (preset, false, {}, "Gestures", "uid", "User");
          } },
    };

    for (const auto& [what, loadIt] : loads)
    {
        input.setValueNotifyingHost (0.6f);
        morph().setValueNotifyingHost (0.25f);
        const auto file = saveSubPreset ("Factory/Gestures.xml", "Gestures");
        juce::MemoryBlock chunk;
        mProcessor.getStateInformation (chunk);
        const auto preset = juce::ValueTree::fromXml (*juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize()));

        input.setValueNotifyingHost (0.1f);
        morph().setValueNotifyingHost (0.75f);
        HostRecord record;
        mProcessor.addListener (&record);
        loadIt (file, preset);
        mProcessor.removeListener (&record);

        EXPECT_NEAR (morph().getValue(), 0.25f, 1.0e-6f) << what;
        EXPECT_EQ (record.events.joinIntoString (","), gesture (input) + "," + gesture (morph())) << what;
    }
}

TEST_F (SubPresetActions, ANameWithCharactersXmlCannotCarryIsSavedWithoutThemAndTheFileLoads)
{
    const auto name = "Warm" + juce::String::charToString (1) + " pad" + juce::String::charToString (0xffff);
    const auto file = saveSubPreset ("Factory/Warm pad.xml", name);
    nodeState().setProperty ("SubPresetName", "Other", nullptr);

    ASSERT_TRUE (load (file));
    EXPECT_EQ (subPresetName(), "Warm pad");
    EXPECT_TRUE (issueMessages().isEmpty());
}

TEST_F (SubPresetActions, ABadFileIsRefusedBeforeTheFadeAndReported)
{
    struct Case { const char* what; juce::String text; };
    const Case cases[] {
        { "not XML", "this is { not xml" },
        { "empty", "" },
        { "truncated", "<QRVTiravoNode><Node_Properties SubPresetName=\"Cut\"" },
        { "without node properties", "<QRVTiravoNode><Meta/><Parameters><Morph value=\"0.9\"/></Parameters></QRVTiravoNode>" },
        // Deep enough to overflow the stack of JUCE's recursive parser: refused before parsing.
        { "nested too deep", "<QRVTiravoNode><Node_Properties>" + juce::String::repeatedString ("<n>", 30000)
                                 + juce::String::repeatedString ("</n>", 30000) + "</Node_Properties></QRVTiravoNode>" },
    };

    nodeState().setProperty (markerProperty, "kept", nullptr);
    morph().setValueNotifyingHost (0.5f);
    const auto stateBefore = nodeStateText();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = writeText ("Factory/Broken " + juce::String (c.what) + ".xml", c.text);

        EXPECT_FALSE (load (file));
        EXPECT_EQ (nodeStateText(), stateBefore);
        EXPECT_NEAR (morph().getValue(), 0.5f, 1.0e-6f);
        EXPECT_TRUE (fadeUntouched());
        EXPECT_TRUE (mMessages.isEmpty());
        ASSERT_NE (lastIssue(), nullptr);
        EXPECT_EQ (lastIssue()->getMessageToUser(), "Preset failed to load");
        EXPECT_TRUE (lastIssue()->getSubMessageToUser().contains ("Broken " + juce::String (c.what)));
    }
    EXPECT_EQ (issueMessages().size(), 5);
}

TEST_F (SubPresetActions, WhatTheNodeDoesNotOwnIsDroppedFromAFileWithALogLine)
{
    const auto file = saveSubPreset ("Factory/with extras.xml", "Extras");
    auto document = juce::parseXML (file);
    ASSERT_NE (document, nullptr);
    auto* nodeElement = document->getChildByName ("Node_Properties");
    ASSERT_NE (nodeElement, nullptr);
    nodeElement->setAttribute (markerProperty, "from a foreign file");
    nodeElement->createNewChildElement ("Foreign");
    ASSERT_TRUE (document->writeTo (file));

    const QRVTestLogCapture log;
    ASSERT_TRUE (load (file));
    EXPECT_FALSE (nodeState().hasProperty (markerProperty));
    EXPECT_FALSE (nodeState().getChildWithName ("Foreign").isValid());
    EXPECT_EQ (subPresetName(), "Extras");
    EXPECT_EQ (log.countLinesContaining ("Node state: dropped 1 unknown properties and 1 unknown children"), 1);
}

TEST_F (SubPresetActions, ADocumentForANodeThatDoesNotExistFadesBackInAndIsReported)
{
    const auto file = saveSubPreset ("Factory/Fine.xml", "Fine");
    const auto stateBefore = nodeStateText();

    EXPECT_FALSE (load (file, 42));
    EXPECT_EQ (nodeStateText(), stateBefore);
    EXPECT_FALSE (fade().isFadingOut()) << "a refused load must not leave the output silent";
    EXPECT_TRUE (mMessages.isEmpty());
    EXPECT_EQ (issueMessages().joinIntoString (","), "Preset failed to load");
}

TEST_F (SubPresetActions, AMissingFileDoesNothingAtAll)
{
    const auto stateBefore = nodeStateText();

    for (const auto& file : { juce::File(), groupFolder().getChildFile ("User/Gone.xml"), groupFolder() })
        EXPECT_FALSE (load (file));

    EXPECT_EQ (nodeStateText(), stateBefore);
    EXPECT_TRUE (fadeUntouched());
    EXPECT_TRUE (mMessages.isEmpty());
    EXPECT_TRUE (issueMessages().isEmpty());
}

TEST_F (SubPresetActions, OnlyAnAppliedLoadCountsAsSessionActivity)
{
    auto* analytics = dynamic_cast<QRVAnalyticsManager*> (mProcessor.getAnalyticsManagerInterface());
    ASSERT_NE (analytics, nullptr);
    analytics->startSessionFunnel();

    EXPECT_FALSE (load (writeText ("Factory/Broken.xml", "nope")));
    EXPECT_EQ (analytics->getLastActivityTime(), 0);

    EXPECT_TRUE (load (saveSubPreset ("Factory/Fine.xml", "Fine")));
    EXPECT_GT (analytics->getLastActivityTime(), 0);
}

TEST_F (SubPresetActions, TheDocumentIsTheNodesStateUnderTheNameWithoutBypassed)
{
    nodeState().removeProperty ("Bypassed", nullptr);
    nodeState().setProperty (markerProperty, "here", nullptr);

    const auto document = actions().getStandardSubPreset (effectNodeID, "Bright");
    EXPECT_EQ (document.getType().toString(), "QRVTiravoNode");
    ASSERT_EQ (document.getNumChildren(), 3);
    EXPECT_EQ (document.getChild (0).getType().toString(), "Meta");
    EXPECT_EQ (document.getChild (0).getNumProperties(), 0);
    EXPECT_EQ (document.getChild (1).getType().toString(), "Node_Properties");
    EXPECT_EQ (document.getChild (2).getType().toString(), "Parameters");
    EXPECT_EQ (document.getChild (2).getNumChildren(), 8);

    juce::ValueTree expected ("Node_Properties");
    expected.copyPropertiesAndChildrenFrom (nodeState(), nullptr);
    expected.setProperty ("SubPresetName", "Bright", nullptr);
    EXPECT_TRUE (document.getChild (1).isEquivalentTo (expected));

    nodeState().setProperty ("Bypassed", true, nullptr);
    EXPECT_FALSE (actions().getStandardSubPreset (effectNodeID, "Bright").getChild (1).hasProperty ("Bypassed"));
    EXPECT_FALSE (actions().getStandardSubPreset (42, "Bright").isValid());
}

TEST_F (SubPresetActions, AWrittenFileIsDefaultFormattedXmlWithItsMetaAndReplacesTheOldOneWhole)
{
    const auto file = groupFolder().getChildFile ("User/Bright.xml");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText ("<Old>" + juce::String::repeatedString ("stale ", 2000) + "</Old>"));

    ASSERT_TRUE (actions().writeSubPresetFile (actions().getStandardSubPreset (effectNodeID, "Bright"), file));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QRVTiravoNode>")) << text.substring (0, 80);
    EXPECT_FALSE (text.contains ("stale"));
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line ends in CR LF";
    EXPECT_TRUE (text.contains ("<Meta PRODUCT_ID=\"tiravo\" VERSION=\"1.4.0\"/>"));
    EXPECT_EQ (entriesOf (file.getParentDirectory()).joinIntoString ("|"), "Bright.xml") << "nothing is left beside it";
}

TEST_F (SubPresetActions, AFailedWriteLeavesTheOldFileAsItWas)
{
    const auto file = writeText ("User/Bright.xml", "<Old/>");
    // A hidden folder beside it that the save did not make, and a full disk: nothing can be written.
    const auto hidden = file.getSiblingFile (".Bright.xml.saving");
    ASSERT_TRUE (hidden.createDirectory());
    {
        const QRVScopedFileSizeLimit fullDisk (0);
        EXPECT_FALSE (actions().writeSubPresetFile (actions().getStandardSubPreset (effectNodeID, "Bright"), file));
    }
    EXPECT_EQ (file.loadFileAsString(), "<Old/>");
    EXPECT_TRUE (hidden.isDirectory()) << "a folder the save did not make stays";
    EXPECT_EQ (entriesOf (file.getParentDirectory()).joinIntoString ("|"), ".Bright.xml.saving|Bright.xml");

    // A folder in the way of the rename: the temporary file is cleaned up.
    const auto folderInTheWay = groupFolder().getChildFile ("User/Folder.xml");
    ASSERT_TRUE (folderInTheWay.getChildFile ("inside").create().wasOk());
    EXPECT_FALSE (actions().writeSubPresetFile (actions().getStandardSubPreset (effectNodeID, "Folder"), folderInTheWay));
    EXPECT_TRUE (folderInTheWay.getChildFile ("inside").existsAsFile());
    EXPECT_EQ (entriesOf (file.getParentDirectory()).joinIntoString ("|"), ".Bright.xml.saving|Bright.xml|Folder.xml")
        << "the file the save wrote is cleaned up";
}

TEST_F (SubPresetActions, AWriteTheDiskCutsShortLeavesTheOldFileAsItWasAndIsReported)
{
    const auto document = actions().getStandardSubPreset (effectNodeID, "Bright");
    const auto newSize = (size_t) saveSubPreset ("User/Scratch.xml", "Bright").getSize();
    ASSERT_GT (newSize, (size_t) 16);

    // Cut short at the start, after a byte, half way and one byte before the end.
    for (const auto limit : { (size_t) 0, (size_t) 1, newSize / 2, newSize - 1 })
    {
        SCOPED_TRACE ("file sizes limited to " + juce::String ((int) limit) + " bytes");
        const auto file = writeText ("User/Bright.xml", "<Old/>");

        bool written = true;
        {
            const QRVScopedFileSizeLimit diskFillsUp ((long) limit);
            written = actions().writeSubPresetFile (document, file);
        }

        EXPECT_FALSE (written) << "the write is reported as failed";
        EXPECT_EQ (file.loadFileAsString(), "<Old/>");
        EXPECT_EQ (entriesOf (file.getParentDirectory()).joinIntoString ("|"), "Bright.xml|Scratch.xml") << "nothing is left beside it";
    }
}

TEST_F (SubPresetActions, ASaveNeitherWritesIntoNorRemovesAnotherWritersFileBesideTheTarget)
{
    const auto document = actions().getStandardSubPreset (effectNodeID, "Bright");
    const auto ours = saveSubPreset ("Scratch/Bright.xml", "Bright").loadFileAsString();
    ASSERT_GT (ours.length(), 100);

    // Another process saves "Bright.xml" at the same moment, through the hidden name that is the
    // file's name alone; ours either goes through or meets a full disk meanwhile.
    struct Case { const char* name; long fileSizeLimit; bool saved; };
    for (const auto& c : { Case { "our save goes through", -1, true }, Case { "our save meets a full disk", 0, false } })
    {
        SCOPED_TRACE (c.name);
        const auto file = writeText ("User/Bright.xml", "<Old/>");
        HalfWayWriter other (file.getSiblingFile (".Bright.xml.saving"), othersText);

        const bool saved = c.fileSizeLimit < 0 ? actions().writeSubPresetFile (document, file)
                                               : qrvRunInChildProcess ([&]
                                                 {
                                                     qrvLimitFileSizes (c.fileSizeLimit);
                                                     return actions().writeSubPresetFile (document, file) ? 1 : 0;
                                                 }) == 1;
        EXPECT_EQ (saved, c.saved);
        EXPECT_EQ (file.loadFileAsString(), c.saved ? ours : juce::String ("<Old/>"));

        // The other save ends as it began: its whole text replaces the file, the last one to.
        other.finish();
        EXPECT_EQ (std::rename (other.path().c_str(), file.getFullPathName().toRawUTF8()), 0);
        EXPECT_EQ (file.loadFileAsString().toStdString(), othersText);
        EXPECT_EQ (entriesOf (file.getParentDirectory()).joinIntoString ("|"), "Bright.xml") << "nothing is left beside it";
    }
}

TEST_F (SubPresetActions, TheDefaultSubPresetIsNeverMadeOfAnotherWritersFileBesideIt)
{
    const auto ours = saveSubPreset ("Scratch/DEFAULT.xml", "DEFAULT").loadFileAsString();
    const auto file = groupFolder().getChildFile ("User/DEFAULT.xml");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    // Another instance makes the default at the same moment, through the hidden name that is the
    // file's name alone.
    HalfWayWriter other (file.getSiblingFile (".DEFAULT.xml.saving"), othersText);

    ASSERT_TRUE (actions().createDefaultSubPresetIfMissing (effectNodeID, group));
    EXPECT_EQ (file.loadFileAsString(), ours);

    // The other one ends its write and finds the default there: it leaves it and removes its own.
    other.finish();
    EXPECT_FALSE (QRVFileAccessHelpers::placeFileIfAbsent (other.path(), file.getFullPathName().toStdString()));
    EXPECT_EQ (file.loadFileAsString(), ours);
    EXPECT_EQ (unlink (other.path().c_str()), 0);
    EXPECT_EQ (entriesOf (file.getParentDirectory()).joinIntoString ("|"), "DEFAULT.xml") << "nothing is left beside it";
}

TEST_F (SubPresetActions, APopupItemShowsTheCapitalisedNameAndTicksTheCurrentOne)
{
    struct Case { const char* currentName; bool ticked; };
    const auto file = groupFolder().getChildFile ("User/warm lead.xml");

    for (const auto& c : { Case { "Warm Lead", true }, Case { "WARM LEAD", true }, Case { "warm lead", true },
                           Case { "", false }, Case { "Warm", false } })
    {
        const auto item = QRVSubPresetActions::constructItemForPopupMenu (7, file, c.currentName);
        EXPECT_EQ (item.text, "Warm Lead");
        EXPECT_EQ (item.itemID, 7);
        EXPECT_EQ (item.isTicked, c.ticked) << c.currentName;
    }
}

// The settings menu's resave passes every sub-preset through the node without a fade while the
// host's audio thread may be running: the node's suspension alone keeps its blocks away from the
// state being rewritten (its tree, its parameters' ramps). A block that reaches the node meanwhile
// is a race that ThreadSanitizer reports.
class SubPresetLoadTsan : public SubPresetActions
{
protected:
    const juce::Identifier limiting { "LimitingOption" };

    /** Two sub-presets that differ in the limiting option (2, then 1) and Morph (0.25, 0.75). */
    std::pair<juce::File, juce::File> saveFirstAndSecond()
    {
        nodeState().setProperty (limiting, 2, nullptr);
        morph().setValueNotifyingHost (0.25f);
        auto first = saveSubPreset ("Factory/First.xml", "First");
        nodeState().setProperty (limiting, 1, nullptr);
        morph().setValueNotifyingHost (0.75f);
        return { first, saveSubPreset ("Factory/Second.xml", "Second") };
    }
};

TEST_F (SubPresetLoadTsan, LoadsWithoutAFadeWhileBlocksRunKeepEveryBlockAwayFromTheNodeTheyRewrite)
{
    const auto [first, second] = saveFirstAndSecond();

    mProcessor.prepareToPlay (48000.0, 64);
    QRVTestAudioThread audio (mProcessor);
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return node().isPrepared() && audio.mBlocks > 10; }));

    for (int i = 0; i < 40; ++i)
    {
        const bool odd = i % 2 == 1;
        ASSERT_TRUE (actions().loadSubPreset (odd ? second : first, actions().getStandardSubPresetLoadFunction (effectNodeID), group, false));
        EXPECT_EQ ((int) nodeState()[limiting], odd ? 1 : 2);
        EXPECT_NEAR (morph().getValue(), odd ? 0.75f : 0.25f, 1.0e-6f);
        EXPECT_EQ (subPresetName(), odd ? "Second" : "First");

        const int target = audio.mBlocks + 2;
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return audio.mBlocks >= target; }));
    }

    EXPECT_FALSE (node().isSuspended());
    EXPECT_TRUE (fadeUntouched()) << "a load without a fade must not dip the audio";
}

// A host may prepare the instance on a thread of its own (JUCE's LV2 wrapper always, its VST3
// wrapper until the host lends its run loop) while a sub-preset loads on the message thread: the
// preparation and the load both bring the parameters' ramps to rest. Under ThreadSanitizer two
// writes of a ramp that no lock orders are a reported race.
TEST_F (SubPresetLoadTsan, AHostThatPreparesOnItsOwnThreadWhileSubPresetsLoadMeetsNoRace)
{
    const auto [first, second] = saveFirstAndSecond();

    mProcessor.prepareToPlay (48000.0, 64);
    std::atomic<bool> stop { false };
    std::atomic<int> preparations { 0 };
    std::thread host ([&]
    {
        for (int i = 0; ! stop; ++i, ++preparations)
            mProcessor.prepareToPlay (i % 2 == 0 ? 44100.0 : 48000.0, 64);
    });

    // The message thread's work starts once the host has prepared once, so that the two overlap
    // (a host thread that starts late could otherwise find it all done).
    while (preparations.load() == 0)
        std::this_thread::yield();

    for (int i = 0; i < 40; ++i)
    {
        const bool odd = i % 2 == 1;
        ASSERT_TRUE (actions().loadSubPreset (odd ? second : first, actions().getStandardSubPresetLoadFunction (effectNodeID), group, true));
        EXPECT_EQ ((int) nodeState()[limiting], odd ? 1 : 2);
        EXPECT_NEAR (morph().getValue(), odd ? 0.75f : 0.25f, 1.0e-6f);
    }

    stop = true;
    host.join();
    EXPECT_GT (preparations.load(), 0);
    EXPECT_TRUE (node().isPrepared());
    EXPECT_FALSE (node().isSuspended());
}

// A host saves on a thread of its own while the editor loads sub-presets and blocks run: each
// save is the instance with one sub-preset applied whole, its name, node properties and
// parameters together, never a mixture of two.
TEST_F (SubPresetLoadTsan, AHostsSavesWhileSubPresetsLoadAreEachOfOneSubPresetWhole)
{
    const auto [first, second] = saveFirstAndSecond();

    mProcessor.prepareToPlay (48000.0, 64);
    QRVTestAudioThread audio (mProcessor);
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return node().isPrepared() && audio.mBlocks > 10; }));

    std::atomic<bool> stop { false }, hostDone { false };
    int whole = 0;
    juce::StringArray mixtures;
    std::thread host ([&]
    {
        while (! stop)
        {
            juce::MemoryBlock chunk;
            mProcessor.getStateInformation (chunk);
            const auto document = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
            if (document == nullptr)
            {
                mixtures.add ("no document");
                continue;
            }

            const auto* state = document->getChildByName ("App_State");
            const auto* nodeElement = state->getChildByName ("Node_Properties")->getChildByName ("QRVTiravoNode_Main");
            const auto name = nodeElement->getStringAttribute ("SubPresetName");
            const auto limitingOption = nodeElement->getIntAttribute ("LimitingOption");
            const auto morphPosition = state->getChildByName ("Parameters")->getChildByName ("QRVTiravoNode_Main_Morph")->getDoubleAttribute ("unmapped_value");

            if (name != "First" && name != "Second")
                continue;

            const bool isFirst = name == "First";
            if (limitingOption == (isFirst ? 2 : 1) && std::abs (morphPosition - (isFirst ? 0.25 : 0.75)) < 1.0e-6)
                ++whole;
            else
                mixtures.add (name + " " + juce::String (limitingOption) + " " + juce::String (morphPosition));
        }
        hostDone = true;
    });

    for (int i = 0; i < 40; ++i)
    {
        ASSERT_TRUE (actions().loadSubPreset (i % 2 == 1 ? second : first, actions().getStandardSubPresetLoadFunction (effectNodeID), group, i % 4 < 2));
        const int target = audio.mBlocks + 2;
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return audio.mBlocks >= target; }));
    }

    stop = true;
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return hostDone.load(); }, qrvHangGuardMs));
    host.join();
    EXPECT_GT (whole, 0);
    EXPECT_TRUE (mixtures.isEmpty()) << mixtures.joinIntoString ("; ");
}

} // namespace
} // namespace QRVSubPresetActionsTest
