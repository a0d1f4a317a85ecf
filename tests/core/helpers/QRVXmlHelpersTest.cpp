/*
 * Checks the reader of stored XML by running one input along two routes and comparing the outcome.
 * Well-formed texts go through both the product's reader and juce::parseXML, and the two trees
 * must match in print and in structure. Refused input must give a null tree plus a reason in the
 * caller's error string, whether it comes as a file or as text already in memory. Another test
 * cleans a tree, prints it and reads it back, and the last one covers odd paths, byte order marks
 * and the size limit.
 */
#include "core/helpers/QRVXmlHelpers.h"

#include "support/QRVHostileStoredContent.h"
#include "support/QRVTestEnvironment.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

namespace QRVXmlHelpersTest
{
namespace
{

// The reader of stored XML: what the product writes comes back as the very tree JUCE's own parser
// builds from it, and hostile texts and paths are refused with their reason, unparsed by JUCE.

namespace
{
    // The depth counts elements, the empty innermost one included: nested (2) gives
    // <a><a></a></a>. Passing the reader's maximum therefore lands exactly on the limit, not one
    // past it.
    juce::String nested (int depth, const juce::String& tag = "a")
    {
        return juce::String::repeatedString ("<" + tag + ">", depth) + juce::String::repeatedString ("</" + tag + ">", depth);
    }

