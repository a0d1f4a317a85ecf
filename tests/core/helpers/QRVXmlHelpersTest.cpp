#include "core/helpers/QRVXmlHelpers.h"

#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

namespace QRVXmlHelpersTest
{
namespace
{

// The flat scan that keeps untrusted XML from the recursive parser: depths counted against the
// tags written out by hand, and documents far deeper than the parser's stack survives refused
// without being parsed.

namespace
{
    juce::String nested (int depth, const juce::String& tag = "a")
    {
        return juce::String::repeatedString ("<" + tag + ">", depth) + juce::String::repeatedString ("</" + tag + ">", depth);
    }
}

TEST (XmlHelpers, CountsTheNestingOfElementsAndNothingElse)
{
    struct Case { const char* what; juce::String text; int depth; };
    const Case cases[] {
        { "empty", "", 0 },
        { "one element", "<a/>", 1 },
        { "header and one element", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <a></a>", 1 },
        { "siblings", "<a><b/><b></b><b x=\"1\"/></a>", 2 },
        { "three levels", "<a><b><c/></b><b/></a>", 3 },
        { "self-closing with blanks", "<a><b / ><c\n/></a>", 2 },
        { "tags in a comment", "<a><!-- <b><c><d> --></a>", 1 },
        { "tags in CDATA", "<a><![CDATA[<b><c>]]></a>", 1 },
        { "tags in a processing instruction", "<?x <b><c> ?><a/>", 1 },
        { "declaration with an internal subset", "<!DOCTYPE a [<!ENTITY e \"<b><c>\">]><a>&e;</a>", 1 },
        { "quoted > and /> in attributes", "<a x=\">\" y='/>'><b z=\"</a>\"><c/></b></a>", 3 },
        { "text with > in it", "<a>1 > 0<b>2 &gt; 1</b></a>", 2 },
        { "unclosed elements", "<a><b><c>", 3 },
        { "more closing than opening tags", "</x></y><a/>", 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (QRVXmlHelpers::getElementDepth (c.text), c.depth) << c.what;
}

TEST (XmlHelpers, StopsCountingOncePastTheLimit)
{
    EXPECT_EQ (QRVXmlHelpers::getElementDepth (nested (5), 5), 5);
    EXPECT_EQ (QRVXmlHelpers::getElementDepth (nested (6), 5), 6);
    EXPECT_EQ (QRVXmlHelpers::getElementDepth (nested (1000000), 5), 6);
}

TEST (XmlHelpers, ParsesDocumentsUpToTheLimitAndRefusesDeeperOnesUnparsed)
{
    juce::String error;
    const auto deepest = QRVXmlHelpers::parseUntrusted (nested (QRVXmlHelpers::maximumElementDepth), error);
    ASSERT_NE (deepest, nullptr) << error;
    EXPECT_EQ (deepest->getTagName(), "a");

    EXPECT_EQ (QRVXmlHelpers::parseUntrusted (nested (QRVXmlHelpers::maximumElementDepth + 1), error), nullptr);
    EXPECT_TRUE (error.contains ("nest deeper than 16")) << error;

    // Deep enough to overflow the stack in juce::XmlDocument; refused before the parser sees it.
    error.clear();
    EXPECT_EQ (QRVXmlHelpers::parseUntrusted ("<Tiravo><SessionInfo>" + nested (30000, "x") + "</SessionInfo></Tiravo>", error), nullptr);
    EXPECT_TRUE (error.contains ("nest deeper")) << error;

    // A multi-byte sequence cut short at the end: JUCE's character stepping would read past it.
    error.clear();
    const char truncated[] { '<', 'a', '/', '>', '<', 'b', '>', (char) 0xF0, (char) 0x9F };
    EXPECT_EQ (QRVXmlHelpers::parseUntrusted (juce::String::fromUTF8 (truncated, (int) sizeof (truncated)), error), nullptr);
    EXPECT_TRUE (error.contains ("not valid UTF-8")) << error;

    error.clear();
    EXPECT_EQ (QRVXmlHelpers::parseUntrusted (juce::String ("this is { not xml"), error), nullptr);
    EXPECT_TRUE (error.contains ("not XML")) << error;
}

TEST (XmlHelpers, ReadsFilesAndSaysWhyOneIsRefused)
{
    QRVTemporaryDataHome dataHome;
    const auto folder = dataHome.getRoot();
    const auto good = folder.getChildFile ("good.xml");
    const auto deep = folder.getChildFile ("deep.xml");
    ASSERT_TRUE (good.replaceWithText ("<?xml version=\"1.0\"?>\n<Preset><Meta TAGS=\"x\"/></Preset>\n"));
    ASSERT_TRUE (deep.replaceWithText (nested (20000)));

    juce::String error;
    const auto document = QRVXmlHelpers::parseUntrusted (good, error);
    ASSERT_NE (document, nullptr) << error;
    EXPECT_EQ (document->getChildByName ("Meta")->getStringAttribute ("TAGS"), "x");

    EXPECT_EQ (QRVXmlHelpers::parseUntrusted (deep, error), nullptr);
    EXPECT_TRUE (error.contains ("nest deeper")) << error;

    EXPECT_EQ (QRVXmlHelpers::parseUntrusted (folder.getChildFile ("missing.xml"), error), nullptr);
    EXPECT_TRUE (error.contains ("cannot be read")) << error;
}

} // namespace
} // namespace QRVXmlHelpersTest
