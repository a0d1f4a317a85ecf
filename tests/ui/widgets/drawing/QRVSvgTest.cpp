/*
 * Tests an SVG icon class through what it gives back: the text of its document after recolouring,
 * the pixels it paints, and the bounds and outline of its parsed drawing. The attribute helper
 * parses the present text anew on each call, so it sees what the last setData or setColour left
 * behind. The small inline documents have edges on whole units, which lets paintedBounds be
 * compared with exact rectangles. The order of calls matters throughout: a colour rewrites the
 * loaded document under the mode set at that moment, and an applied colour carries over to a
 * document loaded later. The last test also writes an image file.
 */
#include "ui/widgets/drawing/QRVSvg.h"

#include "BinaryData.h"
#include "definitions/QRVInterfaceDefines.h"
#include "ui/support/QRVScreenshots.h"

#include <gtest/gtest.h>

// Icons: recolouring read back from the rewritten document, drawing measured in pixels, the
// embedded icons parsed at their sizes, and a sheet of them for people to look at.

namespace QRVSvgTest
{
namespace
{

using namespace QRVInterfaceDefines;

// The root's own fill, a child and a grandchild with colours, a great-grandchild that keeps its
// own, and a stroke-only child whose fill is "none".
const char* const layeredIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20" fill="#00FF00">
  <path id="child" d="M0 0h10v10H0z" fill="#FF0000" fill-opacity="0.5"/>
  <g id="group" stroke="#0000FF">
    <path id="grandchild" d="M10 10h10v10H10z" fill="#FF0000" stroke-opacity="0.3"/>
    <g><path id="deep" d="M0 10h5v5H0z" fill="#FF0000"/></g>
  </g>
  <path id="outline" d="M1 19 19 1" fill="none" stroke="#FF0000"/>
</svg>)";

// The path has no fill of its own and inherits the red from the root, so nothing below the root
// carries a colour to rewrite.
const char* const rootFilledIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" fill="#FF0000"><path d="M0 0h10v10H0z"/></svg>)";
// The square covers its whole view box, so the painted bounds equal the area the icon was given.
const char* const squareIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M0 0h16v16H0z" fill="#FFFFFF"/></svg>)";
// Unequal sides make both a lost proportion and a quarter turn visible in the painted bounds.
const char* const tallBarIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 12"><path d="M0 0h4v12H0z" fill="#FFFFFF"/></svg>)";

// The length leaves out the terminating zero. The texts are string literals, so the pointer handed
// over stays valid for the life of any icon.
void setText (QRVSvg& svg, const char* text) { svg.setData (text, strlen (text)); }

/** The attribute of the element with that id in the icon's present document. */
juce::String attribute (const QRVSvg& svg, const juce::String& id, const juce::String& name)
{
    // Each way of failing returns its own text in angle brackets, so a failed lookup cannot pass
    // for a colour or an opacity. An empty id addresses the root element.
    const auto document = juce::parseXML (svg.getSvgText());
    if (document == nullptr)
        return "<no document>";

    if (id.isEmpty())
        return document->getStringAttribute (name, "<absent>");

    // getChildByAttribute looks at direct children only, so the search goes down one level at a
    // time. This first step finds "child", "group" and "outline".
    auto* element = document->getChildByAttribute ("id", id);
    // Second level: the children of each child, where "grandchild" is found. If nothing matches,
    // element is null after the loop and the next step takes over.
    if (element == nullptr)
        for (auto* child : document->getChildIterator())
            if ((element = child->getChildByAttribute ("id", id)) != nullptr)
                break;
    // Third level, by the fixed path group, then g, that layeredIcon uses for "deep". An id nested
    // elsewhere at that depth is reported as "<no element>".
    if (element == nullptr)
        if (auto* group = document->getChildByAttribute ("id", "group"))
            if (auto* inner = group->getChildByName ("g"))
                element = inner->getChildByAttribute ("id", id);

    return element != nullptr ? element->getStringAttribute (name, "<absent>") : "<no element>";
}

/** The bounds of the pixels an icon paints into a transparent image. */
juce::Rectangle<int> paintedBounds (const juce::Image& image)
{
    juce::Rectangle<int> bounds;
    // Pixels at alpha 128 or less do not count, which drops edge pixels that an opaque shape
    // covers by less than half.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 128)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
    return bounds;
}

//==============================================================================
TEST (QRVSvg, RecolouringRewritesTheColoursOfChildrenAndGrandchildrenOnly)
{
    QRVSvg svg;
    setText (svg, layeredIcon);
    // An opaque colour under the default mode, which rewrites fills and strokes alike.
    svg.setColour (juce::Colour (0xFF1C1F24));

    EXPECT_EQ (attribute (svg, "child", "fill"), "#1C1F24");
    // The alpha of the colour replaces the old opacity and is not multiplied with it: 0.5 becomes
    // 1.0, not 0.5.
    EXPECT_DOUBLE_EQ (attribute (svg, "child", "fill-opacity").getDoubleValue(), 1.0);
    EXPECT_EQ (attribute (svg, "group", "stroke"), "#1C1F24");
    EXPECT_EQ (attribute (svg, "grandchild", "fill"), "#1C1F24");
    // This element has a stroke-opacity but no stroke of its own. The opacity is rewritten all the
    // same, and no stroke attribute is added, as checked below.
    EXPECT_DOUBLE_EQ (attribute (svg, "grandchild", "stroke-opacity").getDoubleValue(), 1.0);
    EXPECT_EQ (attribute (svg, "outline", "stroke"), "#1C1F24");

    // Left alone: the root, deeper elements, absent attributes and "none".
    EXPECT_EQ (attribute (svg, {}, "fill"), "#00FF00");
    // One level deeper than the grandchildren, which is where the rewriting stops.
    EXPECT_EQ (attribute (svg, "deep", "fill"), "#FF0000");
    EXPECT_EQ (attribute (svg, "grandchild", "stroke"), "<absent>");
    EXPECT_EQ (attribute (svg, "group", "fill"), "<absent>");
    EXPECT_EQ (attribute (svg, "outline", "fill"), "none");
    EXPECT_EQ (attribute (svg, "child", "stroke-opacity"), "<absent>");

    // The document is written back as XML text with a declaration and CR LF line ends.
    EXPECT_TRUE (svg.getSvgText().startsWith ("<?xml"));
    EXPECT_TRUE (svg.getSvgText().contains ("\r\n"));
    EXPECT_NE (svg.getDrawable(), nullptr);
}

TEST (QRVSvg, AlphaBecomesTheOpacities)
{
    QRVSvg svg;
    setText (svg, layeredIcon);
    svg.setColour (juce::Colour (0x801C1F24));

    EXPECT_EQ (attribute (svg, "child", "fill"), "#1C1F24");
    // 0x80 is 128, so the opacity is about 0.502. The colour attribute keeps six digits without
    // alpha. The comparison allows for the decimal places lost when the number is written as text.
    EXPECT_NEAR (attribute (svg, "child", "fill-opacity").getDoubleValue(), 128.0 / 255.0, 1.0e-6);
    EXPECT_NEAR (attribute (svg, "grandchild", "stroke-opacity").getDoubleValue(), 128.0 / 255.0, 1.0e-6);
}

TEST (QRVSvg, ColouringModesChooseTheAttributes)
{
    // The expected values are the new colour where the mode covers the attribute, and otherwise
    // the one layeredIcon came with: #FF0000 for the child's fill, #0000FF for the group's stroke.
    struct Row { int mode; const char* childFill; const char* groupStroke; };
    const Row rows[] = { { QRVSvg::fillOnly, "#123456", "#0000FF" },
                         { QRVSvg::strokeOnly, "#FF0000", "#123456" },
                         { QRVSvg::fillAndStroke, "#123456", "#123456" } };

    for (const auto& row : rows)
    {
        // Each mode needs a fresh icon, since a recolouring overwrites the very values the next
        // mode is expected to leave alone.
        QRVSvg svg;
        setText (svg, layeredIcon);
        // The mode comes first because setColour does the rewriting and must already find it.
        svg.setColouringMode (row.mode);
        svg.setColour (juce::Colour (0xFF123456));

        EXPECT_EQ (attribute (svg, "child", "fill"), row.childFill) << "mode " << row.mode;
        EXPECT_EQ (attribute (svg, "group", "stroke"), row.groupStroke) << "mode " << row.mode;
    }
}

TEST (QRVSvg, AnUnchangedColourDoesNothingUnlessForcedOrAlwaysAsked)
{
    QRVSvg svg;
    setText (svg, layeredIcon);
    const auto original = svg.getSvgText();

    // The initial colour is pink: asking for pink unforced changes nothing, not even later data.
    svg.setColour (juce::Colours::pink);
    EXPECT_EQ (svg.getSvgText(), original);

    svg.setColour (juce::Colour (0xFF1C1F24));
    const auto recoloured = svg.getSvgText();
    // Without this check the equality below would also hold if no recolouring ever happened.
    EXPECT_NE (recoloured, original);

    // A document changed behind the icon's back shows whether a recolouring ran.
    svg.setColour (juce::Colour (0xFF1C1F24));
    EXPECT_EQ (svg.getSvgText(), recoloured);

    svg.setColouringMode (QRVSvg::fillOnly);
    // The second argument asks for a recolouring although the colour is the one already applied.
    // The fill holds #1C1F24 from before and must still hold it.
    svg.setColour (juce::Colour (0xFF1C1F24), true);
    EXPECT_EQ (attribute (svg, "child", "fill"), "#1C1F24");

    // The first setColour turns the outline's stroke under the default mode. The later calls
    // repeat the same colour, first unforced and then with setAlwaysRecolour, and neither may
    // disturb it.
    QRVSvg always;
    setText (always, layeredIcon);
    always.setColour (juce::Colour (0xFF1C1F24));
    always.setColouringMode (QRVSvg::strokeOnly);
    always.setColour (juce::Colour (0xFF1C1F24));
    EXPECT_EQ (attribute (always, "outline", "stroke"), "#1C1F24");
    always.setAlwaysRecolour (true);
    always.setColour (juce::Colour (0xFF1C1F24));
    EXPECT_EQ (attribute (always, "outline", "stroke"), "#1C1F24");
}

TEST (QRVSvg, ANewDocumentTakesTheAppliedColourAtOnce)
{
    QRVSvg svg;
    setText (svg, squareIcon);
    EXPECT_EQ (attribute (svg, {}, "viewBox"), "0 0 16 16");

    // An icon that was never given a colour must show a document's own colours, so the initial
    // pink is not applied on loading.
    QRVSvg fresh;
    setText (fresh, layeredIcon);
    EXPECT_EQ (attribute (fresh, "child", "fill"), "#FF0000") << "no colour applied yet";

    svg.setColour (juce::Colour (0xFF1C1F24));
    // No setColour follows this load: the colour applied to the square before it must reach the
    // new document by itself.
    setText (svg, layeredIcon);
    EXPECT_EQ (attribute (svg, "child", "fill"), "#1C1F24");

    // The same pointer again is not reloaded.
    svg.setData (layeredIcon, 3);
    // The pointer alone decides, for the size passed differed: 3 instead of the full length, which
    // is still the one reported.
    EXPECT_EQ (svg.getDataSize(), strlen (layeredIcon));
}

TEST (QRVSvg, AFillOnTheRootAloneIsNotRecoloured)
{
    QRVSvg svg;
    setText (svg, rootFilledIcon);
    // Kept as a parsed tree, because a recolouring may write the text back with other line ends
    // and a declaration without changing the content.
    const auto before = juce::parseXML (svg.getSvgText());

    svg.setColour (juce::Colour (0xFF1C1F24));

    EXPECT_EQ (attribute (svg, {}, "fill"), "#FF0000");
    const auto after = juce::parseXML (svg.getSvgText());
    // Has to stop the test on null, as the next line dereferences the document.
    ASSERT_NE (after, nullptr);
    // With false the order of the attributes has to match as well.
    EXPECT_TRUE (after->isEquivalentTo (before.get(), false));
}

TEST (QRVSvg, DataThatIsNoDocumentDrawsAndRecoloursNothing)
{
    // Plain words, markup cut off inside a tag, and no text at all: none of them parses to a
    // document.
    for (const char* text : { "not an svg at all", "<svg><path d=\"M0 0h4v4z\"", "" })
    {
        QRVSvg svg;
        setText (svg, text);
        EXPECT_EQ (svg.getDrawable(), nullptr) << text;

        svg.setColour (juce::Colours::red);
        // The text given must come back as it was, neither emptied nor rewritten by the
        // recolouring.
        EXPECT_EQ (svg.getSvgText(), juce::String (text));

        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        // Both ways of painting are tried, since each has to cope with the absent drawable.
        svg.paintSVG (g, { 0.0f, 0.0f, 20.0f, 20.0f });
        svg.paintSVG (g, { 0.0f, 0.0f, 20.0f, 20.0f }, juce::Justification::centred);
        EXPECT_TRUE (paintedBounds (image).isEmpty()) << text;
    }
}

//==============================================================================
TEST (QRVSvg, TheFittedIconKeepsItsProportionsAndIsCentred)
{
    // 16 x 16 into 32 x 24: scale 1.5, 24 x 24, 4 pixels in from the left.
    QRVSvg svg;
    setText (svg, squareIcon);
    juce::Image image (juce::Image::ARGB, 40, 30, true);
    {
        // The block closes the drawing context before the pixels are read.
        juce::Graphics g (image);
        svg.paintSVG (g, { 2.0f, 3.0f, 32.0f, 24.0f });
    }

    // The smaller of 32 / 16 and 24 / 16 sets the scale. The height is filled, so y stays at 3,
    // while x is 2 + (32 - 24) / 2 = 6.
    EXPECT_EQ (paintedBounds (image), juce::Rectangle<int> (6, 3, 24, 24));
}

TEST (QRVSvg, TheJustifiedIconIsDrawnAtItsOwnSizeCentredOnAPoint)
{
    QRVSvg svg;
    setText (svg, tallBarIcon);
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (image);
        // As the styles draw an icon centred on (20, 10): a huge area around the point.
        svg.paintSVG (g, juce::Rectangle<float> (20000.0f, 20000.0f).withCentre ({ 20.0f, 10.0f }), juce::Justification::centred);
    }

