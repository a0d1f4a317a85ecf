/*
 * Draws single buttons into images and compares chosen pixels, columns and bounding boxes with
 * values worked out from the button's size. Apart from one font check, the tests build a button
 * through the shared helpers, change its text, size or style fields in place, and paint it again
 * with the on, over and down flags passed by hand. What a style stores while painting, such as the
 * icon colour, is read after the render that set it. The widget tab tests share a fixture that
 * supplies the button.
 */
#include "definitions/QRVInterfaceDefines.h"
#include "support/QRVTestEnvironment.h"
#include "ui/lookandfeel/buttonstyles/QRVBSDrasp_MBWidgetTab.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_EngineTabs.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/support/QRVButtonStyleTestSupport.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVButton.h"

#include <gtest/gtest.h>

// The tab and pill styles (24, 25, 26, 38, 39, 40): outlines, fills and text colours by state
// read back from rendered pixels, where icon and text land, the tab shapes by position with the
// widget tab's defined start, and the upper-case monospaced texts.

namespace TabAndPillButtonStylesTest
{
    namespace Colors = QRVInterfaceDefines::Colors;
    using namespace QRVButtonStyleTestSupport;
    using QRVViewTestSupport::channelDistance;

    // The length passed is the UTF-8 byte count without the terminating zero, not the number of
    // characters.
    void setIcon (QRVButton& button, const juce::String& svg)
    {
        button.getButtonStyle()->mIcon.setData (svg.toRawUTF8(), svg.getNumBytesAsUTF8());
    }

