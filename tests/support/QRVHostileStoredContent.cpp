/*
 * Builds in memory the texts a reader must refuse, and supplies functions that create the paths it
 * must refuse. Small generators repeat tags, attributes and entities to pass one limit at a time,
 * and each result is paired with the refusal expected for it. A text is ready at once, while a
 * path comes into being only when its make function is called. A test can take qrvDescribePath
 * before and after the reader runs and compare the two strings to see whether the path was
 * touched.
 */
#include "support/QRVHostileStoredContent.h"

#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    std::string repeated (const std::string& piece, int times)
    {
        std::string text;
        // `times` must not be negative: the cast would turn it into a huge size, and reserve would
        // throw.
        text.reserve (piece.size() * (size_t) times);
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    }

    // As many closing as opening tags, so the result is well-formed: nested (2) is
    // "<n><n></n></n>". The caller's root element adds one more level.
    std::string nested (int depth)
    {
        return repeated ("<n>", depth) + repeated ("</n>", depth);
    }

    // Starts with a space, so it can follow an element's name directly: attributes (100, 2) gives
    // a100 and a101. The numbers keep the names distinct, as XML forbids the same attribute twice
    // on one element.
    std::string attributes (int from, int count)
    {
        std::string text;
        for (int i = from; i < from + count; ++i)
            text += " a" + std::to_string (i) + "=\"\"";
        return text;
    }

    std::string manyAttributeNames()
    {
        // 5 000 names over 50 elements of 100 each: no element is too wide, the document is.
        std::string text = "<Tiravo>";
        // The offset gives each element names of its own: element 0 takes a0 to a99, element 49
        // takes a4900 to a4999. With the same offset for each there would be only 100 different
        // names.
        for (int element = 0; element < 50; ++element)
            text += "<e" + attributes (element * 100, 100) + "/>";
        return text + "</Tiravo>";
    }

    std::string billionLaughs()
    {
        std::string text = "<!DOCTYPE lolz [<!ENTITY lol \"lol\">";
        // Each entity refers ten times to the one before it, and lol1 to the plain lol. So lol9
        // would expand to 10^9 copies of "lol", about 3 GB, from a text of less than a kilobyte.
        for (int i = 1; i <= 9; ++i)
            text += "<!ENTITY lol" + std::to_string (i) + " \"" + repeated ("&lol" + (i > 1 ? std::to_string (i - 1) : std::string()) + ";", 10)
                    + "\">";
        return text + "]><Tiravo>&lol9;</Tiravo>";
    }

    std::string junk()
    {
        // The fixed seed gives the same bytes on every run. Adding 1 moves the range from 0..254
        // to 1..255, so no zero byte can end the text early.
        juce::Random random (33);
        std::string bytes (4096, '\0');
        for (auto& byte : bytes)
            byte = (char) (random.nextInt (255) + 1);
        return bytes;
    }

    // The mark FF FE, then each character's low byte before its zero high byte: '<' becomes 3C 00.
    // This holds for ASCII only.
    std::string utf16LittleEndian (const std::string& ascii)
    {
        std::string bytes { (char) 0xFF, (char) 0xFE };
        for (const char c : ascii)
        {
            bytes += c;
            bytes += '\0';
        }
        return bytes;
    }

    // A failed ASSERT returns from this helper alone: the test is marked as failed, but the caller
    // carries on with its next line.
    void writeBytes (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << file.getFullPathName();
    }
}

std::vector<QRVHostileText> qrvHostileTexts()
{
    // At 7 bytes a level this is 210 000 bytes, far below the size limit, so a refusal has to come
    // from the nesting or from what stands before it.
    const std::string deep = nested (30000);

    // An entry should break the limit it names before any other, or the refusal's words would not
    // match. "17 levels" is the root plus nested (16), one above the limit, and a million "<a/>"
    // take 4 MB, still below the size limit. The UTF-16 entry has a second refusal because its
    // first byte, FF, can never occur in UTF-8.
    return {
        { "30 000 levels", "<Tiravo>" + deep + "</Tiravo>", "its elements nest deeper than 16 levels" },
        { "17 levels", "<Tiravo>" + nested (16) + "</Tiravo>", "its elements nest deeper than 16 levels" },
        { "a document type never closed, then 30 000 levels", "<!DOCTYPE x [ >" + deep, "it declares a document type" },
        { "a quote never closed, then 30 000 levels", "<a b \"" + deep, "it is not well-formed XML" },
        { "30 000 levels inside an entity", "<!DOCTYPE x [<!ENTITY e \"" + deep + "\">]><x>&e;</x>", "it declares a document type" },
        { "an entity that refers to itself", "<!DOCTYPE X [<!ENTITY e \"&e;\">]><X>&e;</X>", "it declares a document type" },
        { "an entity bomb", billionLaughs(), "it declares a document type" },
        { "an external entity", "<!DOCTYPE x [<!ENTITY e SYSTEM \"/dev/zero\">]><x>&e;</x>", "it declares a document type" },
        { "an undeclared entity", "<Tiravo>&e;</Tiravo>", "it is not well-formed XML" },
        { "2 000 attributes on one element", "<Tiravo" + attributes (0, 2000) + "/>", "an element carries more than 1024 attributes" },
        { "5 000 attribute names", manyAttributeNames(), "it names more than 4096 different attributes" },
        { "a million empty elements", "<Tiravo>" + repeated ("<a/>", 1000000) + "</Tiravo>", "it holds more than 250000 elements and attributes" },
        // Each section is a text element of its own: a million of them in 12 MB.
        { "a million CDATA sections", "<Tiravo>" + repeated ("<![CDATA[]]>", 1000000) + "</Tiravo>",
          "it holds more than 250000 elements and attributes" },
        { "binary junk", junk(), "it is not valid UTF-8" },
        { "a document cut short", "<?xml version=\"1.0\"?>\n<Tiravo><Meta VERSION=\"1.4", "it is not well-formed XML" },
        { "a character cut short at the end", "<Tiravo/>\xF0\x9F", "it is not valid UTF-8" },
        // An overlong zero and line feed: a juce::String holding them writes past each copy of itself.
        { "overlong sequences", std::string ("<Tiravo a=\"\xC0\x80") + std::string (64, 'x') + "\xC0\x8A\"/>", "it is not valid UTF-8" },
        { "a UTF-8 byte order mark, then 30 000 levels", "\xEF\xBB\xBF<Tiravo>" + deep + "</Tiravo>", "its elements nest deeper than 16 levels" },
        { "a UTF-16 byte order mark, then 3 000 levels", utf16LittleEndian ("<Tiravo>" + nested (3000) + "</Tiravo>"),
          "its elements nest deeper than 16 levels", "it is not valid UTF-8" },
        { "17 MB", "<Tiravo a=\"" + std::string (17 * 1024 * 1024, 'x') + "\"/>", "it is larger than 16777216 bytes" },
    };
}