    // Half of 4 x 12 to each side of (20, 10): x from 18 to 22, y from 4 to 16. The size of the
    // area does not scale the icon here.
    EXPECT_EQ (paintedBounds (image), juce::Rectangle<int> (18, 4, 4, 12));
}

TEST (QRVSvg, RotationTurnsTheIconAboutItsCentre)
{
    QRVSvg svg;
    setText (svg, tallBarIcon);
    svg.setRotation (juce::MathConstants<float>::halfPi);

    juce::Image fitted (juce::Image::ARGB, 40, 40, true), natural (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (fitted);
        // The scale is 20 / 12, so the turned bar is 4 * 20 / 12 = 6.67 high and reaches from
        // 16.67 to 23.33. Rows 16 and 23 are covered by a third and fall below the alpha limit,
        // which leaves the 6 rows from 17 on.
        svg.paintSVG (g, { 10.0f, 10.0f, 20.0f, 20.0f });
    }
    {
        juce::Graphics g (natural);
        svg.paintSVG (g, { 0.0f, 0.0f, 40.0f, 40.0f }, juce::Justification::centred);
    }

    // The 4 x 12 bar lies across: fitted it is 20 high before turning, so 20 wide after.
    EXPECT_EQ (paintedBounds (fitted), juce::Rectangle<int> (10, 17, 20, 6)) << paintedBounds (fitted).toString();
    // At natural size the bar keeps its measures and swaps them about the centre (20, 20): x from
    // 14 to 26, y from 18 to 22.
    EXPECT_EQ (paintedBounds (natural), juce::Rectangle<int> (14, 18, 12, 4)) << paintedBounds (natural).toString();
}

