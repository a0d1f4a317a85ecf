/*
 * Exercises the folder getters, the path checks, the access check and the sorted preset listings
 * on real folders, links and permission bits. The fixture gives each test a data home of its own,
 * and expected paths are built from it by hand rather than taken from the getters. The access
 * check works through a path's parent first and then the path itself; it may add write permission
 * for the owner, but just inside the support root. What it found is read back from the log file,
 * so tests compare line counts or search for a text. Tests that take permissions away skip
 * themselves for root and restore folders that would hinder clean-up.
 */
#include "core/settings/QRVFolderManager.h"
#include "core/logging/QRVLogFileTestHelpers.h"
#include "support/QRVTestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QRVFolderManagerTest
{
namespace
{

namespace
{
    // A new fixture object is built for each test, so folders, permissions and links of one test
    // do not reach the next.
    class FolderManager : public ::testing::Test
    {
    protected:
        juce::File root() const { return mDataHome.getDataHome().getChildFile ("Varnel"); }

        // The mask drops the file type and keeps the set-user, set-group and sticky bits besides
        // the nine permission bits, so a lost special bit is noticed.
        static mode_t modeOf (const juce::File& file)
        {
            struct stat info {};
            stat (file.getFullPathName().toRawUTF8(), &info);
            return info.st_mode & 07777;
        }

        // A failed assertion in here ends this helper and not the test that called it; the test is
        // still marked as failed.
        static void setMode (const juce::File& file, mode_t mode)
        {
            ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), mode), 0);
        }

        // Built before the test body runs, so the getters resolve below it from the first call on.
        QRVTemporaryDataHome mDataHome;
    };

    // Reduces files to their names, so that a listing can be compared in order without its
    // temporary path.
    juce::StringArray names (const juce::Array<juce::File>& files)
    {
        juce::StringArray result;
        for (const auto& file : files)
            result.add (file.getFileName());
        return result;
    }

    const char* const rootSkipReason = "root passes every permission check, so no access is missing to report or add";
}

//==============================================================================
TEST_F (FolderManager, GettersLieBelowTheDataHomeAndCreateTheirWholeChain)
{
    // Nothing exists yet, so each folder found below was made by a getter.
    ASSERT_FALSE (root().exists());

    const auto user = QRVFolderManager::getUserSubPresetsFolder ("Tiravo");

    EXPECT_EQ (user, root().getChildFile ("Tiravo/SubPresets/Tiravo/User"));
    // Climbs from "User" up to the data home and checks each level on the way, which proves that
    // the deepest getter alone made the whole chain.
    for (auto folder = user; folder != mDataHome.getDataHome(); folder = folder.getParentDirectory())
        EXPECT_TRUE (folder.isDirectory()) << folder.getFullPathName();

    EXPECT_EQ (QRVFolderManager::getRootFolder(), root());
    EXPECT_EQ (QRVFolderManager::getAppFolder(), root().getChildFile ("Tiravo"));
    EXPECT_EQ (QRVFolderManager::getPresetsFolder(), root().getChildFile ("Tiravo/Presets"));
    EXPECT_EQ (QRVFolderManager::getUpdatesFolder(), root().getChildFile ("Tiravo/Updates"));
    EXPECT_TRUE (root().getChildFile ("Tiravo/Presets").isDirectory());
    EXPECT_TRUE (root().getChildFile ("Tiravo/Updates").isDirectory());
}

TEST_F (FolderManager, ChangelogCreatesUpdatesButNeitherTheVersionFolderNorTheFile)
{
    const auto changelog = QRVFolderManager::getUpdateChangelog ("1.4.1");

    EXPECT_EQ (changelog, root().getChildFile ("Tiravo/Updates/1.4.1/Changelog.txt"));
    EXPECT_TRUE (root().getChildFile ("Tiravo/Updates").isDirectory());
    // Asking for the path must not leave an empty version folder behind.
    EXPECT_FALSE (changelog.getParentDirectory().exists());
    EXPECT_FALSE (changelog.exists());
}

