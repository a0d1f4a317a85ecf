#include "support/QRVHostileStoredContent.h"
#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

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

} // namespace
} // namespace QRVStandaloneSettingsHostTest
