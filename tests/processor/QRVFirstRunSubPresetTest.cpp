/*
 * Constructs the real processor on differently prepared support folders and compares the user's
 * sub-preset folder with what each table row expects, down to file texts, warnings and leftovers.
 * Where the instance made the default itself, the file is also compared with the node's state and
 * loaded back. A second instance then has to leave the first expected file as it was. Two further
 * tests call the file helpers directly, to pin down that placing a file fails when the target
 * exists and what remains on disk afterwards.
 */
#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/presets/QRVSubPresetActions.h"
#include "core/settings/QRVFolderManager.h"
#include "platform/QRVFileAccessHelpers.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLogCapture.h"

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

// The first run: a fresh instance gives the user's sub-preset folder the "DEFAULT.xml" that the
// initialise entry, next, previous and random rely on, made from the node's default state, and
// never touches one that is there.

namespace QRVFirstRunSubPresetTest
{
namespace
{

// This is a node ID. The 3 given to getParameterForID further down is a parameter ID and does not
// follow this constant.
constexpr int effectNodeID = 3;
const juce::String group { "Tiravo" };

// The path is worked out at each call, so it follows the data home of the case that is running; a
// stored path would outlast its case.
juce::File userFolder() { return QRVFolderManager::getRootFolder().getChildFile ("Tiravo/SubPresets/Tiravo/User"); }
juce::File defaultFile() { return userFolder().getChildFile ("DEFAULT.xml"); }

struct FirstRunCase
{
    const char* name;
    /** Prepares the support folder before the instance is made. */
    std::function<void()> prepare;
    /** What the user folder holds afterwards: file name -> text ("" for "made by the instance"). */
    std::map<juce::String, juce::String> expectedFiles;
    // Set for a case that depends on chmod; the loop skips it when the tests run as root.
    bool needsPermissionBits = false;
    // The exact number of log lines about the failed creation that constructing one instance must
    // give, so a repeated warning fails the case as well as a lacking one.
    int warnings = 0;
};

TEST (QRVFirstRunSubPreset, TheDefaultSubPresetIsMadeOnceAndNeverReplaced)
{
    // It names itself "Mine" and is compared as text, so both a replacement by the default and a
    // mere reformatting of the file would show.
    const juce::String usersOwn { "<QRVTiravoNode><Meta/><Node_Properties SubPresetName=\"Mine\"/></QRVTiravoNode>" };

    // An empty file map, as in the last two rows, means that no file may be found, and it also
    // skips the check with the second instance. The lambdas that write usersOwn capture it by
    // reference, which holds because the table is used within this function.
    const FirstRunCase cases[] = {
        { "empty support folder", [] {}, { { "DEFAULT.xml", "" } } },
        { "empty user folder", [] { ASSERT_TRUE (userFolder().createDirectory()); }, { { "DEFAULT.xml", "" } } },
        { "the user's DEFAULT.xml is kept",
          [&] { ASSERT_TRUE (userFolder().createDirectory()); ASSERT_TRUE (defaultFile().replaceWithText (usersOwn)); },
          { { "DEFAULT.xml", usersOwn } } },
        { "a default in other case is the default",
          [&] { ASSERT_TRUE (userFolder().createDirectory()); ASSERT_TRUE (userFolder().getChildFile ("default.xml").replaceWithText (usersOwn)); },
          { { "default.xml", usersOwn } } },
        { "other sub-presets stay beside it",
          [&] { ASSERT_TRUE (userFolder().createDirectory()); ASSERT_TRUE (userFolder().getChildFile ("Warm.xml").replaceWithText (usersOwn)); },
          { { "DEFAULT.xml", "" }, { "Warm.xml", usersOwn } } },
        { "a read-only user folder",
          [] { ASSERT_TRUE (userFolder().createDirectory()); ASSERT_EQ (chmod (userFolder().getFullPathName().toRawUTF8(), 0555), 0); },
          {}, true, 1 },
        { "a file where the user folder belongs",
          [&] { ASSERT_TRUE (userFolder().getParentDirectory().createDirectory()); ASSERT_TRUE (userFolder().replaceWithText ("x")); },
          {}, false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.needsPermissionBits && qrvIsRunningAsRoot())
            continue;   // permission bits do not stop root

        // A new data home per case keeps the files of one case from the next. It has to exist
        // before prepare writes into the support folder, and it is declared before the processor
        // so that it outlives it.
        const QRVTemporaryDataHome dataHome;
        // A failed ASSERT inside prepare returns from that lambda alone: the failure is recorded,
        // but the case still runs on.
        c.prepare();

        std::optional<QRVTestLogCapture> log;
        // Capturing starts before the processor is constructed, because the default is made, and a
        // failure logged, during construction. The lines are counted before the capture ends.
        log.emplace();
        std::optional<TiravoAudioProcessor> processor;
        processor.emplace();
        const auto warnings = log->countLinesContaining ("Could not create the default sub-preset");
        log.reset();
        // This lifts the 0555 of the read-only case. It must come after the construction, or the
        // instance could write its file and the expected warning would not appear.
        chmod (userFolder().getFullPathName().toRawUTF8(), 0755);

        EXPECT_EQ (warnings, c.warnings);
        EXPECT_TRUE (processor->getActionableIssueManager()->getAllIssues().empty()) << "nothing for the user to deal with";

        std::map<juce::String, juce::String> found;
        // In the case with a file in the folder's place there is nothing to iterate over, and
        // found stays empty.
        if (userFolder().isDirectory())
            for (const auto& entry : juce::RangedDirectoryIterator (userFolder(), false, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles))
                found[entry.getFile().getFileName()] = entry.getFile().loadFileAsString();
        EXPECT_EQ (found.size(), c.expectedFiles.size());
        // This count includes hidden entries and folders, which the listing above leaves out.
        // DEFAULT.xml with a leftover dot file beside it would give found.size() 1 but entries 2.
        const auto entries = userFolder().isDirectory() ? userFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories) : 0;
        EXPECT_EQ (entries, (int) found.size()) << "no half-written file left";

        for (const auto& [name, text] : c.expectedFiles)
        {
            // Checking for the name first matters because found[name] would insert an empty text
            // for a name that is not there. Together with the equal sizes above, it shows that the
            // two sets of names match.
            ASSERT_EQ (found.count (name), 1u) << name;
            if (text.isNotEmpty())
            {
                EXPECT_EQ (found[name], text) << name << " untouched";
                continue;
            }

            // Made from the fresh node: the same document as the node's state now, as a
            // sub-preset named DEFAULT of this product.
            auto& actions = *processor->getPresetManagerInterface()->getSubPresetActions();
            // parseXML returns null for text that is not well formed, so this also catches a
            // cut-off file before it is dereferenced.
            const auto written = juce::parseXML (found[name]);
            ASSERT_NE (written, nullptr);
            const auto document = juce::ValueTree::fromXml (*written);
            EXPECT_EQ (document.getType().toString(), "QRVTiravoNode");
            EXPECT_EQ (document.getChildWithName ("Meta")["PRODUCT_ID"].toString().isNotEmpty(), true);
            EXPECT_EQ (document.getChildWithName ("Node_Properties")["SubPresetName"].toString(), "DEFAULT");
            // Taken before the parameter is changed below, because it mirrors the node's present
            // state and would otherwise differ from the file.
            auto fresh = actions.getStandardSubPreset (effectNodeID, "DEFAULT");
            auto writtenProperties = document.getChildWithName ("Node_Properties");
            // isEquivalentTo compares properties and children by content; == on two ValueTrees
            // would ask whether they share the same underlying node, which these never do.
            EXPECT_TRUE (writtenProperties.isEquivalentTo (fresh.getChildWithName ("Node_Properties")));
            EXPECT_TRUE (document.getChildWithName ("Parameters").isEquivalentTo (fresh.getChildWithName ("Parameters")));

            // The initialise entry's load brings a changed instance back to the default.
            auto& morph = *processor->getParameterManagerInterface()->getParameterForID (3);
            const auto defaultMorph = morph.getValue();
            // The new value is at least 0.4 away from any default between 0 and 1: a default of
            // 0.5 gives 0.9 and one of 0.7 gives 0.1. The load that follows must therefore really
            // move the parameter to pass.
            morph.setValueNotifyingHost (defaultMorph > 0.5f ? 0.1f : 0.9f);
            ASSERT_TRUE (actions.loadSubPreset (defaultFile(), actions.getStandardSubPresetLoadFunction (effectNodeID), group, false));
            EXPECT_FLOAT_EQ (morph.getValue(), defaultMorph);

            // And the browse order has something to step through.
            EXPECT_TRUE (actions._getMasterFileList (group).contains (defaultFile()));
        }

        // A second instance on the same disk changes nothing.
        if (! c.expectedFiles.empty())
        {
            // The map is sorted by name, so in the case with Warm.xml the first entry is
            // DEFAULT.xml, the file an instance might rewrite.
            const auto before = userFolder().getChildFile (c.expectedFiles.begin()->first).loadFileAsString();
            // The time is compared as well, since rewriting the file with identical text would
            // pass the comparison of contents.
            const auto modified = userFolder().getChildFile (c.expectedFiles.begin()->first).getLastModificationTime();
            TiravoAudioProcessor second;
            EXPECT_EQ (userFolder().getChildFile (c.expectedFiles.begin()->first).loadFileAsString(), before);
            EXPECT_EQ (userFolder().getChildFile (c.expectedFiles.begin()->first).getLastModificationTime(), modified);
        }
        // The first instance lives until here, so the second one was constructed beside it.
        processor.reset();
    }
}

TEST (QRVFileAccessHelpers, PlacingAFileNeverReplacesOneThatIsThere)
{
    const QRVTemporaryDataHome dataHome;
    const auto folder = dataHome.getRoot().getChildFile ("place");
    ASSERT_TRUE (folder.createDirectory());
    const auto source = folder.getChildFile (".new"), target = folder.getChildFile ("target.xml");

    ASSERT_TRUE (source.replaceWithText ("new"));
    // A successful placement acts as a move: the target has the text and the source name is gone.
    // That is why the source has to be written again before the next attempt.
    EXPECT_TRUE (QRVFileAccessHelpers::placeFileIfAbsent (source.getFullPathName().toStdString(), target.getFullPathName().toStdString()));
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_FALSE (source.exists());

    ASSERT_TRUE (source.replaceWithText ("newer"));
    EXPECT_FALSE (QRVFileAccessHelpers::placeFileIfAbsent (source.getFullPathName().toStdString(), target.getFullPathName().toStdString()));
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (source.loadFileAsString(), "newer") << "the source stays for the caller to remove";

    // An empty source path and a source that does not exist both report failure through the return
    // value.
    EXPECT_FALSE (QRVFileAccessHelpers::placeFileIfAbsent ("", target.getFullPathName().toStdString()));
    EXPECT_FALSE (QRVFileAccessHelpers::placeFileIfAbsent (folder.getChildFile ("missing").getFullPathName().toStdString(),
                                                           folder.getChildFile ("other").getFullPathName().toStdString()));
}

TEST (QRVFileAccessHelpers, PlacingBytesNeverReplacesAFileThatIsThereAndLeavesNothingBesideIt)
{
    const QRVTemporaryDataHome dataHome;
    const auto folder = dataHome.getRoot().getChildFile ("place");
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("target.xml").getFullPathName().toStdString();
    // Binds the target, so that the two calls below differ in their text alone and the second one
    // meets the file made by the first.
    const auto place = [&] (const std::string& text, std::string& error)
    {
        return QRVFileAccessHelpers::placeFileWithBytesIfAbsent (target, text.data(), text.size(), error);
    };

    std::string error;
    EXPECT_TRUE (place ("new", error));
    EXPECT_FALSE (place ("newer", error));
    EXPECT_FALSE (error.empty());
    EXPECT_EQ (folder.getChildFile ("target.xml").loadFileAsString(), "new");
    // Hidden entries count here too, so a temporary file left by either the successful or the
    // refused call would make it 2.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "nothing is left beside it";

    // Cleared so that the message checked below can only come from the next call and not from the
    // refused one before it.
    error.clear();
    // The parent folder does not exist. The call must fail with a message and must not create the
    // folder on its way.
    EXPECT_FALSE (QRVFileAccessHelpers::placeFileWithBytesIfAbsent (folder.getChildFile ("missing/target.xml").getFullPathName().toStdString(),
                                                                    "x", 1, error));
    EXPECT_FALSE (error.empty());
    EXPECT_FALSE (folder.getChildFile ("missing").exists());
}

} // namespace
} // namespace QRVFirstRunSubPresetTest