TEST_F (FolderManager, ChangelogOfAVersionThatIsNotADottedNumberIsRefusedAndLogged)
{
    // Any of these could name a path outside "Updates" or a file that no version has.
    for (const auto* version : { "..", "../..", "1.4.0/../../../x", "/etc", "", ".", "1..4", ".1", "1.", "v1.4.0", "1.4.0 ", "1.4\n" })
    {
        // The log keeps the lines of earlier rounds, so each round compares with the count it
        // started from. The new line then has the index "before".
        const auto before = qrvLogLinesContaining ("not a dotted number").size();

        EXPECT_EQ (QRVFolderManager::getUpdateChangelog (version), juce::File()) << version;

        const auto lines = qrvLogLinesContaining ("not a dotted number");
        ASSERT_EQ (lines.size(), before + 1) << version;
        EXPECT_EQ (qrvParseLogLine (lines[before]).level, "ERROR");
    }
    // A refused version leaves nothing below "Updates", neither a file nor a folder.
    EXPECT_FALSE (root().getChildFile ("Tiravo/Updates").getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 0);
}

TEST_F (FolderManager, APathIsTheProductsOwnOnlyBelowTheAppFolderAndThroughNoLink)
{
    const auto app = QRVFolderManager::getAppFolder();
    const auto elsewhere = mDataHome.getRoot().getChildFile ("Documents");
    // The folder behind the link really exists, so "Linked/inner" is refused because of the link
    // and not because it is missing.
    ASSERT_TRUE (elsewhere.getChildFile ("inner").createDirectory());
    ASSERT_TRUE (app.getChildFile ("Updates/1.5.0").createDirectory());
    // symlink takes the target first and the link second. One link lies directly in the app
    // folder, the other stands where a version folder would be.
    ASSERT_EQ (symlink (elsewhere.getFullPathName().toRawUTF8(), app.getChildFile ("Linked").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink (elsewhere.getFullPathName().toRawUTF8(), app.getChildFile ("Updates/1.6.0").getFullPathName().toRawUTF8()), 0);

    struct Case { juce::File file; bool own; };
    // A path that does not exist yet still counts as own, so it can be checked before anything is
    // created. A link is refused itself, as is what lies behind it. The path with ".." climbs out
    // of the app folder and ends beside it, and the app folder is not inside itself.
    for (const auto& c : { Case { app.getChildFile ("Updates/1.5.0"), true },
                           Case { app.getChildFile ("Updates/1.5.0/Changelog.txt"), true },
                           Case { app.getChildFile ("Updates/1.7.0/not/made/yet"), true },
                           Case { app.getChildFile ("Updates/1.6.0"), false },
                           Case { app.getChildFile ("Updates/1.6.0/Changelog.txt"), false },
                           Case { app.getChildFile ("Linked/inner"), false },
                           Case { juce::File (app.getFullPathName() + "/Updates/../../Elsewhere"), false },
                           Case { app, false },
                           Case { elsewhere, false },
                           Case { {}, false } })
        EXPECT_EQ (QRVFolderManager::isInsideAppFolderWithoutLinks (c.file), c.own) << c.file.getFullPathName();

    // A user who keeps the product's folder on another disk links it whole: what lies below is still its own.
    const auto moved = mDataHome.getRoot().getChildFile ("Disk/Tiravo");
    ASSERT_TRUE (moved.getParentDirectory().createDirectory());
    // The 1.6.0 link moves along with the folder. It is refused again at the end, so a link at the
    // app folder itself is accepted while one below it is not.
    ASSERT_TRUE (app.moveFileTo (moved));
    ASSERT_EQ (symlink (moved.getFullPathName().toRawUTF8(), app.getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (QRVFolderManager::isInsideAppFolderWithoutLinks (app.getChildFile ("Updates/1.5.0")));
    EXPECT_FALSE (QRVFolderManager::isInsideAppFolderWithoutLinks (app.getChildFile ("Updates/1.6.0")));
}

TEST_F (FolderManager, ValReturnsWhatIsThereAndCreatesOnlyWhenAsked)
{
    // Neither "a" nor "b" exists, so the call that creates has to make both levels.
    const auto folder = mDataHome.getRoot().getChildFile ("a/b");

    EXPECT_EQ (QRVFolderManager::val (folder, false), folder);
    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (QRVFolderManager::val (folder, true), folder);
    EXPECT_TRUE (folder.isDirectory());

    // A file of that name counts as present: it is returned untouched.
    const auto file = mDataHome.getRoot().getChildFile ("plain");
    ASSERT_TRUE (file.replaceWithText ("x"));
    EXPECT_EQ (QRVFolderManager::val (file, true), file);
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (FolderManager, SupportRootThatCannotBeCreatedStillGivesPathsAndFailsTheCheck)
{
    // A data home that is a plain file: nothing can be created below it, not even by root.
    const auto blocker = mDataHome.getRoot().getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    // Set before the first getter call of this test, so that the paths below resolve under the
    // plain file.
    setenv ("XDG_DATA_HOME", blocker.getFullPathName().toRawUTF8(), 1);

    const auto blockedRoot = blocker.getChildFile ("Varnel");
    // Getters return the path even when they could not create the folder; a caller learns of the
    // failure from the access check, not from an empty path.
    EXPECT_EQ (QRVFolderManager::getRootFolder(), blockedRoot);
    EXPECT_EQ (QRVFolderManager::getUserSubPresetsFolder ("Tiravo"), blockedRoot.getChildFile ("Tiravo/SubPresets/Tiravo/User"));
    EXPECT_FALSE (QRVFolderManager::verifyReadWriteAccess (QRVFolderManager::getAppFolder()));
    EXPECT_TRUE (QRVFolderManager::getPresetFolders().isEmpty());
    EXPECT_TRUE (blocker.existsAsFile());
}

//==============================================================================
TEST_F (FolderManager, MissingParentFailsForEveryUserWithTheParentNamed)
{
    // The one failure that holds for root too.
    QRVFolderManager::getAppFolder();
    // The app folder is made just above, so the first missing level is exactly this one.
    const auto missing = root().getChildFile ("Tiravo/Nowhere");

    EXPECT_FALSE (QRVFolderManager::verifyReadWriteAccess (missing.getChildFile ("file.txt")));

    const auto lines = qrvLogLinesContaining ("DOES NOT EXIST");
    ASSERT_EQ (lines.size(), 1);
    const auto line = qrvParseLogLine (lines[0]);
    EXPECT_EQ (line.level, "ERROR");
    EXPECT_EQ (line.tag, "");
    // The line names the missing folder and not the file that was asked about.
    EXPECT_EQ (line.text, "PARENT DOES NOT EXIST OR IS NOT DIRECTORY: " + missing.getFullPathName());
}

TEST_F (FolderManager, FileThatDoesNotExistInAWritableFolderPassesSilently)
{
    const auto app = QRVFolderManager::getAppFolder();
    // Counts the whole log, so a line of any level or wording would be noticed.
    const auto linesBefore = qrvReadLogLines().size();

    // For a file that does not exist yet, a writable parent is enough.
    EXPECT_TRUE (QRVFolderManager::verifyReadWriteAccess (app.getChildFile ("new.settings")));
    EXPECT_TRUE (QRVFolderManager::verifyReadWriteAccess (app));
    EXPECT_EQ (qrvReadLogLines().size(), linesBefore);
}

TEST_F (FolderManager, ReadOnlyFileInsideTheRootGainsOwnerWriteOnly)
{
    if (qrvIsRunningAsRoot())
        GTEST_SKIP() << rootSkipReason;

    const auto file = QRVFolderManager::getAppFolder().getChildFile ("global.settings");
    ASSERT_TRUE (file.replaceWithText ("x"));
    setMode (file, 0444);

    EXPECT_TRUE (QRVFolderManager::verifyReadWriteAccess (file));

    // 0444 with owner write (0200) added is 0644.
    EXPECT_EQ (modeOf (file), (mode_t) 0644) << "owner write added, group and others untouched";
    const auto lines = qrvLogLinesContaining ("MISSING WRITE ACCESS");
    ASSERT_EQ (lines.size(), 1);
    // The level is padded to five characters, the length of "ERROR", hence the blank at its end.
    EXPECT_EQ (qrvParseLogLine (lines[0]).level, "WARN ");
    EXPECT_EQ (qrvParseLogLine (lines[0]).text, "MISSING WRITE ACCESS: " + file.getFullPathName());
}

TEST_F (FolderManager, ReadOnlyParentInsideTheRootGainsOwnerWriteAndKeepsItsSpecialBits)
{
    if (qrvIsRunningAsRoot())
        GTEST_SKIP() << rootSkipReason;

    const auto folder = QRVFolderManager::getPresetsFolder().getChildFile ("Pack");
    ASSERT_TRUE (folder.createDirectory());
    // Set-group bit, with read and search but no write for anyone.
    setMode (folder, 02555);

    EXPECT_TRUE (QRVFolderManager::verifyReadWriteAccess (folder.getChildFile ("Bass.xml")));

    // 02555 with owner write added is 02755. Had the mode been rebuilt from the nine permission
    // bits alone, the leading 2 would be gone.
    EXPECT_EQ (modeOf (folder), (mode_t) 02755);
    EXPECT_EQ (qrvLogLinesContaining ("PARENT MISSING WRITE ACCESS: " + folder.getFullPathName()).size(), 1);
    EXPECT_EQ (qrvLogLinesContaining ("FAILED").size(), 0);
}

TEST_F (FolderManager, UnreadableParentFailsEvenWhenTheFileWouldBeReadable)
{
    if (qrvIsRunningAsRoot())
        GTEST_SKIP() << rootSkipReason;

    const auto folder = QRVFolderManager::getPresetsFolder().getChildFile ("Locked");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Bass.xml");
    ASSERT_TRUE (file.replaceWithText ("<x/>"));
    // Write and search without read: the file could still be opened by its name, but the folder
    // cannot be listed. The failure therefore comes from the parent alone.
    setMode (folder, 0333);

    EXPECT_FALSE (QRVFolderManager::verifyReadWriteAccess (file));
    // Restored ahead of the assertions, one of which can end the test early: a folder that cannot
    // be listed cannot be emptied either.
    setMode (folder, 0755);

    const auto lines = qrvLogLinesContaining ("MISSING READ ACCESS");
    ASSERT_EQ (lines.size(), 1);
    EXPECT_EQ (qrvParseLogLine (lines[0]).text, "PARENT MISSING READ ACCESS: " + folder.getFullPathName());
    // Missing read access is an error and is not repaired, unlike the missing write access above,
    // which is a warning once it was added.
    EXPECT_EQ (qrvParseLogLine (lines[0]).level, "ERROR");
}

TEST_F (FolderManager, WriteAccessIsNeverAddedOutsideTheSupportRoot)
{
    if (qrvIsRunningAsRoot())
        GTEST_SKIP() << rootSkipReason;

    // A read-only folder outside the root, reached directly and through a link inside the root.
    const auto outside = mDataHome.getRoot().getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_TRUE (outside.getChildFile ("data.xml").replaceWithText ("x"));
    // The file is written and locked before its folder, as a folder without write permission takes
    // no new file.
    setMode (outside.getChildFile ("data.xml"), 0444);
    setMode (outside, 0555);

    const auto link = QRVFolderManager::getAppFolder().getChildFile ("link");
    ASSERT_TRUE (outside.createSymbolicLink (link, false));

    // The second and third paths lie inside the root by their text, yet their parent resolves to
    // the folder outside. What counts is where the link leads.
    EXPECT_FALSE (QRVFolderManager::verifyReadWriteAccess (outside.getChildFile ("new.xml")));
    EXPECT_FALSE (QRVFolderManager::verifyReadWriteAccess (link.getChildFile ("new.xml")));
    EXPECT_FALSE (QRVFolderManager::verifyReadWriteAccess (link.getChildFile ("data.xml")));

    EXPECT_EQ (modeOf (outside), (mode_t) 0555);
    EXPECT_EQ (modeOf (outside.getChildFile ("data.xml")), (mode_t) 0444);
    // One line for each of the three calls. The read-only file behind the link also stops at its
    // parent.
    EXPECT_EQ (qrvLogLinesContaining ("PARENT FAILED TO ADD WRITE ACCESS").size(), 3);
    setMode (outside, 0755);
}

//==============================================================================
TEST_F (FolderManager, PresetFilesSortNaturallyByNameWhateverTheirDepth)
{
    // The names mix upper and lower case, one and two digits, and three depths. create() makes the
    // missing parent folders as well.
    const auto pack = QRVFolderManager::getPresetsFolder().getChildFile ("Factory");
    for (const auto* path : { "Preset 10.xml", "preset 2.xml", "Preset 1.xml", "Chord.xml", "Deep/Bass.xml",
                              "Deep/Deeper/Alpha 3.xml", "notes.txt", "Deep/readme" })
        ASSERT_TRUE (pack.getChildFile (path).create());

    // "Alpha 3" comes first although it lies deepest, "preset 2" stands between 1 and 10 because
    // digits compare as numbers, and the two files without the .xml extension are left out.
    EXPECT_EQ (names (QRVFolderManager::getPresetsForFolder (pack)),
               juce::StringArray ({ "Alpha 3.xml", "Bass.xml", "Chord.xml", "Preset 1.xml", "preset 2.xml", "Preset 10.xml" }));
    EXPECT_TRUE (QRVFolderManager::getPresetsForFolder (pack.getChildFile ("Missing")).isEmpty());
}

TEST_F (FolderManager, AFileNameNoStringCanHoldIsLeftOutOfEveryListingAndLogged)
{
    // A pack unpacked with an overlong sequence in a name (an overlong zero here): JUCE's own
    // listing would write past the name's copies; the preset lists leave it out and say so.
    const auto pack = QRVFolderManager::getPresetsFolder().getChildFile ("Pack");
    ASSERT_TRUE (pack.getChildFile ("Kept.xml").create());
    // Built as raw bytes and written through a standard stream, since the name must not pass
    // through a juce::String on its way to the disk.
    const auto hostile = pack.getFullPathName().toStdString() + "/x\xc0\x80" + std::string (40, 'y') + ".xml";
    ASSERT_TRUE ((bool) (std::ofstream (hostile) << "x"));

    EXPECT_EQ (names (QRVFolderManager::getPresetsForFolder (pack)), juce::StringArray ({ "Kept.xml" }));
    EXPECT_EQ (names (QRVFolderManager::getPresetFolders()), juce::StringArray ({ "Pack" }));
    // The count and the folder are logged, but not the name itself.
    EXPECT_EQ (qrvLogLinesContaining ("Left out 1 entries whose names cannot be read safely. path=" + pack.getFullPathName()).size(), 1);
}

TEST_F (FolderManager, FolderListingsHoldOnlyDirectSubFoldersInNaturalOrder)
{
    const auto presets = QRVFolderManager::getPresetsFolder();
    for (const auto* path : { "Pack 10/x.xml", "pack 9/x.xml", "Pack 1/Inner/x.xml", ".hidden/x.xml" })
        ASSERT_TRUE (presets.getChildFile (path).create());
    ASSERT_TRUE (presets.getChildFile ("loose.xml").create());

    // "Inner" lies one level too deep and "loose.xml" is a file, so both are missing. A hidden
    // folder is listed like the others.
    EXPECT_EQ (names (QRVFolderManager::getPresetFolders()), juce::StringArray ({ ".hidden", "Pack 1", "pack 9", "Pack 10" }));

    const auto group = QRVFolderManager::getSubPresetsFolder ("Tiravo");
    // Empty until a folder is made below the group. The next call creates "User", and "Factory" is
    // added by hand to show the order.
    EXPECT_TRUE (QRVFolderManager::getSubPresetFolders ("Tiravo").isEmpty());
    QRVFolderManager::getUserSubPresetsFolder ("Tiravo");
    ASSERT_TRUE (group.getChildFile ("Factory").createDirectory());
    EXPECT_EQ (names (QRVFolderManager::getSubPresetFolders ("Tiravo")), juce::StringArray ({ "Factory", "User" }));
}

TEST (FileNameComparator, ComparesFileNamesOnlyNaturallyAndWithoutCase)
{
    // The first pair would sort the other way as plain text, since "1" comes before "2". In the
    // second, folder and case differ and the names still count as equal.
    const struct { const char* first; const char* second; int sign; } cases[] {
        { "/a/Preset 2.xml", "/b/Preset 10.xml", -1 },
        { "/z/preset 2.xml", "/a/Preset 2.xml", 0 },
        { "/a/Bass.xml", "/a/b/Chord.xml", -1 },
        { "/x/Chord.xml", "/x/Bass.xml", 1 },
    };
    for (const auto& c : cases)
    {
        const int result = QRVFileNameComparator::compareElements (juce::File (c.first), juce::File (c.second));
        // Reduces the result to -1, 0 or 1, because a comparator promises a sign and not a size.
        EXPECT_EQ ((result > 0) - (result < 0), c.sign) << c.first << " vs " << c.second;
    }
}

TEST (FolderManagerNames, ForbiddenCharactersAreListedOnceInListOrder)
{
    // The order follows the list and not the name: "a/b:c" gives ":/", as the colon stands ahead
    // of the slash there. Repeated characters are reported once, and an empty name has none.
    const struct { const char* name; const char* found; } cases[] {
        { "Warm Pad", "" },
        { "a/b:c", ":/" },
        { "What?<", "<?" },
        { "x**y||", "|*" },
        { "<>:\"/\\|?*", "<>:\"/\\|?*" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QRVFolderManager::findForbiddenCharacters (c.name), juce::String (c.found)) << c.name;
}

} // namespace
} // namespace QRVFolderManagerTest