//==============================================================================
TEST (QRVSvgIcons, EveryEmbeddedIconParsesAtItsSize)
{
    // size is the number of bytes of the embedded text; width and height are the view box the icon
    // must declare.
    struct Icon { const char* data; int size; const char* name; float width, height; };
    const Icon icons[] = {
        { BinaryData::Checkbox_Check_svg, BinaryData::Checkbox_Check_svgSize, "Checkbox_Check", 16, 14 },
        { BinaryData::Arrow_Icon_Left_svg, BinaryData::Arrow_Icon_Left_svgSize, "Arrow_Icon_Left", 8, 12 },
        { BinaryData::Arrow_Icon_Right_svg, BinaryData::Arrow_Icon_Right_svgSize, "Arrow_Icon_Right", 8, 12 },
        { BinaryData::Arrow_Down_svg, BinaryData::Arrow_Down_svgSize, "Arrow_Down", 11, 7 },
        { BinaryData::Arrow_Icon_Down_Small_2_svg, BinaryData::Arrow_Icon_Down_Small_2_svgSize, "Arrow_Icon_Down_Small_2", 8, 5 },
        { BinaryData::Offline_Button_Icon_svg, BinaryData::Offline_Button_Icon_svgSize, "Offline_Button_Icon", 9, 13 },
        { BinaryData::Online_Button_Icon_svg, BinaryData::Online_Button_Icon_svgSize, "Online_Button_Icon", 17, 10 },
        { BinaryData::Offline_Button_Tab_svg, BinaryData::Offline_Button_Tab_svgSize, "Offline_Button_Tab", 107, 22 },
        { BinaryData::Online_Button_Tab_svg, BinaryData::Online_Button_Tab_svgSize, "Online_Button_Tab", 107, 22 },
        { BinaryData::Output_Clip_Small_svg, BinaryData::Output_Clip_Small_svgSize, "Output_Clip_Small", 10, 10 },
        { BinaryData::Small_Knob_Gear_svg, BinaryData::Small_Knob_Gear_svgSize, "Small_Knob_Gear", 32, 32 },
    };

    for (const auto& icon : icons)
    {
        QRVSvg svg;
        svg.setData (icon.data, (size_t) icon.size);
        // Ends the whole test at the first icon that does not parse, since the lines below use the
        // drawable.
        ASSERT_NE (svg.getDrawable(), nullptr) << icon.name;

        // The drawn extent lies inside the declared size and fills most of it.
        const auto bounds = svg.getDrawable()->getDrawableBounds();
        EXPECT_GE (bounds.getX(), -0.01f) << icon.name;
        EXPECT_GE (bounds.getY(), -0.01f) << icon.name;
        EXPECT_LE (bounds.getRight(), icon.width + 0.01f) << icon.name;
        EXPECT_LE (bounds.getBottom(), icon.height + 0.01f) << icon.name;
        // An icon of which only a part was parsed would fall short here: Checkbox_Check, declared
        // 16 wide, must draw more than 12.
        EXPECT_GT (bounds.getWidth(), icon.width * 0.75f) << icon.name;
        EXPECT_GT (bounds.getHeight(), icon.height * 0.75f) << icon.name;

        const auto document = juce::parseXML (svg.getSvgText());
        // Compares the spelling too: Checkbox_Check must say "0 0 16 14", with no fractions.
        EXPECT_EQ (document->getStringAttribute ("viewBox"), juce::String ("0 0 ") + juce::String (icon.width) + " " + juce::String (icon.height))
            << icon.name;
    }
}