    //==============================================================================
    TEST (EngineTabsStyle, ATabOfCorner8HalfAPixelInsideLitByState)
    {
        auto button = makeButton (QRVButtonStyle::EngineTabs, 100, 30);
        auto& style = dynamic_cast<QRVBS_EngineTabs&> (*button->getButtonStyle());

        juce::Path expected;
        // Insetting the 100 x 30 button by half a pixel leaves 99 x 29. An outline one pixel wide
        // centred on this path then covers whole pixels: at the top it runs from y 0 to y 1, the
        // row read as the rim below.
        expected.addRoundedRectangle (0.5f, 0.5f, 99.0f, 29.0f, 8.0f);
        EXPECT_EQ (style.getTabPath(), expected);
        EXPECT_TRUE (style.mFont.getTypefacePtr() == QRVInterfaceDefines::Fonts::INTERTEXT_BASE().getTypefacePtr());

        const juce::Point<float> top { 50.0f, 0.0f }, bottom { 50.0f, 30.0f };
        struct Case { const char* name; bool on, over; juce::Colour middle, topRim, content; };
        // Being on or being hovered is enough for the lit rim and the bright content, while the
        // filled middle needs the on state. Hovering a tab that is already on changes nothing, so
        // the first and last rows expect the same values.
        const Case cases[] {
            { "on", true, false, expectedGradient (Colors::MONO_500, top, Colors::MONO_700, bottom, 50, 15),
              expectedGradient (Colors::MONO_400, top, Colors::MONO_600, bottom, 50, 0), Colors::MONO_100 },
            { "off, hovered", false, true, juce::Colours::transparentBlack,
              expectedGradient (Colors::MONO_400, top, Colors::MONO_600, bottom, 50, 0), Colors::MONO_100 },
            { "off", false, false, juce::Colours::transparentBlack, Colors::MONO_600, Colors::MONO_300 },
            { "on, hovered", true, true, expectedGradient (Colors::MONO_500, top, Colors::MONO_700, bottom, 50, 15),
              expectedGradient (Colors::MONO_400, top, Colors::MONO_600, bottom, 50, 0), Colors::MONO_100 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // The render has to come before the icon check: the hover flag reaches the style
            // through painting, and the icon keeps the colour of the state painted last.
            const auto image = render (*button, c.on, c.over, false);
            EXPECT_LE (channelDistance (image.getPixelAt (50, 15), c.middle), 3);
            EXPECT_LE (channelDistance (image.getPixelAt (50, 0), c.topRim), 3);
            EXPECT_EQ (style.mIcon.getColour(), c.content);
            // A press looks like no press.
            EXPECT_TRUE (identical (image, render (*button, c.on, c.over, true)));
        }
    }

    TEST (EngineTabsStyle, TheIconSitsFifteenLeftOfWhereTheTextStarts)
    {
        const auto icon = rectangleIcon (12, 12, Colors::ORANGE_100);
        auto button = makeButton (QRVButtonStyle::EngineTabs, 100, 30);
        setIcon (*button, icon);

        // No text: the text starts in the middle, the icon (recoloured grey) is centred 15 to its left.
        auto columns = columnsOf (render (*button, false, false, false), 15, Colors::MONO_300, 2);
        // The range holds the first and the last matching column. The icon's centre is 50 - 15 =
        // 35 and its half width 6, so it covers columns 29 to 40.
        EXPECT_EQ (columns, juce::Range<int> (29, 40));

        // A text leans a third of its width to the left.
        button->setButtonText ("Engine");
        const auto textWidth = QRVButtonStyleHelpers::measureTextWidth (QRVInterfaceDefines::Fonts::INTERTEXT_BASE(), "Engine");
        const auto iconCentre = 50.0f - textWidth / 3.0f - 15.0f;
        columns = firstRunOf (render (*button, false, false, false), 15, Colors::MONO_300, 2, 8);
        // The last column is counted in, so one is added before halving: 29 and 40 would give 35.
        // Reading the first run keeps the letters, which share the icon's colour, out of the
        // measurement.
        EXPECT_NEAR ((float) (columns.getStart() + columns.getEnd() + 1) * 0.5f, iconCentre, 1.0f);

        // Wider than one and a half buttons: the text starts left of the button, the icon is gone.
        button->setButtonText ("A text far wider than the tab that holds it");
        // The start drops below 0 once the width passes 150: a text 180 wide would start at 50 -
        // 60 = -10. An answer of -1 below stands for no matching run in the row.
        const auto wide = render (*button, true, false, false);
        EXPECT_EQ (firstRunOf (wide, 15, Colors::MONO_100, 2, 8).getStart(), -1);
        int textPixelsAtTheLeft = 0;
        for (int y = 8; y < 22; ++y)
            for (int x = 1; x < 10; ++x)
                textPixelsAtTheLeft += channelDistance (wide.getPixelAt (x, y), wide.getPixelAt (x, 26)) > 40 ? 1 : 0;
        EXPECT_GT (textPixelsAtTheLeft, 0) << "the text runs in from the left edge";
    }

    //==============================================================================
    TEST (VerticalPillStyle, TheOutlineTakesTheStateColourPressIncludedAndTheTextReadsUpwards)
    {
        auto button = makeButton (QRVButtonStyle::VerticalPill, 24, 100);
        struct Case { const char* name; bool on, over, down; juce::Colour rim; };
        // A press shows the state the click would lead to: off and pressed has the rim of on and
        // hovered, on and pressed that of off and hovered.
        const Case cases[] {
            { "off", false, false, false, Colors::MONO_500 },
            { "off, hovered", false, true, false, Colors::MONO_700 },
            { "on", true, false, false, Colors::PURPS_200 },
            { "on, hovered", true, true, false, Colors::PURPS_100 },
            { "off, pressed", false, true, true, Colors::PURPS_100 },
            { "on, pressed", true, true, true, Colors::MONO_700 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto image = render (*button, c.on, c.over, c.down);
            EXPECT_LE (channelDistance (image.getPixelAt (12, 0), c.rim), 3);
            EXPECT_LE (channelDistance (image.getPixelAt (0, 50), c.rim), 3);
            EXPECT_EQ (image.getPixelAt (12, 50).getAlpha(), 0) << "only an outline";
        }

        button->setButtonText ("VERTICAL");
        const auto image = render (*button, false, false, false);
        // Collects the box around the pixels close to the text colour. The scan leaves out 3
        // columns at the sides and 10 rows at the ends, so the outline cannot widen the box.
        juce::Rectangle<int> text;
        for (int y = 10; y < 90; ++y)
            for (int x = 3; x < 21; ++x)
                if (channelDistance (image.getPixelAt (x, y), Colors::MONO_100) < 120)
                    text = text.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : text.getUnion ({ x, y, 1, 1 });

        EXPECT_GT (text.getHeight(), 3 * text.getWidth()) << "a line of text turned upright: " << text.toString();
        EXPECT_NEAR (text.getCentreY(), 50, 3);
    }

    //==============================================================================
    class DraspWidgetTab : public ::testing::Test
    {
    protected:
        // The cast is to a reference, so a button holding another style raises std::bad_cast
        // instead of giving a null pointer.
        QRVBSDrasp_MBWidgetTab& style() { return dynamic_cast<QRVBSDrasp_MBWidgetTab&> (*mButton->getButtonStyle()); }

        // GoogleTest creates a new fixture object for each test, so a tab position, text or size
        // set in one test does not carry over to the next.
        std::unique_ptr<QRVButton> mButton = makeButton (QRVButtonStyle::DraspMBWidgetTab, 80, 28);
    };

    TEST_F (DraspWidgetTab, StartsAtTheFirstTopTabWithTheFactoryCornerAndInset)
    {
        EXPECT_EQ (style().mTabPosition, 0);
        EXPECT_FALSE (style().mNoInset);
        EXPECT_EQ (style().mTabCornerRadius, 24.0f);
    }

    TEST_F (DraspWidgetTab, FillsByStateAndRoundsTheOuterCornerOfItsPosition)
    {
        // Position 1 has no rounded corner, so the state colour can be read at (0, 0) as well as
        // in the middle.
        style().mTabPosition = 1;
        struct Case { const char* name; bool on, over; juce::Colour fill; };
        for (const auto& c : { Case { "on", true, false, Colors::PURPS_200 }, Case { "on, hovered", true, true, Colors::PURPS_200.withAlpha ((juce::uint8) 0xBF) },
                               Case { "off, hovered", false, true, Colors::MONO_800 }, Case { "off", false, false, juce::Colours::transparentBlack } })
        {
            SCOPED_TRACE (c.name);
            const auto image = render (*mButton, c.on, c.over, false);
            EXPECT_LE (channelDistance (image.getPixelAt (40, 14), c.fill), 2);
            EXPECT_LE (channelDistance (image.getPixelAt (0, 0), c.fill), 2) << "a plain rectangle";
        }

        // The rounded corner of each outer position; the far corners lie beyond the button.
        struct Corner { int position; juce::Point<int> cut, filled; };
        // With a radius of 24 the top left arc is centred on (24, 24). The middle of pixel (1, 1)
        // lies about 31.8 from that centre, outside the arc, so it stays empty, while the other
        // corner of the same edge must be filled.
        for (const auto& c : { Corner { 0, { 1, 1 }, { 78, 1 } }, Corner { 3, { 78, 1 }, { 1, 1 } },
                               Corner { 4, { 1, 26 }, { 78, 26 } }, Corner { 5, { 78, 26 }, { 1, 26 } } })
        {
            style().mTabPosition = c.position;
            const auto image = render (*mButton, true, false, false);
            EXPECT_EQ (image.getPixelAt (c.cut.x, c.cut.y).getAlpha(), 0) << "position " << c.position;
            EXPECT_EQ (image.getPixelAt (c.filled.x, c.filled.y), Colors::PURPS_200) << "position " << c.position;
            EXPECT_EQ (image.getPixelAt (40, 27), Colors::PURPS_200) << "position " << c.position;
        }

        // Any other position has no shape.
        style().mTabPosition = 9;
        EXPECT_TRUE (paintedBounds (render (*mButton, true, false, false)).isEmpty());
    }

    TEST_F (DraspWidgetTab, TheOuterTopTabsShowOnlyTheIconAndTheOthersPutItLeftOfTheText)
    {
        const auto icon = rectangleIcon (12, 12, Colors::ORANGE_100);
        setIcon (*mButton, icon);
        mButton->setButtonText ("Band");

        // Positions 0 and 3: the icon at its own size on (w/2, h/2 + 1), no text.
        style().mTabPosition = 0;
        auto image = render (*mButton, false, false, false);
        EXPECT_EQ (style().mIcon.getColour(), Colors::MONO_100);
        // The centre is (40, 15) and the half size 6, which gives columns 34 to 45 and rows 9 to
        // 20. The whole painted box equals the icon, so neither text nor fill was drawn.
        EXPECT_EQ (columnsOf (image, 15, Colors::MONO_100, 2), juce::Range<int> (34, 45));
        EXPECT_EQ (paintedBounds (image), juce::Rectangle<int> (34, 9, 12, 12));

        // Position 6: the text centred right of the 10-pixel inset, the icon fitted into a 20
        // box (20 x 20 for a 12 x 12 icon) ending 3 before the text's left edge.
        style().mTabPosition = 6;
        image = render (*mButton, true, false, false);
        EXPECT_EQ (style().mIcon.getColour(), Colors::MONO_000);
        const auto textWidth = QRVInterfaceDefines::Fonts::INTERTEXT_SM().getStringWidthFloat ("Band");
        // The text area runs from 10 to 80 and has its middle at 45. The icon starts half a text
        // width, the 3-pixel gap and the 20-pixel box before that: a text 28 wide gives 45 - 14 -
        // 23 = 8.
        const auto iconLeft = (float) ((80 - 10) / 2 + 10) - textWidth / 2.0f - 23.0f;
        const auto columns = columnsOf (image, 14, Colors::MONO_000, 2);
        EXPECT_NEAR ((float) columns.getStart(), iconLeft, 1.0f);
        EXPECT_NEAR ((float) (columns.getEnd() - columns.getStart() + 1), 20.0f + textWidth, 4.0f) << "icon and text side by side";

        // Without the inset the text is centred on 40, and the icon starts 25 rather than 23
        // before the text's left edge: for a width of 28 that is 40 - 14 - 25 = 1.
        style().mNoInset = true;
        EXPECT_EQ (style().getTextInset(), 0);
        const auto noInset = columnsOf (render (*mButton, true, false, false), 14, Colors::MONO_000, 2);
        EXPECT_NEAR ((float) noInset.getStart(), 40.0f - textWidth / 2.0f - 25.0f, 1.0f);
    }

    TEST_F (DraspWidgetTab, AnInsetWiderThanTheTabLeavesAnEmptyTextArea)
    {
        mButton->setButtonText ("Band");
        mButton->setSize (20, 28);
        style().mTabPosition = 4;
        // At position 4 the inset is 20, which takes up the whole width of this tab and leaves
        // none for the text.
        EXPECT_EQ (style().getTextInset(), 20);

        // Only the purple shape: no text pixel anywhere.
        const auto image = render (*mButton, true, false, false);
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 20; ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                {
                    // Edge pixels of the arc are partly transparent, so the alpha is raised to
                    // full and the colour alone is compared. ASSERT ends the test at the first
                    // stray pixel instead of reporting up to 560 of them.
                    ASSERT_LE (channelDistance (image.getPixelAt (x, y).withAlpha (1.0f), Colors::PURPS_200), 3) << x << ", " << y;
                }
    }

    //==============================================================================
    TEST (OskelStyles, TheMonospacedFontGivesEveryCharacterOneWidth)
    {
        const auto& font = QRVInterfaceDefines::Fonts::MONOTEXT_BASE();
        EXPECT_FLOAT_EQ (font.getHeightInPoints(), 12.0f);
        EXPECT_FLOAT_EQ (font.getStringWidthFloat ("iiii"), font.getStringWidthFloat ("WWWW"));
        EXPECT_EQ (font.getTypefaceName(), "DejaVu Sans Mono");
    }

    TEST (OskelStyles, TabPlateAndTextByActivityAndHover)
    {
        auto button = makeButton (QRVButtonStyle::OskelTab, 80, 24, "mix");
        struct Case { const char* name; bool on, over, down; juce::Colour plate, text; };
        // A press counts as on even while the toggle state is off. Hovering brightens the plate of
        // an active tab and gives an inactive one a faint plate at alpha 0x4C, 76 of 255.
        const Case cases[] {
            { "on", true, false, false, juce::Colour (0xFF272727u), juce::Colour (0xFFD9D9D9u) },
            { "pressed", false, false, true, juce::Colour (0xFF272727u), juce::Colour (0xFFD9D9D9u) },
            { "on, hovered", true, true, false, juce::Colour (0xFF646464u), juce::Colour (0xFFD9D9D9u) },
            { "off, hovered", false, true, false, juce::Colour (0x4C272727u), juce::Colour (0x4CD9D9D9u) },
            { "off", false, false, false, juce::Colour (0x00000000u), juce::Colour (0x4CD9D9D9u) },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto image = render (*button, c.on, c.over, c.down);
            const auto plate = image.getPixelAt (70, 18);
            EXPECT_NEAR (plate.getAlpha(), c.plate.getAlpha(), 2);
            // The image stores colours multiplied by their alpha, so a faint plate reads back with
            // rounding errors and an empty one has no colour left to compare. Those are checked by
            // alpha alone.
            if (c.plate.getAlpha() == 0xFF)
            {
                EXPECT_LE (channelDistance (plate, c.plate), 2);
            }
        }

        // Upper case, at the top left of (9, 0, 62, 24).
        button->setSize (80, 40);
        // The text is still "mix" here. The same picture for "MIX" shows that the style changes
        // the case while drawing.
        const auto lower = render (*button, true, false, false);
        button->setButtonText ("MIX");
        EXPECT_TRUE (identical (lower, render (*button, true, false, false)));

        auto textOnly = makeButton (QRVButtonStyle::OskelText, 80, 40, "MIX");
        // No plate adds to the painted box here, so it is that of the letters. In a button 40 high
        // a vertically centred text would reach past row 20.
        const auto bounds = paintedBounds (render (*textOnly, true, false, false));
        EXPECT_NEAR (bounds.getX(), 9, 1);
        EXPECT_LT (bounds.getBottom(), 20) << "at the top";
    }

    TEST (OskelStyles, TextOnlyIsActiveWhenOnOrPressedAndDimsWhenHovered)
    {
        auto button = makeButton (QRVButtonStyle::OskelText, 80, 24, "LFO");
        EXPECT_TRUE (identical (render (*button, false, false, true), render (*button, true, false, false))) << "pressed but off draws as active";

        // The brightest text pixel of each state.
        const auto brightest = [&button] (bool on, bool over)
        {
            const auto image = render (*button, on, over, false);
            // Starts fully transparent, so a picture without text returns alpha 0. The pixel with
            // the highest alpha is the one a glyph covers best, so it comes closest to the colour
            // and alpha the text was drawn with.
            juce::Colour best;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 80; ++x)
                    if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                        best = image.getPixelAt (x, y);
            return best;
        };
        EXPECT_LE (channelDistance (brightest (true, false), Colors::MONO_000), 2);
        EXPECT_LE (channelDistance (brightest (true, true), Colors::MONO_000.darker (0.4f)), 2);
        EXPECT_EQ (Colors::MONO_000.darker (0.4f), juce::Colour (0xFFACACAFu)) << "1/1.4 of each channel, truncated";
        EXPECT_NEAR (brightest (false, true).getAlpha(), 0x80, 2);
        EXPECT_NEAR (brightest (false, false).getAlpha(), 0x4C, 2);
    }

    TEST (OskelStyles, PrimaryPlateAndAnIconThatMovesToTheMiddleWithoutText)
    {
        const auto icon = rectangleIcon (8, 8, Colors::ORANGE_100);
        auto button = makeButton (QRVButtonStyle::OskelPrimary, 100, 24, "  ");
        button->getButtonStyle()->mIcon.setData (icon.toRawUTF8(), icon.getNumBytesAsUTF8());

        const juce::Colour content { 0xFFD9D9D9u };
        auto image = render (*button, false, false, false);
        EXPECT_EQ (image.getPixelAt (50, 0), juce::Colour (0xFFACACACu)) << "rim";
        EXPECT_EQ (image.getPixelAt (80, 12), juce::Colour (0xFF494949u)) << "plate";
        // Two blanks count as no text, so the icon is centred on 50 and its half width of 4 gives
        // columns 46 to 53.
        EXPECT_EQ (columnsOf (image, 12, content, 2), juce::Range<int> (46, 53)) << "a blank text: the icon alone, centred";

        button->setButtonText ("go");
        image = render (*button, true, true, true);
        // The icon's centre is now (2 + 12, 12), so its first column is 14 - 4 = 10.
        EXPECT_EQ (columnsOf (image, 12, content, 2).getStart(), 10) << "with text: centred on (2 + h/2, h/2)";
        EXPECT_NEAR (image.getPixelAt (80, 12).getAlpha(), 0x4C, 2) << "faded plate when hovered";
        // The picture was painted on, hovered and pressed. Off and hovered gives the same one, so
        // hovering alone is what faded it.
        EXPECT_TRUE (identical (image, render (*button, false, true, false))) << "state and press do not show";
    }
}