std::vector<QRVHostilePath> qrvHostilePaths()
{
    std::vector<QRVHostilePath> paths {
        { "a link to /dev/zero",
          [] (const juce::File& path) { ASSERT_EQ (symlink ("/dev/zero", path.getFullPathName().toRawUTF8()), 0); },
          "it is a device, not a regular file" },
        { "a named pipe",
          [] (const juce::File& path) { ASSERT_EQ (mkfifo (path.getFullPathName().toRawUTF8(), 0644), 0); },
          "it is a pipe, not a regular file" },
        { "a folder",
          [] (const juce::File& path) { ASSERT_TRUE (path.getChildFile ("inside").create()); },
          "it is a folder, not a file" },
        { "a 100 MB file",
          [] (const juce::File& path)
          {
              writeBytes (path, "<Tiravo/>");
              // Extends the file to 104 857 600 bytes without writing them, so it takes hardly any
              // disk space. The well-formed document at its start leaves only the size to object
              // to.
              ASSERT_EQ (truncate (path.getFullPathName().toRawUTF8(), 100 * 1024 * 1024), 0);
          },
          "it is larger than 16777216 bytes" },
        // A regular file that fails to read, for root too.
        { "a link to a file that fails to read",
          [] (const juce::File& path) { ASSERT_EQ (symlink ("/proc/self/mem", path.getFullPathName().toRawUTF8()), 0); },
          "reading it failed" },
    };

    // Root may read a file whatever its mode, so for root this entry would not be refused.
    if (! qrvIsRunningAsRoot())
        paths.push_back ({ "a file without read permission",
                           [] (const juce::File& path)
                           {
                               writeBytes (path, "<Tiravo/>");
                               ASSERT_EQ (chmod (path.getFullPathName().toRawUTF8(), 0), 0);
                           },
                           "it cannot be opened" });
    return paths;
}

juce::String qrvDescribePath (const juce::File& path)
{
    struct stat info {};
    const auto name = path.getFullPathName();
    // lstat describes a link itself, where stat would follow it to its target. Any failure counts
    // as "nothing", not only a missing file.
    if (lstat (name.toRawUTF8(), &info) != 0)
        return "nothing";

    if (S_ISLNK (info.st_mode))
    {
        char target[4096] {};
        // readlink writes no terminating zero, so the length it returns decides how much is taken.
        // On failure that is -1, which jmax turns into an empty target.
        const auto length = readlink (name.toRawUTF8(), target, sizeof (target) - 1);
        return "link to " + juce::String::fromUTF8 (target, (int) juce::jmax ((ssize_t) 0, length));
    }

    if (S_ISFIFO (info.st_mode))
        return "pipe";

    if (S_ISDIR (info.st_mode))
    {
        juce::StringArray entries;
        // Direct children only, by name: a change inside a child does not show.
        for (const auto& child : path.findChildFiles (juce::File::findFilesAndDirectories, false))
            entries.add (child.getFileName());
        return "folder of " + entries.joinIntoString (",");
    }

    // Devices and sockets are told apart by their mode alone, since opening one could block or
    // have effects.
    if (! S_ISREG (info.st_mode))
        return "special " + juce::String ((int) info.st_mode);

    // Only the first megabyte is hashed: the large files here are sparse beyond it.
    juce::MemoryBlock head;
    // A file that cannot be opened leaves the head empty, so its size and mode can still be
    // compared.
    if (juce::FileInputStream in (path); in.openedOk())
        in.readIntoMemoryBlock (head, 1024 * 1024);
    // std::hash need not give the same value in another run of the program, so compare
    // descriptions within one run and do not store them.
    return "file of " + juce::String ((juce::int64) info.st_size) + " bytes, mode " + juce::String::formatted ("%o", (unsigned) (info.st_mode & 0777))
           + ", head " + juce::String::toHexString ((juce::int64) std::hash<std::string_view> {} (
                             std::string_view (static_cast<const char*> (head.getData()), head.getSize())));
}