TEST (QRVSvgIcons, TheGearIsADiscWithSixRoundNotchesTheFirstAtTheTop)
{
    QRVSvg gear;
    gear.setData (BinaryData::Small_Knob_Gear_svg, (size_t) BinaryData::Small_Knob_Gear_svgSize);
    const auto outline = gear.getDrawable()->getOutlineAsPath();

    for (int i = 0; i < 12; ++i)
    {
        // Notches every 60 degrees from the top; full rim half-way between them.
        const auto angle = juce::MathConstants<float>::pi * (float) i / 6.0f;
        const auto notch = i % 2 == 0;
        // Sine on x and minus cosine on y start at the top and go clockwise, as y grows downwards:
        // step 0 is (16, 1), step 3 is (31, 16). At radius 15 the points lie just inside the 32 x
        // 32 icon's edge.
        const juce::Point<float> rimPoint { 16.0f + 15.0f * std::sin (angle), 16.0f - 15.0f * std::cos (angle) };
        EXPECT_EQ (outline.contains (rimPoint), ! notch) << "at " << i * 30 << " degrees";
    }

    EXPECT_TRUE (outline.contains (16.0f, 16.0f));
    // Straight below the top notch, which must contain (16, 1) but end before y = 4.
    EXPECT_TRUE (outline.contains (16.0f, 4.0f));
}

