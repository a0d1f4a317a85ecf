#include "platform/QRVFolderListing.h"
#include "platform/QRVJuceTextHelpers.h"
#include "support/QRVTestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

namespace QRVFolderListingTest
{
namespace
{

namespace
{
    /** The bytes JUCE allocates when it copies a juce::String holding these (zero-free) bytes. */
    std::size_t juceCopyBytes (const std::string& bytes)
    {
        return juce::CharPointer_UTF8::getBytesRequiredFor (juce::CharPointer_UTF8 (bytes.c_str()));
    }

    void makeFile (const std::string& path)
    {
        std::ofstream (path) << "x";
    }

    /** The paths below the root, as texts relative to it, of what a listing found. */
    std::set<std::string> relative (const juce::Array<juce::File>& found, const juce::File& root)
    {
        std::set<std::string> paths;
        for (const auto& file : found)
            paths.insert (file.getRelativePathFrom (root).toStdString());
        return paths;
    }
}

TEST (QRVJuceTextHelpers, SafeTextIsWhatAJuceStringCopiesWithoutWritingPastIt)
{
    struct Case { std::string bytes; bool safe; };
    const Case cases[] {
        { "", true },                          { "Warm Pad.xml", true },
        { "Caf\xe9.xml", true },               // Latin-1: not UTF-8, but held as it lies
        { "\xe2\x88\x9e dB", true },           { "\xf0\x9f\x8e\xb5", true },
        { "Caf\xe9", true },                   // a sequence cut by the end, as by a string's zero
        { "x\xc0\x80yyyy", false },            // an overlong zero
        { "\xc0\x8a", false },                 // an overlong line feed
        { "\xe0\x80\xaf", false },             // an overlong slash
        { std::string ("a\0b", 3), false },    // a zero inside
    };

    for (const auto& c : cases)
        EXPECT_EQ (QRVJuceTextHelpers::isSafeJuceText (c.bytes.data(), c.bytes.size()), c.safe) << juce::String::toHexString (c.bytes.data(), (int) c.bytes.size());

    // Against what JUCE itself allocates for a copy, over random bytes rich in sequences of every
    // length, whole, cut and overlong: safe exactly where the copy takes as many bytes as the text.
    juce::Random random (34);
    int unsafe = 0;
    for (int i = 0; i < 20000; ++i)
    {
        std::string bytes;
        for (int n = 1 + random.nextInt (6); --n >= 0;)
            bytes += (char) (random.nextBool() ? 0x80 + random.nextInt (0x80) : 1 + random.nextInt (0x7f));

        const bool safe = QRVJuceTextHelpers::isSafeJuceText (bytes.data(), bytes.size());
        unsafe += safe ? 0 : 1;
        ASSERT_EQ (safe, juceCopyBytes (bytes) == bytes.size()) << juce::String::toHexString (bytes.data(), (int) bytes.size());
    }
    EXPECT_GT (unsafe, 1000);
}

TEST (QRVFolderListing, ListsAsJuceDoesLeavingOutNamesNoStringCanHold)
{
    QRVTemporaryDataHome home;
    const auto root = home.getRoot().getChildFile ("Tiravo");
    const auto path = root.getFullPathName().toStdString();
    root.getChildFile ("Sub").createDirectory();
    root.getChildFile (".Hidden").createDirectory();
    for (const auto* name : { "/Warm.xml", "/Caf\xe9.xml", "/.dot.xml", "/~home.xml", "/notes.txt", "/LOUD.XML", "/Sub/Inner.xml",
                              "/.Hidden/Kept.xml" })
        makeFile (path + name);

    // What JUCE lists of these names, safe as they are, is the ground truth: a folder's own
    // listing matches the bytes ignoring case, a tree's matches what JUCE decodes, minding case.
    struct Case { bool recursive; const char* wildcard; int whatToFind; };
    const Case cases[] {
        { false, "*", juce::File::findFiles },
        { false, "*", juce::File::findDirectories | juce::File::findFiles },
        { false, "*.xml", juce::File::findFiles | juce::File::ignoreHiddenFiles },
        { true, "*.xml", juce::File::findFiles | juce::File::ignoreHiddenFiles },
        { false, "*", juce::File::findDirectories },
    };
    for (const auto& c : cases)
    {
        juce::Array<juce::File> byJuce;
        for (const auto& entry : juce::RangedDirectoryIterator (root, c.recursive, c.wildcard, c.whatToFind))
            byJuce.add (entry.getFile());
        int leftOut = 0;
        EXPECT_EQ (relative (QRVFolderListing::list (root, c.recursive, c.wildcard, c.whatToFind, &leftOut), root), relative (byJuce, root))
            << c.recursive << " " << c.wildcard << " " << c.whatToFind;
        EXPECT_EQ (leftOut, 0);
    }

    // Recursive with hidden entries, and a link back up the tree (where JUCE would go round until
    // the path grows too long): every folder once.
    ASSERT_EQ (symlink ("..", (path + "/Sub/up").c_str()), 0);
    const std::set<std::string> everyXml { "Warm.xml", ".dot.xml", "~home.xml", "Sub/Inner.xml", ".Hidden/Kept.xml" };
    EXPECT_EQ (relative (QRVFolderListing::list (root, true, "*.xml", juce::File::findFiles), root), everyXml);

    // Names that no juce::String can hold, a folder's among them: left out, and what lies below it.
    for (const auto* name : { "/x\xc0\x80yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.xml", "/\xc0\x8a.xml" })
        makeFile (path + name);
    ASSERT_EQ (mkdir ((path + "/Pack\xc0\xae").c_str(), 0755), 0);
    makeFile (path + "/Pack\xc0\xae/Below.xml");

    int leftOut = 0;
    EXPECT_EQ (relative (QRVFolderListing::list (root, true, "*.xml", juce::File::findFiles, &leftOut), root), everyXml);
    EXPECT_EQ (leftOut, 3);

    // The names listed are the files on disk, byte for byte.
    for (const auto& file : QRVFolderListing::list (root, true, "*", juce::File::findFiles))
        EXPECT_EQ (access (file.getFullPathName().toRawUTF8(), F_OK), 0) << file.getFullPathName();
}

} // namespace
} // namespace QRVFolderListingTest
