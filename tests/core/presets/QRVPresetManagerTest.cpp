/*
 * Exercises the favourites list, the preset tag map and the manager that owns both, against real
 * files in a temporary data home. Each test makes the data home first, because the folder getters
 * resolve below it, then writes its files, and then builds the object under test on a locator and
 * compares what it read. Tests that expect a log line start the capture before building the
 * object, since the line comes from reading the file. The two tests of large input share a
 * pattern: pieces are counted with the empty ones, reading stops at a maximum, and one line tells
 * how many were left.
 */
#include "core/helpers/QRVXmlHelpers.h"
#include "core/presets/QRVCurrentPresetInfo.h"
#include "core/presets/QRVDiskPresetFavorites.h"
#include "core/presets/QRVDiskPresetTags.h"
#include "core/presets/QRVPresetActions.h"
#include "core/presets/QRVPresetManager.h"
#include "core/presets/QRVPresetPacks.h"
#include "core/presets/QRVSubPresetActions.h"
#include "core/settings/QRVFolderManager.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "support/QRVTestLogCapture.h"

#include <gtest/gtest.h>

namespace QRVPresetManagerTest
{
namespace
{

namespace
{
    // Makes the parent folders first, as writing the text does not create them. Neither result is
    // checked here: a failed write shows up later as missing tags. The file is returned so that a
    // caller can write it and keep its path in one expression.
    juce::File writePreset (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    // Puts the given element directly below the root and ahead of the application state. An empty
    // text gives a well-formed preset that has no such element.
    juce::String presetWithMeta (const juce::String& metaElement)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tiravo>" + metaElement + "<App_State/></Tiravo>\n";
    }
}

TEST (DiskPresetFavorites, KeepsOnlyAbsolutePathsInFileOrder)
{
    QRVTemporaryDataHome dataHome;
    // Six pieces, of which three stay. The relative path, the empty piece and the drive-letter
    // path go; the blanks around the second path and the line end after the last are trimmed,
    // while the blank inside a name is kept. "B" ahead of "a" shows that nothing is sorted.
    QRVFolderManager::getAppFolder().getChildFile ("Favorites")
        .replaceWithText ("/presets/B.xml;relative/A.xml;;  /presets/with space.xml ;C:\\x.xml;/presets/a.xml\n");

    QRVTestLocator locator;
    QRVDiskPresetFavorites favorites (&locator);

    const auto& files = favorites.getFavoriteFiles();
    ASSERT_EQ (files.size(), 3);
    EXPECT_EQ (files[0].getFullPathName(), "/presets/B.xml");
    EXPECT_EQ (files[1].getFullPathName(), "/presets/with space.xml");
    EXPECT_EQ (files[2].getFullPathName(), "/presets/a.xml");
}

TEST (DiskPresetFavorites, OnlyTheFirstPiecesOfALargeFileAreReadWithALogLine)
{
    QRVTemporaryDataHome dataHome;
    const auto file = QRVFolderManager::getAppFolder().getChildFile ("Favorites");
    constexpr int maximum = QRVDiskPresetFavorites::maximumPieces;

    // Within the limit: every piece is read. Beyond it: the first pieces, empty or not, and a
    // line that counts the rest; as large as a stored file may be, of separators alone, or of
    // the shortest absolute path over and over.
    const auto paths = [] (int from, int count)
    {
        // Each path ends with a separator, so a text of n paths splits into n + 1 pieces, the last
        // one empty. The counts in the cases below include that piece.
        juce::String text;
        for (int i = from; i < from + count; ++i)
            text << "/p/" << i << ".xml;";
        return text;
    };
    const int largest = (int) QRVXmlHelpers::maximumDocumentBytes;
    // The fields after the text are the number of files expected, the last path among them, and
    // the number of pieces left unread.
    struct Case { const char* what; juce::String text; int files; juce::String last; int left; };
    // In the second case maximum - 2 empty pieces leave room for two paths, "/p/0.xml" and
    // "/p/1.xml". Five paths and the empty end piece make maximum + 4 pieces, so 4 are left. In
    // the third, maximum + 50 paths and the end piece leave 51.
    const Case cases[] {
        { "the limit's worth of paths", paths (0, maximum - 1) + "/p/last.xml", maximum, "/p/last.xml", 0 },
        { "empty pieces, then paths", juce::String::repeatedString (";", maximum - 2) + paths (0, 5), 2, "/p/1.xml", 4 },
        { "paths beyond the limit", paths (0, maximum + 50), maximum, "/p/" + juce::String (maximum - 1) + ".xml", 51 },
        { "separators alone", juce::String::repeatedString (";", largest), 0, {}, largest + 1 - maximum },
        { "the shortest path", juce::String::repeatedString ("/;", largest / 2), maximum, "/", largest / 2 + 1 - maximum },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithText (c.text)) << c.what;
        // Capture, locator and favourites are made anew in each round, so a log line of an earlier
        // case cannot be counted again.
        const QRVTestLogCapture log;
        QRVTestLocator locator;
        QRVDiskPresetFavorites favorites (&locator);

        const auto& files = favorites.getFavoriteFiles();
        ASSERT_EQ (files.size(), c.files) << c.what;
        if (c.files > 0)
        {
            EXPECT_EQ (files.getFirst().getFullPathName(), c.last == "/" ? "/" : "/p/0.xml") << c.what;
            EXPECT_EQ (files.getLast().getFullPathName(), c.last) << c.what;
        }
        // A case with nothing left looks for a count of 0 and expects no such line.
        EXPECT_EQ (log.countLinesContaining ("holds " + juce::String (c.left) + " pieces beyond the first " + juce::String (maximum)),
                   c.left > 0 ? 1 : 0) << c.what;
    }
}

TEST (DiskPresetFavorites, MissingFileGivesNoFavorites)
{
    QRVTemporaryDataHome dataHome;
    QRVTestLocator locator;
    EXPECT_TRUE (QRVDiskPresetFavorites (&locator).getFavoriteFiles().isEmpty());
}

TEST (DiskPresetTags, ReadsTheMetaTagsOfEveryPresetFile)
{
    QRVTemporaryDataHome dataHome;
    const auto presets = QRVFolderManager::getPresetsFolder();

    struct Case { const char* path; juce::String text; juce::StringArray tags; };
    // Tags come out in upper case and in file order, with duplicates kept; blank pieces and
    // "favorites" in any case are dropped. The element name matches in any case, and the first
    // match counts. An element without the attribute gives the single tag "ERROR", whereas an
    // empty attribute, a missing element or a broken file gives none.
    const std::vector<Case> cases {
        { "Factory/Bright.xml", presetWithMeta ("<Meta UUID=\"u\" TAGS=\"Warm;favorites;Air; ;FAVORITES;Mix Bus\"/>"), { "WARM", "AIR", "MIX BUS" } },
        { "Factory/Sub/Deep.xml", presetWithMeta ("<meta TAGS=\"drums\"/><Meta TAGS=\"ignored\"/>"), { "DRUMS" } },
        { "Factory/NoTags.xml", presetWithMeta ("<Meta UUID=\"u\"/>"), { "ERROR" } },
        { "Factory/EmptyTags.xml", presetWithMeta ("<Meta TAGS=\"\"/>"), {} },
        { "Factory/NoMeta.xml", presetWithMeta (""), {} },
        { "User/Broken.xml", "<Tiravo><Meta TAGS=\"X\">", {} },
        { "User/Tags.xml", presetWithMeta ("<Other TAGS=\"x\"/><Meta TAGS=\"Lead;lead\"/>"), { "LEAD", "LEAD" } },
    };
    for (const auto& c : cases)
        writePreset (presets.getChildFile (c.path), c.text);
    // The content would give a tag, so it is the extension that keeps this file out.
    writePreset (presets.getChildFile ("User/Notes.txt"), presetWithMeta ("<Meta TAGS=\"x\"/>"));

    QRVTestLocator locator;
    QRVDiskPresetTags tags (&locator);

    // One entry for each preset file, including those without tags and the one that does not
    // parse.
    EXPECT_EQ (tags.getTagMap().size(), cases.size());
    for (const auto& c : cases)
        EXPECT_EQ (tags.getTagsForFile (presets.getChildFile (c.path)), c.tags) << c.path;

    EXPECT_TRUE (tags.getTagsForFile (presets.getChildFile ("User/Notes.txt")).isEmpty());
}

TEST (DiskPresetTags, APresetNestedDeeperThanAnyPresetIsRefusedUnparsedWithALogLine)
{
    QRVTemporaryDataHome dataHome;
    const auto folder = QRVFolderManager::getPresetsFolder().getChildFile ("User");
    // Well formed, and with its tag ahead of the deep part: the empty result comes from the depth
    // and not from a syntax error or a missing tag.
    const auto deep = writePreset (folder.getChildFile ("Deep.xml"),
                                   "<Tiravo><Meta TAGS=\"x\"/><App_State>" + juce::String::repeatedString ("<n>", 30000)
                                       + juce::String::repeatedString ("</n>", 30000) + "</App_State></Tiravo>");
    // Has to give its tag still, so one refused file does not end the scan.
    const auto fine = writePreset (folder.getChildFile ("Fine.xml"), presetWithMeta ("<Meta TAGS=\"Keys\"/>"));

    const QRVTestLogCapture log;
    QRVTestLocator locator;
    QRVDiskPresetTags tags (&locator);

    EXPECT_TRUE (tags.getTagsForFile (deep).isEmpty());
    EXPECT_EQ (tags.getTagsForFile (fine), juce::StringArray ({ "KEYS" }));
    EXPECT_EQ (log.countLinesContaining ("Deep.xml gives no tags: its elements nest deeper"), 1);
}

TEST (DiskPresetTags, OnlyTheFirstPiecesOfAHugeTagListAreReadWithALogLine)
{
    QRVTemporaryDataHome dataHome;
    const auto folder = QRVFolderManager::getPresetsFolder().getChildFile ("User");
    constexpr int maximum = QRVDiskPresetTags::maximumTagPieces;

    // Within the limit every piece is read; beyond it the first pieces, empty or not, and a line
    // that counts the rest. The largest list fills a preset as large as a stored document may be.
    const auto tags = [] (int from, int count)
    {
        juce::String text;
        for (int i = from; i < from + count; ++i)
            text << "t" << i << ";";
        return text;
    };
    // The markup that goes around the list takes less than the 100 bytes set aside, so the
    // document stays within the limit and the limit on pieces is what gets tested.
    const int largest = (int) QRVXmlHelpers::maximumDocumentBytes - 100;
    struct Case { const char* what; juce::String list; int tags; juce::String first, last; int left; };
    // As with the paths above, each generated tag ends with a separator and the empty end piece
    // counts. In the second case (maximum - 2) + 5 + 1 pieces are 4 too many, and "T0" and "T1"
    // are the two that fit.
    const Case cases[] {
        { "the limit's worth of tags", tags (0, maximum - 1) + "last", maximum, "T0", "LAST", 0 },
        { "empty pieces, then tags", juce::String::repeatedString (";", maximum - 2) + tags (0, 5), 2, "T0", "T1", 4 },
        { "tags beyond the limit", tags (0, maximum + 50), maximum, "T0", "T" + juce::String (maximum - 1), 51 },
        { "one-letter tags filling the file", juce::String::repeatedString ("a;", largest / 2), maximum, "A", "A", largest / 2 + 1 - maximum },
    };

    for (const auto& c : cases)
    {
        const auto file = writePreset (folder.getChildFile ("Many.xml"), presetWithMeta ("<Meta TAGS=\"" + c.list + "\"/>"));
        const QRVTestLogCapture log;
        QRVTestLocator locator;
        QRVDiskPresetTags presetTags (&locator);

        const auto read = presetTags.getTagsForFile (file);
        ASSERT_EQ (read.size(), c.tags) << c.what;
        EXPECT_EQ (read[0], c.first) << c.what;
        EXPECT_EQ (read[read.size() - 1], c.last) << c.what;
        EXPECT_EQ (log.countLinesContaining ("Many.xml holds " + juce::String (c.left) + " tag pieces beyond the first " + juce::String (maximum)),
                   c.left > 0 ? 1 : 0) << c.what;
    }
}

// Needs a file system that tells case apart. Elsewhere the second write would replace the first
// file, and the map would hold one entry instead of two.
TEST (DiskPresetTags, PathsThatDifferOnlyInCaseAreTwoFiles)
{
    QRVTemporaryDataHome dataHome;
    const auto folder = QRVFolderManager::getPresetsFolder().getChildFile ("Factory");
    const auto lower = writePreset (folder.getChildFile ("pad.xml"), presetWithMeta ("<Meta TAGS=\"lower\"/>"));
    const auto upper = writePreset (folder.getChildFile ("PAD.xml"), presetWithMeta ("<Meta TAGS=\"upper\"/>"));
    ASSERT_TRUE (lower.existsAsFile() && upper.existsAsFile());

    QRVTestLocator locator;
    QRVDiskPresetTags tags (&locator);

    EXPECT_EQ (tags.getTagMap().size(), 2u);
    EXPECT_EQ (tags.getTagsForFile (lower), juce::StringArray ({ "LOWER" }));
    EXPECT_EQ (tags.getTagsForFile (upper), juce::StringArray ({ "UPPER" }));
}

TEST (PresetManager, OwnsOneOfEachAndStartsWithTheDefaultRecord)
{
    QRVTemporaryDataHome dataHome;
    QRVFolderManager::getAppFolder().getChildFile ("Favorites").replaceWithText ("/p/Fav.xml");
    writePreset (QRVFolderManager::getPresetsFolder().getChildFile ("Factory/One.xml"), presetWithMeta ("<Meta TAGS=\"a\"/>"));

    QRVTestLocator locator;
    QRVPresetManager manager (&locator);
    // The calls go through the interface, so its accessors are tested and not just those of the
    // concrete class.
    QRVPresetManagerInterface& face = manager;

    EXPECT_NE (face.getPresetActions(), nullptr);
    EXPECT_NE (face.getSubPresetActions(), nullptr);
    EXPECT_NE (face.getPresetPacks(), nullptr);
    ASSERT_NE (face.getPresetFavorites(), nullptr);
    ASSERT_NE (face.getPresetTags(), nullptr);
    // Both files were written before the manager was built, so its own favourites and tags must
    // have picked them up without a further call.
    EXPECT_EQ (face.getPresetFavorites()->getFavoriteFiles(), juce::Array<juce::File> ({ juce::File ("/p/Fav.xml") }));
    EXPECT_EQ (face.getPresetTags()->getTagMap().size(), 1u);

    const auto* record = face.getCurrentPresetInfo();
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->mPresetFile, juce::File());
    EXPECT_EQ (record->mPresetName, "Default");
    EXPECT_EQ (record->mPresetUID, "NA");
    EXPECT_EQ (record->mPresetPack, "");
    // The version is a literal here, so a change to the record's default version has to be made in
    // this line too.
    EXPECT_EQ (record->mPresetVersion, "1.4.0");
    EXPECT_FALSE (record->mHasLoadedPreset);
}

} // namespace
} // namespace QRVPresetManagerTest