TEST (QRVSvgIcons, SheetOfTheIcons)
{
    struct Entry { const char* data; int size; };
    const Entry entries[] = {
        { BinaryData::Checkbox_Check_svg, BinaryData::Checkbox_Check_svgSize },
        { BinaryData::Arrow_Icon_Left_svg, BinaryData::Arrow_Icon_Left_svgSize },
        { BinaryData::Arrow_Icon_Right_svg, BinaryData::Arrow_Icon_Right_svgSize },
        { BinaryData::Arrow_Down_svg, BinaryData::Arrow_Down_svgSize },
        { BinaryData::Arrow_Icon_Down_Small_2_svg, BinaryData::Arrow_Icon_Down_Small_2_svgSize },
        { BinaryData::Offline_Button_Icon_svg, BinaryData::Offline_Button_Icon_svgSize },
        { BinaryData::Online_Button_Icon_svg, BinaryData::Online_Button_Icon_svgSize },
        { BinaryData::Output_Clip_Small_svg, BinaryData::Output_Clip_Small_svgSize },
        { BinaryData::Small_Knob_Gear_svg, BinaryData::Small_Knob_Gear_svgSize },
    };

    // Row 1: each icon at its own size; row 2: fitted into 48 x 48; row 3: recoloured PURPS_200.
    constexpr int cell = 64;
    // Nine cells of 64 make 576 pixels across; three rows and a strip of 40 for the plates make
    // 232 down.
    juce::Image sheet (juce::Image::RGB, cell * (int) std::size (entries), cell * 3 + 40, true);
    juce::Graphics g (sheet);
    g.fillAll (Colors::MONO_700);

    for (size_t i = 0; i < std::size (entries); ++i)
    {
        QRVSvg icon;
        icon.setData (entries[i].data, (size_t) entries[i].size);
        const auto x = (float) ((int) i * cell);
        icon.paintSVG (g, { x, 0.0f, (float) cell, (float) cell }, juce::Justification::centred);
        // A margin of 8 on each side centres the 48 x 48 area in its cell of 64.
        icon.paintSVG (g, { x + 8.0f, (float) cell + 8.0f, 48.0f, 48.0f });
        // Must follow the first two paintings, because it rewrites the icon's document and the
        // original colours are gone afterwards.
        icon.setColour (Colors::PURPS_200);
        icon.paintSVG (g, { x + 8.0f, 2.0f * cell + 8.0f, 48.0f, 48.0f });
    }

    // The two plates as the online/offline style lays them out, the right one chosen.
    QRVSvg offline, online;
    offline.setData (BinaryData::Offline_Button_Tab_svg, (size_t) BinaryData::Offline_Button_Tab_svgSize);
    online.setData (BinaryData::Online_Button_Tab_svg, (size_t) BinaryData::Online_Button_Tab_svgSize);
    const auto plates = juce::AffineTransform::translation (8.0f, 3.0f * cell + 9.0f);
    {
        // Takes the translation back at the end of the block.
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (plates);
        offline.paintSVG (g, { 0.0f, 0.0f, 107.0f, 22.0f });
        // One setColour gives fill and stroke the same colour, so the plate is coloured and
        // painted twice. The second round rewrites the strokes only and leaves the fill at
        // PURPS_200 under a PURPS_300 outline.
        online.setColouringMode (QRVSvg::fillAndStroke);
        online.setColour (Colors::PURPS_200, true);
        // Starts at 105 although the left plate is 107 wide, so the two overlap by 2 pixels.
        online.paintSVG (g, { 105.0f, 0.0f, 107.0f, 22.0f });
        online.setColouringMode (QRVSvg::strokeOnly);
        online.setColour (Colors::PURPS_300, true);
        online.paintSVG (g, { 105.0f, 0.0f, 107.0f, 22.0f });
    }

    EXPECT_TRUE (QRVScreenshots::save (sheet, "svg-icons").existsAsFile());

    // The chosen plate is purple where it is filled, the other keeps its grey.
    EXPECT_EQ (sheet.getPixelAt (8 + 160, 3 * cell + 20), Colors::PURPS_200);
    // The plates start at 9 within the strip, so 20 is half-way down their 22 pixels. An x of 50
    // lies in the left plate, 160 in the right one.
    EXPECT_EQ (sheet.getPixelAt (8 + 50, 3 * cell + 20), Colors::MONO_700);
}

} // namespace
} // namespace QRVSvgTest
