#include "host/QRVXServerInput.h"

#include "support/QRVHostileStoredContent.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace QRVStandaloneSettingsHostTest
{
namespace
{

// The Standalone app keeps its audio setup and the plug-in's state in JUCE's settings file,
// "~/.config/Tiravo.settings", which JUCE reads itself at every start with its own XML parser
// (juce::PropertiesFile, juce::XmlDocument). Whatever lies there must neither stall nor crash the
// start.

//==============================================================================
// JUCE's parser and the entities a document declares itself.

struct EntityCase
{
    const char* name;
    juce::String text;
    /** The root's attribute "x" and its text when it parses; nothing when it is refused. */
    std::optional<juce::String> expected;
};

juce::String repeated (const juce::String& piece, int times)
{
    return juce::String::repeatedString (piece, times);
}

juce::String declaring (const juce::String& entities, const juce::String& root)
{
    return "<!DOCTYPE a [" + entities + "]>" + root;
}

TEST (StandaloneSettings, JucesParserExpandsDeclaredEntitiesOnlyUpToASmallTotal)
{
    // JUCE's parser finds an entity's value by the declaration's words, and a reference within a
    // value where the value's characters line up with its word count: "x&e;" in the declaration's
    // second word refers to e. An entity that referred to itself overflowed the stack; one large
    // entity referred to often took gigabytes.
    const auto large = repeated ("v", 60000);
    const EntityCase cases[] = {
        { "one entity", declaring ("<!ENTITY n \"value\">", "<a x=\"&n;\">&n;</a>"), juce::String ("value") },
        { "4000 references", declaring ("<!ENTITY n \"v\">", "<a x=\"" + repeated ("&n;", 2000) + "\">" + repeated ("&n;", 2000) + "</a>"),
          repeated ("v", 2000) },
        { "an entity that refers to itself", declaring ("<!ENTITY e \"x&e;\">", "<a>&e;</a>"), std::nullopt },
        { "two entities that refer to each other", declaring ("<!ENTITY e \"x&f;\"> <!ENTITY f \"xxxx&e;\">", "<a>&e;</a>"), std::nullopt },
        { "a large entity referred to 100 000 times", declaring ("<!ENTITY n \"" + large + "\">", "<a>" + repeated ("&n;", 100000) + "</a>"),
          std::nullopt },
        { "5000 references", declaring ("<!ENTITY n \"v\">", "<a>" + repeated ("&n;", 5000) + "</a>"), std::nullopt },
        { "80 000 characters", declaring ("<!ENTITY n \"" + repeated ("v", 40000) + "\">", "<a>&n;&n;</a>"), std::nullopt },
        { "a declaration of 70 000 characters", declaring ("<!ENTITY n \"v\"> <!ENTITY p \"" + repeated ("v", 70000) + "\">", "<a>&n;</a>"),
          std::nullopt },
    };

    for (const auto& c : cases)
    {
        // In a process apart, whose memory is bounded, since a parse may overflow or exhaust it.
        const int exitCode = qrvRunInChildProcess ([&]
        {
            qrvLimitAddressSpaceGrowth (1024L * 1024 * 1024);
            juce::XmlDocument document (c.text);
            std::unique_ptr<juce::XmlElement> root;
            try { root = document.getDocumentElement(); }
            catch (const std::bad_alloc&) { return 3; }

            if (root == nullptr || ! c.expected.has_value())
                return root == nullptr && ! c.expected.has_value() && document.getLastParseError().isNotEmpty() ? 0 : 1;

            const bool attributeRight = ! c.text.contains ("x=\"") || root->getStringAttribute ("x") == *c.expected;
            return attributeRight && root->getAllSubText() == *c.expected ? 0 : 2;
        });
        EXPECT_EQ (exitCode, 0) << c.name;
    }
}

TEST (StandaloneSettings, JucesParserReadsAValueOfFourMillionEntitiesWhole)
{
    // Each entity was appended to the value's text by copying all of it, so that this value took
    // hours; read in one pass, it takes a fraction of a second.
    constexpr int count = 4000000;
    const auto document = juce::parseXML ("<a x=\"" + repeated ("&amp;", count / 2) + repeated ("b&lt;", count / 2) + "\"/>");
    ASSERT_NE (document, nullptr);
    const auto value = document->getStringAttribute ("x");
    ASSERT_EQ (value.length(), count + count / 2);
    EXPECT_EQ (value.substring (count / 2 - 2, count / 2 + 4), "&&b<b<");
}

TEST (StandaloneSettings, JucesParserOpensNoFileThatADocumentNames)
{
    // A document read from a file may name another beside it as its declaration or an entity: a
    // pipe there waited for a writer for ever, a device never ended.
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto pipe = folder.getFile().getChildFile ("pipe");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    const auto named = folder.getFile().getChildFile ("named.xml");

    for (const juce::String text : { "<!DOCTYPE a SYSTEM \"pipe\"><a x=\"&e;\"/>",
                                     "<!DOCTYPE a [<!ENTITY % p SYSTEM \"pipe\"> %p;]><a x=\"&e;\"/>",
                                     "<!DOCTYPE a SYSTEM \"/dev/zero\"><a x=\"&e;\"/>" })
    {
        ASSERT_TRUE (named.replaceWithText (text));
        const int exitCode = qrvRunInChildProcess ([&]
        {
            const auto root = juce::XmlDocument (named).getDocumentElement();
            return root != nullptr && root->getStringAttribute ("x") == "e" ? 0 : 1;
        });
        EXPECT_EQ (exitCode, 0) << text;
    }
}

//==============================================================================
// JUCE's settings file: read whole, within bounds, before anything of it is parsed.

juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Tiravo";
    options.filenameSuffix = ".settings";
    options.millisecondsBeforeSaving = -1;
    return options;
}

/** JUCE's binary form: its magic number, the count of values, then each key and value. */
std::string binarySettings (int count, const std::function<void (juce::OutputStream&)>& values, bool compressed)
{
    juce::MemoryOutputStream out;
    if (compressed)
    {
        out.writeInt ((int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'));
        juce::GZIPCompressorOutputStream zipped (out, 1);
        zipped.writeInt (count);
        values (zipped);
    }
    else
    {
        out.writeInt ((int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P'));
        out.writeInt (count);
        values (out);
    }
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

/** A compressed settings file of one value that unpacks to a gigabyte. */
std::string gzipBomb()
{
    return binarySettings (1, [] (juce::OutputStream& out)
    {
        out.writeString ("audioSetup");
        const std::string megabyte (1 << 20, 'a');
        for (int i = 0; i < 1024; ++i)
            out.write (megabyte.data(), megabyte.size());
        out.writeByte (0);
    }, true);
}

std::string manyBinaryValues()
{
    return binarySettings (1000000, [] (juce::OutputStream& out)
    {
        for (int i = 0; i < 1000000; ++i)
        {
            out.writeString ("k" + juce::String (i));
            out.writeString ({});
        }
    }, false);
}

std::string manyXmlValues()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>";
    for (int i = 0; i < 1000000; ++i)
        text += "<VALUE name=\"k" + std::to_string (i) + "\" val=\"\"/>";
    return text + "</PROPERTIES>\n";
}

TEST (StandaloneSettings, JucesSettingsFileRefusesWhatCannotBeReadWithinBoundsSaysWhyAndStartsEmpty)
{
    // Each kind of path or content at the settings file's place, read in a process apart (with
    // bounded memory), since a read could wait for ever or take all the memory; then a setting
    // saved. A path that no read takes (a device, a pipe, a file too large or unreadable) is left
    // as it is; a file whose content was refused is written over with the new settings.
    struct Case
    {
        juce::String name;
        std::function<void (const juce::File&)> make;
        bool leftAsItIs;
    };
    std::vector<Case> cases;
    for (const auto& path : qrvHostilePaths())
        cases.push_back ({ path.name, path.make, true });
    for (const auto& [name, bytes] : { std::pair<const char*, std::string> { "a gzip bomb", gzipBomb() },
                                       { "a million values, binary", manyBinaryValues() },
                                       { "a million values, XML", manyXmlValues() } })
    {
        cases.push_back ({ name, [content = bytes] (const juce::File& path)
                           { ASSERT_TRUE (path.replaceWithData (content.data(), content.size())); }, false });
    }

    const QRVTemporaryDataHome home;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path = home.getRoot().getChildFile (".config/Tiravo.settings");
        ASSERT_TRUE (path.getParentDirectory().createDirectory());
        c.make (path);
        const auto before = qrvDescribePath (path);

        const int exitCode = qrvRunInChildProcess ([&]
        {
            qrvLimitAddressSpaceGrowth (1024L * 1024 * 1024);
            const QRVTestLogCapture log;
            try
            {
                juce::PropertiesFile settings (path, settingsOptions());
                if (settings.isValidFile() || settings.getAllProperties().size() != 0)
                    return 1;
                if (log.countLinesContaining ("Settings file " + path.getFullPathName() + " refused: ") != 1)
                    return 2;
                settings.setValue ("audioSetup", "kept");
                return settings.save() == ! c.leftAsItIs ? 0 : 3;
            }
            catch (const std::bad_alloc&)
            {
                return 4;
            }
        });
        EXPECT_EQ (exitCode, 0);

        if (c.leftAsItIs)
        {
            EXPECT_EQ (qrvDescribePath (path), before);
        }
        else
        {
            const juce::PropertiesFile reread (path, settingsOptions());
            EXPECT_TRUE (reread.getValue ("audioSetup") == "kept") << "the new settings replace the refused ones";
        }

        path.setReadOnly (false);
        if (path.isDirectory())
            path.deleteRecursively();
        else
            path.deleteFile();
    }
}

TEST (StandaloneSettings, JucesSettingsFileSavedThroughALinkKeepsTheLink)
{
    // A user who keeps the settings elsewhere (a synced folder) and links them in keeps the link:
    // a save replaces the file it leads to, written beside that file.
    const QRVTemporaryDataHome home;
    const auto elsewhere = home.getRoot().getChildFile ("elsewhere/Tiravo.settings");
    const auto link = home.getRoot().getChildFile (".config/Tiravo.settings");
    ASSERT_TRUE (elsewhere.getParentDirectory().createDirectory());
    ASSERT_TRUE (link.getParentDirectory().createDirectory());
    ASSERT_EQ (symlink ("../elsewhere/Tiravo.settings", link.getFullPathName().toRawUTF8()), 0);

    for (const auto format : { juce::PropertiesFile::storeAsXML, juce::PropertiesFile::storeAsCompressedBinary })
    {
        auto options = settingsOptions();
        options.storageFormat = format;
        const auto value = "saved as " + juce::String ((int) format);
        {
            juce::PropertiesFile settings (link, options);
            settings.setValue ("audioSetup", value);
            EXPECT_TRUE (settings.save());
        }

        EXPECT_EQ (qrvDescribePath (link), "link to ../elsewhere/Tiravo.settings");
        EXPECT_EQ (juce::PropertiesFile (elsewhere, options).getValue ("audioSetup"), value);
        EXPECT_TRUE (elsewhere.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp").isEmpty());
    }
}

TEST (StandaloneSettings, TheAppOpensItsWindowOverSettingsThatCannotBeReadWithinBounds)
{
    juce::String whyNot;
    auto* x = QRVXServerInput::get (whyNot);
    if (x == nullptr)
        GTEST_SKIP() << "needs a real X display with XTest: " << whyNot;

    const juce::File app (TIRAVO_STANDALONE_APP);
    ASSERT_TRUE (app.existsAsFile()) << app.getFullPathName();

    const auto writing = [] (std::string bytes)
    {
        return [content = std::move (bytes)] (const juce::File& path) { ASSERT_TRUE (path.replaceWithData (content.data(), content.size())); };
    };
    const struct { const char* name; std::function<void (const juce::File&)> make; } cases[] {
        { "a named pipe", [] (const juce::File& path) { ASSERT_EQ (mkfifo (path.getFullPathName().toRawUTF8(), 0644), 0); } },
        { "a gzip bomb", writing (gzipBomb()) },
        { "a million values", writing (manyXmlValues()) },
        { "an entity that refers to itself",
          writing ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE PROPERTIES [<!ENTITY e \"x&e;\">]>\n"
                   "<PROPERTIES><VALUE name=\"audioSetup\" val=\"&e;\"/></PROPERTIES>\n") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // In this run's temporary home, which the app inherits.
        const QRVTemporaryDataHome home;
        const auto settings = home.getRoot().getChildFile (".config/Tiravo.settings");
        ASSERT_TRUE (settings.getParentDirectory().createDirectory());
        c.make (settings);

        juce::ChildProcess process;
        ASSERT_TRUE (process.start (app.getFullPathName(), 0));

        const bool opened = qrvRunMessageLoopUntil ([&] { return x->findWindowNamed ("Tiravo") != 0 || ! process.isRunning(); }, qrvHangGuardMs)
                            && x->findWindowNamed ("Tiravo") != 0;
        const bool stillRunning = process.isRunning();
        process.kill();
        qrvRunMessageLoopUntil ([&] { return x->findWindowNamed ("Tiravo") == 0; }, qrvHangGuardMs);

        EXPECT_TRUE (opened) << "no window named \"Tiravo\"";
        EXPECT_TRUE (stillRunning) << "the app quit on its own";
    }
}

} // namespace
} // namespace QRVStandaloneSettingsHostTest