    /** A value tree with the kinds of text a state holds, written as the product writes it. */
    juce::String writtenByJuce (const juce::XmlElement::TextFormat& format)
    {
        juce::ValueTree root ("Tiravo");
        root.setProperty ("VERSION", "1.4.0", nullptr);
        juce::ValueTree child ("Node_Properties");
        // A raw quote, ampersand or opening angle bracket would break the attribute this property
        // becomes, so the writer has to escape them and the reader has to undo it.
        child.setProperty ("Name", "Quotes \" ' & <angles> > and a tab\tnewline\nreturn\r", nullptr);
        // Characters of two, three and four UTF-8 bytes; the last lies beyond U+FFFF.
        child.setProperty ("Unicode", juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9 \xe2\x99\xaa \xf0\x9f\x8e\xb9")), nullptr);
        child.setProperty ("Number", 0.25, nullptr);
        child.setProperty ("Empty", "", nullptr);
        child.appendChild (juce::ValueTree ("Path").setProperty ("f", 1000, nullptr), nullptr);
        root.appendChild (child, nullptr);
        return root.createXml()->toString (format);
    }
}

TEST (XmlHelpers, GivesTheTreeJucesParserBuildsFromWhatTheProductWrites)
{
    // Both parsers must accept each text, because a null from either ends the test. In the comment
    // case, for example, both must give the text "onetwo", the element b and the text "three".
    const struct { const char* what; juce::String text; } cases[] {
        { "a value tree in JUCE's default format", writtenByJuce ({}) },
        { "a value tree on one line", writtenByJuce (juce::XmlElement::TextFormat().singleLine()) },
        { "one element", "<a/>" },
        { "character references", "<a v=\"&amp;&quot;&lt;&gt;&apos;&#10;&#13;&#9;&#233;&#x1F600;\"/>" },
        { "text, whitespace between children dropped", "<a>\n  <b/>\n  <c> two words </c>\r\n</a>" },
        { "text around a comment is one text", "<a>one<!-- c -->two<b/>three</a>" },
        { "CDATA as a text of its own", "<a>before<![CDATA[<not> &tags;]]><![CDATA[   ]]></a>" },
        { "header, comments and instructions before the element", "<?xml version=\"1.0\"?>\n<!-- x --><?pi y?>\n<a x='1'/>" },
        { "what follows the element is not read", "<a/><b/> and junk <" },
        { "sixteen levels", nested (QRVXmlHelpers::maximumElementDepth) },
        { "names with dots, dashes, colons", "<a.b-c:d e.f-g:h=\"1\"/>" },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        const auto ours = QRVXmlHelpers::parseUntrusted (c.text, error);
        const auto juces = juce::parseXML (c.text);
        ASSERT_NE (juces, nullptr) << c.what;
        ASSERT_NE (ours, nullptr) << c.what << ": " << error;

        // Both trees are printed with the same format, so a difference in the output can only come
        // from the trees themselves.
        const auto format = juce::XmlElement::TextFormat().withoutHeader();
        EXPECT_EQ (ours->toString (format), juces->toString (format)) << c.what;
        // Neighbouring text elements can print just like a single one, so the structure is
        // compared as well. Passing false makes the order of attributes count.
        EXPECT_TRUE (ours->isEquivalentTo (juces.get(), false)) << c.what;
    }

    // The tree round-trips through the value tree it came from.
    const auto text = writtenByJuce ({});
    juce::String error;
    // The parse results are dereferenced unchecked: this is reached only after the first case
    // above has parsed the same text with both readers. Both value trees come from text, so their
    // properties have the same types.
    EXPECT_TRUE (juce::ValueTree::fromXml (*QRVXmlHelpers::parseUntrusted (text, error))
                     .isEquivalentTo (juce::ValueTree::fromXml (*juce::parseXML (text))));
}

TEST (XmlHelpers, AWrittenDocumentLeavesOutOnlyTheCharactersXmlCannotCarryAndReadsBack)
{
    struct Case { juce::juce_wchar character; bool kept; };
    // The cases sit on the edges of the ranges XML 1.0 allows: 0x20 to 0xD7FF, 0xE000 to 0xFFFD
    // and 0x10000 to 0x10FFFF, plus tab, line feed and carriage return. Their neighbours just
    // outside, such as 0x1F and 0xD800, must go.
    const Case cases[] {
        { 0x9, true },    { 0xA, true },     { 0xD, true },     { 0x20, true },     { 0xE9, true },
        { 0xD7FF, true }, { 0xE000, true },  { 0xFFFD, true },  { 0x10000, true },  { 0x1F3B9, true }, { 0x10FFFF, true },
        { 0x1, false },   { 0x8, false },    { 0xB, false },    { 0xC, false },     { 0x1F, false },
        { 0xD800, false }, { 0xDFFF, false }, { 0xFFFE, false }, { 0xFFFF, false },
    };

    for (const auto& c : cases)
    {
        const auto text = "a" + juce::String::charToString (c.character) + "b";
        // A dropped character leaves nothing in its place: with 0x1 between the letters the result
        // is "ab", while 0x9 stays between them.
        const auto expected = c.kept ? text : juce::String ("ab");

        juce::XmlElement document ("Tiravo");
        auto* child = document.createNewChildElement ("Node");
        child->setAttribute ("Name", text);
        child->addTextElement (text);
        document.setAttribute ("Other", "kept as it is");

        // Called on the root, yet the characters sit in the child, so the cleaning has to reach
        // the whole tree. It must come before toString, as XML 1.0 forbids these characters even
        // as numeric references.
        QRVXmlHelpers::dropCharactersXmlCannotCarry (document);

        juce::String error;
        const auto read = QRVXmlHelpers::parseUntrusted (document.toString(), error);
        ASSERT_NE (read, nullptr) << "U+" << juce::String::toHexString ((int) c.character) << ": " << error;
        // The carriage return is expected back here, since JUCE writes it in an attribute as a
        // character reference.
        EXPECT_EQ (read->getChildByName ("Node")->getStringAttribute ("Name"), expected) << juce::String::toHexString ((int) c.character);
        // In text (which states do not use) a reader takes a carriage return for a line end.
        if (c.character != 0xD)
        {
            EXPECT_EQ (read->getChildByName ("Node")->getAllSubText(), expected) << juce::String::toHexString ((int) c.character);
        }
        EXPECT_EQ (read->getStringAttribute ("Other"), "kept as it is");
    }
}

TEST (XmlHelpers, RefusesEveryHostileTextWithItsReason)
{
    QRVTemporaryDataHome dataHome;
    const auto file = dataHome.getRoot().getChildFile ("hostile.xml");

    for (const auto& hostile : qrvHostileTexts())
    {
        // The bytes are written raw, so broken encodings reach the reader unchanged.
        ASSERT_TRUE (file.replaceWithData (hostile.bytes.data(), hostile.bytes.size()));

        juce::String error;
        EXPECT_EQ (QRVXmlHelpers::parseUntrusted (file, error), nullptr) << hostile.name;
        EXPECT_TRUE (error.contains (hostile.refusal)) << hostile.name << ": " << error;

        // Cleared so that the reason from the file cannot satisfy the check on the text.
        error.clear();
        const auto text = juce::String::fromUTF8 (hostile.bytes.data(), (int) hostile.bytes.size());
        EXPECT_EQ (QRVXmlHelpers::parseUntrusted (text, error), nullptr) << hostile.name;
        // The same bytes may be refused for another reason once they are a string, hence the
        // separate expectation.
        EXPECT_TRUE (error.contains (hostile.refusalAsChunk())) << hostile.name << ": " << error;
    }
}

TEST (XmlHelpers, ReadsOnlyRegularFilesAndLeavesTheTextAsItWasOnRefusal)
{
    QRVTemporaryDataHome dataHome;
    const auto folder = dataHome.getRoot();

    for (const auto& hostile : qrvHostilePaths())
    {
        // Makes a usable file name from the case's name: "a link to /dev/zero" becomes
        // "a_link_to_devzero".
        const auto path = folder.getChildFile (juce::File::createLegalFileName (hostile.name).replaceCharacter (' ', '_'));
        hostile.make (path);
        // Taken before the first read and compared after the second, to show that reading left
        // whatever is at the path as it was.
        const auto before = qrvDescribePath (path);

        // The text starts with a known value, so a reader that clears or partly fills it before
        // refusing is noticed.
        juce::String error, text ("earlier");
        EXPECT_FALSE (QRVXmlHelpers::readUntrustedText (path, text, error)) << hostile.name;
        EXPECT_TRUE (error.contains (hostile.refusal)) << hostile.name << ": " << error;
        EXPECT_EQ (text, "earlier") << hostile.name;

        error.clear();
        EXPECT_EQ (QRVXmlHelpers::parseUntrusted (path, error), nullptr) << hostile.name;
        EXPECT_TRUE (error.contains (hostile.refusal)) << hostile.name << ": " << error;
        EXPECT_EQ (qrvDescribePath (path), before) << hostile.name;
    }

    // Byte order marks are followed and dropped; a file of exactly the limit is still read.
    const auto utf8 = folder.getChildFile ("utf8.xml");
    const auto utf16 = folder.getChildFile ("utf16.xml");
    const auto largest = folder.getChildFile ("largest.xml");
    // The length is 3 bytes of mark plus 10 of XML, without the string's terminator.
    ASSERT_TRUE (utf8.replaceWithData ("\xEF\xBB\xBF<a x=\"1\"/>", 13));
    // The two true arguments ask for UTF-16 and its byte order mark; nullptr leaves line endings
    // alone.
    ASSERT_TRUE (utf16.replaceWithText (juce::String (juce::CharPointer_UTF8 ("<a x=\"\xc3\xa9\"/>")), true, true, nullptr));
    const std::string prefix = "<a x=\"", suffix = "\"/>";
    // The prefix takes 6 bytes and the suffix 3, so the padding is the limit less 9 and the whole
    // file is exactly the limit.
    const auto padding = QRVXmlHelpers::maximumDocumentBytes - prefix.size() - suffix.size();
    const auto largestText = prefix + std::string (padding, 'y') + suffix;
    ASSERT_TRUE (largest.replaceWithData (largestText.data(), largestText.size()));

    juce::String error;
    const auto fromUtf8 = QRVXmlHelpers::parseUntrusted (utf8, error);
    ASSERT_NE (fromUtf8, nullptr) << error;
    EXPECT_EQ (fromUtf8->getStringAttribute ("x"), "1");

    const auto fromUtf16 = QRVXmlHelpers::parseUntrusted (utf16, error);
    ASSERT_NE (fromUtf16, nullptr) << error;
    EXPECT_EQ (fromUtf16->getStringAttribute ("x"), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")));

    const auto fromLargest = QRVXmlHelpers::parseUntrusted (largest, error);
    ASSERT_NE (fromLargest, nullptr) << error;
    // Each padding character is one byte, so an equal length means that the value was not cut.
    EXPECT_EQ ((size_t) fromLargest->getStringAttribute ("x").length(), padding);

    // One byte over the limit. Text after the root element is otherwise ignored, so only the size
    // can cause this refusal.
    ASSERT_TRUE (largest.appendText ("z"));
    EXPECT_EQ (QRVXmlHelpers::parseUntrusted (largest, error), nullptr);
    EXPECT_TRUE (error.contains ("larger than")) << error;

    EXPECT_EQ (QRVXmlHelpers::parseUntrusted (folder.getChildFile ("missing.xml"), error), nullptr);
    EXPECT_TRUE (error.contains ("does not exist")) << error;
}

} // namespace
} // namespace QRVXmlHelpersTest
