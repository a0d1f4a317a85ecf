/*
 * Checks the small helpers that ask Linux about the machine, locale, clock, support folder and
 * files. Tests that depend on the environment change it through scoped objects, which put the old
 * values back in reverse order of creation. The file tests work in a temporary folder and compare
 * the state on disk before and after a call, because a refused read or failed save must leave
 * things as they were. Saving is tried with very long names, through links, and under a file size
 * limit in a child process.
 */
#include "platform/QRVFileAccessHelpers.h"
#include "platform/QRVLocaleHelpers.h"
#include "platform/QRVSupportFolderHelpers.h"
#include "platform/QRVSystemInfoHelpers.h"
#include "platform/QRVTimeHelpers.h"
#include "support/QRVHostileStoredContent.h"
#include "support/QRVTestEnvironment.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace QRVPlatformHelpersTest
{
namespace
{

namespace
{
    /** Sets (or unsets, for nullptr) one environment variable for the lifetime of the object. */
    class ScopedEnv
    {
    public:
        // Copies the old value before changing anything, since the pointer from getenv may not
        // survive setenv. Whether the variable existed is kept apart from its text, so one that
        // was set but empty comes back as empty and not as unset.
        ScopedEnv (const char* name, const char* value) : mName (name)
        {
            if (const char* old = std::getenv (name))
                mOld = std::string (old), mHadOld = true;
            if (value != nullptr)
                setenv (name, value, 1);
            else
                unsetenv (name);
        }
        // Objects for the same variable may be nested: the inner one restores the outer one's
        // value, then the outer one restores the original.
        ~ScopedEnv()
        {
            if (mHadOld)
                setenv (mName.c_str(), mOld.c_str(), 1);
            else
                unsetenv (mName.c_str());
        }

    private:
        std::string mName, mOld;
        bool mHadOld = false;
    };
}

TEST (SystemInfoHelpers, ParsesCpuInfoText)
{
    // The sample has a tab before the colon, trailing spaces after the model name, and "model
    // name" ahead of "model", so a search by prefix would return the wrong line for "model".
    const std::string cpuInfo = "processor\t: 0\nvendor_id\t: GenuineIntel\n"
                                "model name\t: Intel(R) Xeon(R) CPU @ 2.20GHz  \nmodel\t\t: 85\n";
    EXPECT_EQ (QRVSystemInfoHelpers::findCpuInfoValue (cpuInfo, "vendor_id"), "GenuineIntel");
    EXPECT_EQ (QRVSystemInfoHelpers::findCpuInfoValue (cpuInfo, "model name"), "Intel(R) Xeon(R) CPU @ 2.20GHz");
    EXPECT_EQ (QRVSystemInfoHelpers::findCpuInfoValue (cpuInfo, "model"), "85");
    EXPECT_EQ (QRVSystemInfoHelpers::findCpuInfoValue (cpuInfo, "flags"), "");
}

TEST (SystemInfoHelpers, ReadsThisMachine)
{
    EXPECT_LE (QRVSystemInfoHelpers::getCpuBrandString().size(), 64u);
    // Every x86-64 Linux reports its vendor; memory agrees with sysconf's own page arithmetic.
    EXPECT_EQ (QRVSystemInfoHelpers::getCpuVendor().size(), 12u);
    EXPECT_EQ (QRVSystemInfoHelpers::getPhysicalMemoryBytes(),
               (std::uint64_t) sysconf (_SC_PHYS_PAGES) * (std::uint64_t) sysconf (_SC_PAGE_SIZE));
    EXPECT_GT (QRVSystemInfoHelpers::getPhysicalMemoryBytes(), 0u);
}

TEST (LocaleHelpers, CountryCodeFromLocaleNames)
{
    // The country is the two letters after the underscore, in capitals, with encoding and modifier
    // dropped: "de_AT.UTF-8@euro" gives "AT" and "fr_ca" gives "CA". Three letters, a digit or no
    // underscore give an empty text.
    const std::pair<const char*, const char*> cases[] = {
        { "en_US.UTF-8", "US" }, { "de_AT.UTF-8@euro", "AT" }, { "fr_ca", "CA" }, { "pt_BR", "BR" },
        { "C", "" },             { "POSIX", "" },              { "C.UTF-8", "" }, { "", "" },
        { "en", "" },            { "en_USA.UTF-8", "" },       { "en_1X", "" },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ (QRVLocaleHelpers::countryCodeFromLocaleName (name), expected) << name;
}

TEST (LocaleHelpers, FollowsThePosixPrecedence)
{
    ScopedEnv lang ("LANG", "en_GB.UTF-8");
    {
        // All three variables are set to different countries, so the answer shows which one won.
        ScopedEnv all ("LC_ALL", "de_DE.UTF-8");
        ScopedEnv messages ("LC_MESSAGES", "fr_FR.UTF-8");
        EXPECT_EQ (QRVLocaleHelpers::getCountryCode(), "DE");
    }
    {
        // An empty LC_ALL counts as unset, and with LC_MESSAGES gone the search reaches LANG.
        ScopedEnv all ("LC_ALL", "");
        ScopedEnv messages ("LC_MESSAGES", nullptr);
        EXPECT_EQ (QRVLocaleHelpers::getCountryCode(), "GB");
    }
    {
        // "C" is a real setting: it ends the search with no country, although LANG still names GB.
        ScopedEnv all ("LC_ALL", "C");
        EXPECT_EQ (QRVLocaleHelpers::getCountryCode(), "");
    }
    ScopedEnv all ("LC_ALL", nullptr);
    ScopedEnv messages ("LC_MESSAGES", nullptr);
    // A second object on LANG is needed because the first only restores it at the end of the test.
    // This one goes first and puts en_GB back, then lang restores what was there before.
    ScopedEnv unsetLang ("LANG", nullptr);
    EXPECT_EQ (QRVLocaleHelpers::getCountryCode(), "");
}

TEST (TimeHelpers, TicksAreMonotonicAndScaled)
{
    // One tick is a nanosecond, so the 20 ms sleep below is at least 20,000,000 ticks, or 0.020
    // seconds.
    EXPECT_EQ (QRVTimeHelpers::getHighResolutionTicksPerSecond(), 1000000000);
    const auto start = QRVTimeHelpers::getHighResolutionTicks();
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    const auto elapsed = QRVTimeHelpers::ticksToSeconds (QRVTimeHelpers::getHighResolutionTicks() - start);
    EXPECT_GE (elapsed, 0.020);
    // Loose on purpose, as a busy machine may wake the thread late; it still catches a wrong
    // scale.
    EXPECT_LT (elapsed, 5.0);
}

TEST (SupportFolderHelpers, RootFollowsXdgDataHome)
{
    QRVTemporaryDataHome home;
    EXPECT_EQ (QRVSupportFolderHelpers::getSupportFolderRoot(),
               home.getDataHome().getChildFile ("Varnel").getFullPathName().toStdString());

    {
        // With the variable gone, the path is built below the temporary root, which stands in for
        // the user's home.
        ScopedEnv dataHome ("XDG_DATA_HOME", nullptr);
        EXPECT_EQ (QRVSupportFolderHelpers::getSupportFolderRoot(),
                   home.getRoot().getFullPathName().toStdString() + "/.local/share/Varnel");
    }
    {
        // A relative data home is invalid and falls back to the default.
        ScopedEnv dataHome ("XDG_DATA_HOME", "relative/path");
        EXPECT_EQ (QRVSupportFolderHelpers::getDataHome(),
                   home.getRoot().getFullPathName().toStdString() + "/.local/share");
    }
    {
        // The trailing slash must not be doubled when the folder name is added.
        ScopedEnv dataHome ("XDG_DATA_HOME", "/tmp/some/where/");
        EXPECT_EQ (QRVSupportFolderHelpers::getSupportFolderRoot(), "/tmp/some/where/Varnel");
    }
}

TEST (FileAccessHelpers, ChecksExistenceAndPermissions)
{
    QRVTemporaryDataHome home;
    const auto folder = home.getRoot().getChildFile ("folder");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("file.txt");
    ASSERT_TRUE (file.replaceWithText ("text"));
    const auto folderPath = folder.getFullPathName().toStdString();
    const auto filePath = file.getFullPathName().toStdString();

    EXPECT_TRUE (QRVFileAccessHelpers::exists (filePath));
    EXPECT_TRUE (QRVFileAccessHelpers::isDirectory (folderPath));
    EXPECT_FALSE (QRVFileAccessHelpers::isDirectory (filePath));
    EXPECT_FALSE (QRVFileAccessHelpers::exists (folderPath + "/missing"));
    EXPECT_FALSE (QRVFileAccessHelpers::exists (""));
    EXPECT_TRUE (QRVFileAccessHelpers::canReadAndWrite (filePath));

    ASSERT_EQ (chmod (filePath.c_str(), 0444), 0);
    // Read and search bits stay on the folder, so the file inside can still be reached and canRead
    // can succeed.
    ASSERT_EQ (chmod (folderPath.c_str(), 0555), 0);
    if (qrvIsRunningAsRoot())
    {
        // Permission bits do not stop root; what still holds is that chmod keeps the other bits.
        EXPECT_TRUE (QRVFileAccessHelpers::canWrite (filePath));
    }
    else
    {
        EXPECT_FALSE (QRVFileAccessHelpers::canWrite (filePath));
        EXPECT_FALSE (QRVFileAccessHelpers::canWrite (folderPath));
        EXPECT_TRUE (QRVFileAccessHelpers::canRead (filePath));
    }

    // Adds the owner's write bit to what is there: 0444 becomes 0644 and 0555 becomes 0755. The
    // folder needs it back before a user other than root can delete the file in it.
    EXPECT_TRUE (QRVFileAccessHelpers::addOwnerWriteAccess (filePath));
    EXPECT_TRUE (QRVFileAccessHelpers::addOwnerWriteAccess (folderPath));
    struct stat info {};
    ASSERT_EQ (stat (filePath.c_str(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0644u) << "owner write only, group and others unchanged";
    ASSERT_EQ (stat (folderPath.c_str(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0755u);
    EXPECT_TRUE (QRVFileAccessHelpers::canReadAndWrite (filePath));
    EXPECT_FALSE (QRVFileAccessHelpers::addOwnerWriteAccess (folderPath + "/missing"));
}

TEST (FileAccessHelpers, TheStartOfAFileIsReadFromARegularFileOfAnySizeOnly)
{
    QRVTemporaryDataHome home;
    const auto folder = home.getRoot();

    // What is not a regular file is refused as the whole file's reader refuses it, and left as
    // it was; a pipe does not hold the reader. The large file is the one kind read here.
    for (const auto& hostile : qrvHostilePaths())
    {
        const auto path = folder.getChildFile (juce::File::createLegalFileName (hostile.name).replaceCharacter (' ', '_'));
        hostile.make (path);
        // Taken before the read, to show afterwards that the path was not altered by it.
        const auto before = qrvDescribePath (path);

        // The text put in beforehand shows whether a refused read leaves the caller's content
        // alone.
        std::string content ("earlier"), error;
        const bool read = QRVFileAccessHelpers::readRegularFileStart (path.getFullPathName().toStdString(), 16, content, error);
        // The refusal text tells the cases apart: size stops the whole file's reader, but not this
        // one, which takes only the first 16 bytes.
        if (juce::String (hostile.refusal).startsWith ("it is larger than"))
        {
            ASSERT_TRUE (read) << hostile.name << ": " << error;
            // Nine bytes of text and seven zeros make the 16 asked for; the zeros have to be kept
            // in the string.
            EXPECT_EQ (content, std::string ("<Tiravo/>") + std::string (7, '\0')) << hostile.name;
        }
        else
        {
            EXPECT_FALSE (read) << hostile.name;
            EXPECT_TRUE (juce::String (error).contains (hostile.refusal)) << hostile.name << ": " << error;
            EXPECT_EQ (content, "earlier") << hostile.name;
        }
        EXPECT_EQ (qrvDescribePath (path), before) << hostile.name;
    }

    // A regular file: at most the bytes asked for, all of a shorter one, none of an empty one.
    const auto file = folder.getChildFile ("file.txt");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));
    const auto filePath = file.getFullPathName().toStdString();
    // Asking for 100 of ten bytes is no error and gives all ten; asking for 0 succeeds with
    // nothing.
    const struct { std::size_t asked; const char* expected; } cases[] { { 4, "0123" }, { 10, "0123456789" }, { 100, "0123456789" }, { 0, "" } };
    for (const auto& c : cases)
    {
        std::string content, error;
        ASSERT_TRUE (QRVFileAccessHelpers::readRegularFileStart (filePath, c.asked, content, error)) << c.asked << ": " << error;
        EXPECT_EQ (content, c.expected) << c.asked;
    }

    const auto empty = folder.getChildFile ("empty.txt");
    ASSERT_TRUE (empty.create());
    // Success on an empty file must clear the earlier text, where a refusal keeps it.
    std::string content ("earlier"), error;
    ASSERT_TRUE (QRVFileAccessHelpers::readRegularFileStart (empty.getFullPathName().toStdString(), 100, content, error)) << error;
    EXPECT_EQ (content, "");
}

TEST (FileAccessHelpers, ANameAsLongAsTheDiskTakesIsWrittenWholeAndLeavesNothingBeside)
{
    QRVTemporaryDataHome home;
    const auto folder = home.getRoot().getChildFile ("folder");
    ASSERT_TRUE (folder.createDirectory());

    // Names up to the 255 bytes a Linux file system takes; the writers' own file beside the
    // target is named after it, and must be a name the disk takes too.
    const std::string twoByteLetter ("\xc3\xa9");
    // 125 letters of two bytes are 250, and ".xml" makes 254. 255 cannot be reached this way, as
    // 251 is odd. Counting letters instead of bytes would take this name for a short one of 129.
    std::string twoByteName;
    for (int i = 0; i < 125; ++i)
        twoByteName += twoByteLetter;
    // Each length includes the four bytes of ".xml": 196, 236 and 251 letters give 200, 240 and
    // 255. At 255, a suffix simply added for the file beside the target would pass the limit.
    const struct { const char* what; std::string name; } names[] {
        { "short", "preset.xml" },
        { "200 bytes", std::string (196, 'a') + ".xml" },
        { "240 bytes", std::string (236, 'b') + ".xml" },
        { "255 bytes", std::string (251, 'c') + ".xml" },
        { "254 bytes of two-byte letters", twoByteName + ".xml" },
    };

    using Writer = bool (*) (const std::string&, const void*, std::size_t, std::string&, bool);
    // Both writers share one signature, so the same names and checks run against each.
    const struct { const char* what; Writer write; } writers[] {
        { "replace", &QRVFileAccessHelpers::replaceFileWithBytes },
        { "place if absent", &QRVFileAccessHelpers::placeFileWithBytesIfAbsent },
    };

    for (const auto& writer : writers)
    {
        for (const auto& c : names)
        {
            SCOPED_TRACE (std::string (writer.what) + ", " + c.what);
            ASSERT_LE (c.name.size(), 255u);
            const auto target = folder.getFullPathName().toStdString() + "/" + c.name;
            const std::string bytes = "<Tiravo name=\"" + std::string (c.what) + "\"/>";

            std::string error;
            EXPECT_TRUE (writer.write (target, bytes.data(), bytes.size(), error, false)) << error;

            std::string content, readError;
            EXPECT_TRUE (QRVFileAccessHelpers::readRegularFile (target, 1024, content, readError)) << readError;
            EXPECT_EQ (content, bytes);

            // Hidden entries are listed too, so a leftover whose name starts with a dot would also
            // raise the count above one.
            const auto all = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no);
            EXPECT_EQ (all.size(), 1) << "nothing is left beside the target";
            // The next case counts the folder's entries again, and the second writer needs its
            // target absent, so every case has to start with an empty folder.
            ASSERT_EQ (unlink (target.c_str()), 0);
        }
    }
}

TEST (FileAccessHelpers, AReplacedFileThatIsALinkStaysALinkAndItsTargetHoldsTheNewBytes)
{
    // A user who made a stored file a link (to a file in a synced folder, say) keeps the link: the
    // new bytes replace the file it leads to, written beside that file and renamed onto it.
    const QRVTemporaryDataHome home;
    const auto root = home.getRoot();
    const auto elsewhere = root.getChildFile ("elsewhere");
    const auto folder = root.getChildFile ("folder");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (folder.createDirectory());
    // Used by the last case, where the file itself is no link but the folder on its path is.
    ASSERT_EQ (symlink (elsewhere.getFullPathName().toRawUTF8(), root.getChildFile ("linked folder").getFullPathName().toRawUTF8()), 0);

    // Each case names the path saved to, the links to make first as pairs of place and target, and
    // the file that should hold the bytes. A target starting with "@" is turned into a full path
    // below the root; others are stored as written and resolve from the link's own folder.
    const struct { const char* what; const char* saved; std::vector<std::pair<const char*, const char*>> links; const char* written; } cases[] {
        { "a link by its full path", "folder/a.xml", { { "folder/a.xml", "@elsewhere/a.xml" } }, "elsewhere/a.xml" },
        { "a link relative to its folder", "folder/b.xml", { { "folder/b.xml", "../elsewhere/b.xml" } }, "elsewhere/b.xml" },
        { "a chain of two links", "folder/c.xml", { { "folder/c.xml", "c2.xml" }, { "folder/c2.xml", "../elsewhere/c.xml" } }, "elsewhere/c.xml" },
        { "a link to a file not made yet", "folder/d.xml", { { "folder/d.xml", "../elsewhere/new.xml" } }, "elsewhere/new.xml" },
        { "a file in a linked folder", "linked folder/e.xml", {}, "elsewhere/e.xml" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto written = root.getChildFile (c.written);
        // This case leaves its link dangling, so the save has to create the file the link names.
        // The others start from "old" content that must be replaced.
        if (juce::String (c.what) != "a link to a file not made yet")
        {
            ASSERT_TRUE (written.replaceWithText ("old"));
        }
        for (const auto& [at, to] : c.links)
        {
            const auto target = to[0] == '@' ? root.getChildFile (to + 1).getFullPathName() : juce::String (to);
            ASSERT_EQ (symlink (target.toRawUTF8(), root.getChildFile (at).getFullPathName().toRawUTF8()), 0);
        }
        // Described before the save, in the order of c.links, so the loop after it can compare by
        // index.
        std::vector<juce::String> linksBefore;
        for (const auto& link : c.links)
            linksBefore.push_back (qrvDescribePath (root.getChildFile (link.first)));

        const std::string bytes = "<Tiravo saved=\"" + std::string (c.what) + "\"/>";
        std::string error;
        ASSERT_TRUE (QRVFileAccessHelpers::replaceFileWithBytes (root.getChildFile (c.saved).getFullPathName().toStdString(),
                                                                 bytes.data(), bytes.size(), error, true)) << error;

        for (size_t i = 0; i < c.links.size(); ++i)
            EXPECT_EQ (qrvDescribePath (root.getChildFile (c.links[i].first)), linksBefore[i]) << "the link stays as it was";
        // The bytes must arrive at the end of the chain: for c.xml that is elsewhere/c.xml, with
        // c2.xml still a link between.
        EXPECT_EQ (written.loadFileAsString().toStdString(), bytes);
        EXPECT_FALSE (written.isSymbolicLink());
    }

    // Searches the whole tree, since the file written on the way could be left beside the link or
    // beside its target.
    const auto strays = root.findChildFiles (juce::File::findFiles, true, "*.saving", juce::File::FollowSymlinks::no);
    EXPECT_TRUE (strays.isEmpty()) << strays[0].getFullPathName();
}

TEST (FileAccessHelpers, AFailedSaveThroughALinkLeavesTheLinkAndItsTargetAsTheyWere)
{
    // Safe as without the link: a save that cannot finish (the disk full) leaves the old file whole.
    const QRVTemporaryDataHome home;
    const auto target = home.getRoot().getChildFile ("elsewhere/kept.xml");
    const auto link = home.getRoot().getChildFile ("kept.xml");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.replaceWithText ("old content"));
    // The target is relative and resolves from the link's folder, which is the root here.
    ASSERT_EQ (symlink ("elsewhere/kept.xml", link.getFullPathName().toRawUTF8()), 0);
    const auto targetBefore = qrvDescribePath (target), linkBefore = qrvDescribePath (link);

    // Runs in a child process so that the file size limit ends with it and cannot disturb later
    // tests. The child answers 1 for a save that claims success, so 0 is the result wanted.
    const int exitCode = qrvRunInChildProcess ([&]
    {
        qrvLimitFileSizes (4);
        const std::string bytes (1000, 'x');
        std::string error;
        return QRVFileAccessHelpers::replaceFileWithBytes (link.getFullPathName().toStdString(), bytes.data(), bytes.size(), error) ? 1 : 0;
    });
    EXPECT_EQ (exitCode, 0) << "the save reports its failure";
    // Both ends are compared: the old content must survive, and the link must not have been
    // replaced by a file.
    EXPECT_EQ (qrvDescribePath (target), targetBefore);
    EXPECT_EQ (qrvDescribePath (link), linkBefore);
    EXPECT_TRUE (home.getRoot().findChildFiles (juce::File::findFiles, true, "*.saving", juce::File::FollowSymlinks::no).isEmpty());
}

} // namespace
} // namespace QRVPlatformHelpersTest
