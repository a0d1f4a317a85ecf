/*
 * Puts eight painter classes straight onto buttons, without going through a style number, and
 * reads back what they draw. Most tests take the same path: makeButton installs the style and lays
 * the button out, a test icon of known size and colour goes into the style, and render sets the
 * toggle state and paints the style alone into a clear image. Single pixels, covered columns or
 * the style's own layout values are then compared with figures that follow from the button and
 * icon sizes. The icons live in the style, so they can be set only once it is installed. The last
 * test differs: its buttons paint themselves in a window, and the picture is saved as well as
 * sampled.
 */
#include "BinaryData.h"
#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatDualSVG.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVG.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGAlt.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGBackplate.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGFill.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGPrimaryColor.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGText.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatStroke.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVButton.h"

#include <gtest/gtest.h>

// The eight flat icon styles (5 to 12), each built as its own class: icon colours by state read
// back from rendered pixels, the plates of styles 7 and 8, the integer centre of style 9, the two
// icons of style 10, the icon-and-text group of style 11 and the rim, icon and text of style 12;
// every style painted at 0 x 0, 1 x 1 and 100 x 30 in every state without fault.

namespace QRVFlatButtonStylesTest
{
namespace
{
    namespace Colors = QRVInterfaceDefines::Colors;
    using QRVViewTestSupport::channelDistance;

    /** A 12 x 12 orange square. */
    const char squareIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
                              R"(<rect x="0" y="0" width="12" height="12" fill="#FFA42E"/></svg>)";
    /** A 4 x 4 blue square, the second icon. */
    const char smallIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4" viewBox="0 0 4 4">)"
                             R"(<rect x="0" y="0" width="4" height="4" fill="#57A7E1"/></svg>)";

    // sizeof counts the zero byte that ends the string literal. It is not part of the SVG text,
    // hence the minus one.
    void setSquare (QRVSvg& icon) { icon.setData (squareIcon, sizeof (squareIcon) - 1); }
    void setSmall (QRVSvg& icon) { icon.setData (smallIcon, sizeof (smallIcon) - 1); }

    // Assigns the painter member directly, so the class under test is certain whatever the factory
    // does, and mButtonStyleType is left as it was.
    template <typename Style>
    std::unique_ptr<QRVButton> makeButton (int width, int height, const juce::String& text = {})
    {
        auto button = std::make_unique<QRVButton> (nullptr);
        // The button owns the style while the style is given a plain pointer back. That pointer
        // stays good when the button is returned, since only the unique_ptr moves.
        button->mButtonStyle = std::make_unique<Style> (button.get());
        button->setButtonText (text);
        button->setSize (width, height);
        // Called by hand because setSize calls resized only when the size really changes. A new
        // component is already 0 x 0, so at that size the style would otherwise never be laid out.
        button->resized();
        return button;
    }

    /** The style alone painted into a transparent image of the button's size. */
    juce::Image render (QRVButton& button, bool isOn, bool isOver, bool isDown)
    {
        // Only the toggle state is stored in the button; hover and press go to the painter as
        // arguments, so no mouse has to be simulated.
        button.setToggleState (isOn, juce::dontSendNotification);
        // An image needs at least one pixel each way, so a 0 x 0 button gets a 1 x 1 image. The
        // last argument clears it to transparent, which the alpha checks rely on.
        juce::Image image (juce::Image::ARGB, juce::jmax (button.getWidth(), 1), juce::jmax (button.getHeight(), 1), true);
        juce::Graphics g (image);
        button.getButtonStyle()->paint (g, isOver, isDown);
        return image;
    }

    // Compares exact colours, alpha included, with no tolerance. The bounds come from the first
    // image, so both must have the same size, as two renders of one unchanged button do.
    bool identical (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    /** The columns where a row of the image is covered (alpha above half). */
    juce::Range<int> coveredColumns (const juce::Image& image, int y)
    {
        // The value -1 means that no covered pixel has been found yet. The result runs from the
        // first to the last covered pixel and is open at the end, so pixels 6 to 17 give (6, 18).
        // Gaps in between are not noticed, and a row without cover gives the empty range. A pixel
        // of alpha 128 does not count.
        int first = -1, last = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 128)
                last = x, first = first < 0 ? x : first;
        return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
    }

    // In the list below a press always comes with a hover; a press without hover is tried in the
    // style 12 test.
    struct StateCase { const char* name; bool on, over, down; };
    const StateCase allStates[] {
        { "off", false, false, false }, { "hover", false, true, false }, { "on", true, false, false },
        { "on+hover", true, true, false }, { "pressed off", false, true, true }, { "pressed on", true, true, true },
    };

    //==============================================================================
    template <typename Style>
    void paintEverywhere (const char* name)
    {
        // Exists only so that it can be disabled. It does not own the buttons added to it.
        juce::Component parent;
        for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (100, 30) })
        {
            auto button = makeButton<Style> (size.x, size.y, "Morph");
            setSquare (button->getButtonStyle()->mIcon);
            setSmall (button->getButtonStyle()->mSecondIcon);
            parent.addAndMakeVisible (*button);

            for (const auto& state : allStates)
            {
                SCOPED_TRACE (juce::String (name) + " " + size.toString() + " " + state.name);
                const auto image = render (*button, state.on, state.over, state.down);
                EXPECT_EQ (image.getWidth(), juce::jmax (size.x, 1));
            }

            // Disabled: no hover, no press, drawn in a disabled parent.
            parent.setEnabled (false);
            // A component counts as disabled when its parent is, so the style sees a disabled
            // button although the button's own flag was never touched.
            for (const bool on : { false, true })
                render (*button, on, false, false);
            // Enabled again before the next size, whose ordinary states would otherwise be painted
            // as disabled.
            parent.setEnabled (true);
            // The button is destroyed at the end of this pass, so it leaves the parent first.
            parent.removeChildComponent (button.get());
        }
    }

    TEST (FlatButtonStyles, EveryStylePaintsAtEverySizeInEveryState)
    {
        paintEverywhere<QRVBS_FlatSVG> ("5");
        paintEverywhere<QRVBS_FlatSVGAlt> ("6");
        paintEverywhere<QRVBS_FlatSVGFill> ("7");
        paintEverywhere<QRVBS_FlatSVGBackplate> ("8");
        paintEverywhere<QRVBS_FlatSVGPrimaryColor> ("9");
        paintEverywhere<QRVBS_FlatDualSVG> ("10");
        paintEverywhere<QRVBS_FlatSVGText> ("11");
        paintEverywhere<QRVBS_FlatStroke> ("12");

        // Without icon data and without text as well.
        auto text = makeButton<QRVBS_FlatSVGText> (100, 30);
        render (*text, false, true, false);
        // The cast is to a reference, so a style of another class would throw here and not pass on
        // a null pointer.
        EXPECT_FLOAT_EQ (dynamic_cast<QRVBS_FlatSVGText&> (*text->getButtonStyle()).getLayout().iconWidth, 0.0f);
    }

    TEST (FlatButtonStyles, FlatStylesCastNoShadow)
    {
        auto button = makeButton<QRVBS_FlatStroke> (40, 20);
        EXPECT_FALSE (button->getButtonStyle()->mShadow->isShadowEnabled());
        EXPECT_EQ (button->getButtonStyle()->mShadow->getTarget(), nullptr);
    }

    //==============================================================================
    TEST (FlatButtonStyles, StyleFiveRecoloursItsCentredIconByStateAndIgnoresThePress)
    {
        auto button = makeButton<QRVBS_FlatSVG> (24, 24);
        setSquare (button->getButtonStyle()->mIcon);

        // The icon's own fill is ORANGE_100, which is none of these four colours, so each match
        // shows that the style recoloured it.
        struct Case { bool on, over; juce::Colour expected; };
        for (const auto& c : { Case { false, false, Colors::MONO_000 }, Case { false, true, Colors::MONO_300 },
                               Case { true, false, Colors::MONO_400 }, Case { true, true, Colors::PURPS_200 } })
        {
            const auto image = render (*button, c.on, c.over, false);
            EXPECT_EQ (image.getPixelAt (12, 12), c.expected) << c.expected.toDisplayString (true);
            // Centred on (12, 12): the square covers 6 to 17 and nothing else.
            EXPECT_EQ (coveredColumns (image, 12), juce::Range<int> (6, 18));
            EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0) << "no body";
            EXPECT_TRUE (identical (image, render (*button, c.on, c.over, true))) << "a press changes nothing";
        }
    }

    TEST (FlatButtonStyles, StyleSixIsYellowWhenOnAndPressedShowsTheOnHoverColour)
    {
        auto button = makeButton<QRVBS_FlatSVGAlt> (24, 24);
        setSquare (button->getButtonStyle()->mIcon);

        EXPECT_EQ (render (*button, false, false, false).getPixelAt (12, 12), Colors::MONO_100);
        EXPECT_EQ (render (*button, false, true, false).getPixelAt (12, 12), Colors::MONO_300);
        EXPECT_EQ (render (*button, true, false, false).getPixelAt (12, 12), Colors::YELLOW_100);
        EXPECT_EQ (render (*button, true, true, false).getPixelAt (12, 12), Colors::YELLOW_200);
        // A press leads to the on-and-hovered colour from either toggle state, so off and on look
        // the same while the button is held down.
        EXPECT_EQ (render (*button, false, true, true).getPixelAt (12, 12), Colors::YELLOW_200);
        EXPECT_EQ (render (*button, true, true, true).getPixelAt (12, 12), Colors::YELLOW_200);
    }

    TEST (FlatButtonStyles, StyleSevenDrawsItsEllipsePlateUnderTheIcon)
    {
        auto button = makeButton<QRVBS_FlatSVGFill> (30, 30);
        setSquare (button->getButtonStyle()->mIcon);

        const auto off = render (*button, false, false, false);
        // The icon covers 9 to 20 of the 30 pixels (15 - 6 = 9), so x = 4 is clear of it. Row 15
        // is where the ellipse is widest, so the same point is still on the plate.
        EXPECT_EQ (off.getPixelAt (4, 15), Colors::MONO_800) << "the plate beside the icon";
        EXPECT_EQ (off.getPixelAt (0, 0).getAlpha(), 0) << "an ellipse, not a box";
        EXPECT_EQ (off.getPixelAt (15, 15), Colors::MONO_100);

        // Plate and icon change together here: the plate goes to MONO_900 while the icon takes the
        // on-and-hovered colour.
        const auto on = render (*button, true, true, false);
        EXPECT_EQ (on.getPixelAt (4, 15), Colors::MONO_900);
        EXPECT_EQ (on.getPixelAt (15, 15), Colors::PURPS_100);
        EXPECT_EQ (render (*button, false, true, false).getPixelAt (15, 15), Colors::MONO_300);
        EXPECT_EQ (render (*button, true, false, false).getPixelAt (15, 15), Colors::PURPS_200);
    }

    TEST (FlatButtonStyles, StyleEightShowsAPlateInStateColoursAndTheIconInItsOwn)
    {
        auto button = makeButton<QRVBS_FlatSVGBackplate> (30, 30);
        setSquare (button->getButtonStyle()->mIcon);

        const auto off = render (*button, false, false, false);
        // x = 3 lies left of the icon, which starts at 9, so this pixel shows the plate alone. The
        // same point serves for the plate in the other states.
        EXPECT_EQ (off.getPixelAt (3, 15).getAlpha(), 0) << "a fully transparent plate";
        EXPECT_EQ (off.getPixelAt (15, 15), Colors::ORANGE_100) << "the icon is not recoloured";

        EXPECT_EQ (render (*button, false, true, false).getPixelAt (3, 15), Colors::MONO_800);
        EXPECT_EQ (render (*button, true, false, false).getPixelAt (3, 15), Colors::MONO_500);
        EXPECT_EQ (render (*button, true, true, false).getPixelAt (3, 15), Colors::MONO_500) << "on and hovered: the on plate, not MONO_600";
        EXPECT_EQ (render (*button, true, true, false).getPixelAt (15, 15), Colors::ORANGE_100);
        // Corner size 4: the very corner stays clear.
        EXPECT_EQ (render (*button, true, false, false).getPixelAt (0, 0).getAlpha(), 0);
    }

    TEST (FlatButtonStyles, StyleNineCentresOnIntegerHalvesInFixedColours)
    {
        // The odd size is what tells the two styles apart: 25 / 2 is 12 in integers and 12.5 in
        // floats. At 24 x 24 both would put the icon in the same place.
        auto nine = makeButton<QRVBS_FlatSVGPrimaryColor> (25, 25);
        auto five = makeButton<QRVBS_FlatSVG> (25, 25);
        setSquare (nine->getButtonStyle()->mIcon);
        setSquare (five->getButtonStyle()->mIcon);

        // Centred on (12, 12) the square covers whole pixels 6 to 17; on (12.5, 12.5) its edges are halves.
        const auto nineOff = render (*nine, false, false, false);
        EXPECT_EQ (coveredColumns (nineOff, 12), juce::Range<int> (6, 18));
        EXPECT_EQ (nineOff.getPixelAt (6, 12).getAlpha(), 255);
        EXPECT_EQ (nineOff.getPixelAt (18, 12).getAlpha(), 0);
        const auto fiveOff = render (*five, false, false, false);
        // Around 12.5 the square runs from 6.5 to 18.5, so pixels 6 and 18 are each half covered.
        // The tolerance of 2 leaves room for rounding in the rasteriser.
        EXPECT_NEAR (fiveOff.getPixelAt (6, 12).getAlpha(), 128, 2);
        EXPECT_NEAR (fiveOff.getPixelAt (18, 12).getAlpha(), 128, 2);

        EXPECT_EQ (nineOff.getPixelAt (12, 12), Colors::PURPS_100);
        EXPECT_EQ (render (*nine, false, true, false).getPixelAt (12, 12), Colors::PURPS_200);
        EXPECT_EQ (render (*nine, true, false, false).getPixelAt (12, 12), Colors::MONO_400);
        EXPECT_EQ (render (*nine, true, true, false).getPixelAt (12, 12), Colors::MONO_000);
        // Pressed while off gives the same colour as on and hovered, the case just above.
        EXPECT_EQ (render (*nine, false, true, true).getPixelAt (12, 12), Colors::MONO_000);
    }

    TEST (FlatButtonStyles, StyleTenSwitchesIconsWithTheStateAndKeepsEachStatesHoverColours)
    {
        auto button = makeButton<QRVBS_FlatDualSVG> (24, 24);
        setSquare (button->getButtonStyle()->mIcon);
        setSmall (button->getButtonStyle()->mSecondIcon);

        // The two icons differ in width so that the covered columns tell which one was drawn: 12
        // wide around 12 gives 6 to 17, 4 wide gives 10 to 13.
        const auto off = render (*button, false, false, false);
        EXPECT_EQ (coveredColumns (off, 12), juce::Range<int> (6, 18)) << "icon 1, 12 wide";
        EXPECT_EQ (off.getPixelAt (12, 12), Colors::MONO_100);
        EXPECT_EQ (render (*button, false, true, false).getPixelAt (12, 12), Colors::MONO_300);

        const auto on = render (*button, true, false, false);
        EXPECT_EQ (coveredColumns (on, 12), juce::Range<int> (10, 14)) << "icon 2, 4 wide";
        EXPECT_EQ (on.getPixelAt (12, 12), Colors::MONO_400);
        EXPECT_EQ (render (*button, true, true, false).getPixelAt (12, 12), Colors::PURPS_200);
        // Both icons cover the centre pixel, so this line checks the colour only, not which icon
        // is showing.
        EXPECT_EQ (render (*button, false, true, true).getPixelAt (12, 12), Colors::PURPS_200) << "pressed: on and hovered";
    }

    TEST (FlatButtonStyles, StyleElevenLaysOutIconAndTextAsOneGroup)
    {
        auto button = makeButton<QRVBS_FlatSVGText> (200, 30, "Browse");
        auto& style = dynamic_cast<QRVBS_FlatSVGText&> (*button->getButtonStyle());
        setSquare (style.mIcon);
        // A width set by hand takes the place of the measured one: the square is 12 wide, yet the
        // layout has to reckon with 16.
        style.mIconWidth = 16;

        // The expected text width is measured here with the same font and rounded up to whole
        // pixels, so the figures hold whatever the font's glyph widths are on the platform. The -1
        // takes in all glyphs, and the flag counts white space too.
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (QRVInterfaceDefines::Fonts::INTERTEXT_BASE(), "Browse", 0.0f, 0.0f);
        const auto textWidth = std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
        // Icon width, the gap of 6 and the text, in that order from left to right.
        const auto groupWidth = 16.0f + 6.0f + textWidth;

        auto layout = style.getLayout();
        EXPECT_FLOAT_EQ (layout.textWidth, textWidth);
        EXPECT_FLOAT_EQ (layout.groupLeft, (200.0f - groupWidth) * 0.5f);
        // The text starts 22 to the right of the group's left edge, 16 for the icon and 6 for the
        // gap, and takes the button's full height.
        EXPECT_EQ (layout.textArea, juce::Rectangle<float> (layout.groupLeft + 22.0f, 0.0f, textWidth, 30.0f));
        // Half the icon width of 16 gives the 8, half the button height of 30 the 15.
        EXPECT_EQ (layout.iconCentre, juce::Point<float> (layout.groupLeft + 8.0f, 15.0f));

        // No call to resized follows these changes: getLayout has to work from the fields as they
        // stand at the moment it is called.
        style.mJustificationFlags = juce::Justification::right;
        EXPECT_FLOAT_EQ (style.getLayout().groupLeft, 200.0f - groupWidth);
        style.mJustificationFlags = juce::Justification::left;
        // The offset is added after the justification: left alone would give 0, so the group
        // starts at 5.
        style.mXOffset = 5;
        EXPECT_FLOAT_EQ (style.getLayout().groupLeft, 5.0f);

        // Measured: the square's 12 pixels; the icon drawn at the group's left, in the state colour.
        style.mIconWidth = -1;
        // Back to 0, or the icon would start at 5 and the pixel positions below would no longer
        // fit. The justification stays left.
        style.mXOffset = 0;
        layout = style.getLayout();
        EXPECT_FLOAT_EQ (layout.iconWidth, 12.0f);
        const auto image = render (*button, true, false, false);
        // The icon is 12 high around row 15 and so covers rows 9 to 20; row 3 is well above it.
        EXPECT_EQ (coveredColumns (image, 3), juce::Range<int> ()) << "nothing above the icon";
        // With the group at 0 the icon fills columns 0 to 11, so 6 is in its middle and 12 is the
        // first column of the gap.
        EXPECT_EQ (image.getPixelAt (6, 15), Colors::MONO_400);
        EXPECT_EQ (image.getPixelAt (12, 15).getAlpha(), 0) << "the gap";
        EXPECT_EQ (render (*button, false, true, true).getPixelAt (6, 15), Colors::PURPS_200) << "pressed: on and hovered";
        EXPECT_EQ (render (*button, false, true, false).getPixelAt (6, 15), Colors::MONO_200);
    }

    TEST (FlatButtonStyles, StyleElevenOfThePartsExample)
    {
        // A 200-pixel button, an icon 16 wide, a text 41 wide after rounding up, gap 6, centred.
        auto button = makeButton<QRVBS_FlatSVGText> (200, 20, "x");
        auto& style = dynamic_cast<QRVBS_FlatSVGText&> (*button->getButtonStyle());
        style.mIconWidth = 16;
        // Find a text more than 40 and at most 41 pixels wide in INTERTEXT_BASE.
        juce::String text;
        // Glyph widths are not known beforehand, so up to 6 x 40 x 8 = 1920 mixes of wide, narrow
        // and very narrow characters are tried. Each loop tests text again, so the first hit ends
        // all three. The first candidate is the empty string, whose width cannot pass the check.
        for (int wide = 0; wide < 6 && text.isEmpty(); ++wide)
            for (int narrow = 0; narrow < 40 && text.isEmpty(); ++narrow)
                for (int dots = 0; dots < 8 && text.isEmpty(); ++dots)
                {
                    const auto candidate = juce::String::repeatedString ("m", wide) + juce::String::repeatedString ("i", narrow)
                                           + juce::String::repeatedString (".", dots);
                    juce::GlyphArrangement glyphs;
                    glyphs.addLineOfText (QRVInterfaceDefines::Fonts::INTERTEXT_BASE(), candidate, 0.0f, 0.0f);
                    const auto width = glyphs.getBoundingBox (0, -1, true).getWidth();
                    // Open at 40 and closed at 41, so that rounding up gives exactly 41 for
                    // whatever text is found.
                    if (width > 40.0f && width <= 41.0f)
                        text = candidate;
                }
        // Without a fitting text the figures below have no basis, so the test is skipped and does
        // not fail.
        if (text.isEmpty())
            GTEST_SKIP() << "no text 40 to 41 pixels wide in this font";
        button->setButtonText (text);

        const auto layout = style.getLayout();
        EXPECT_FLOAT_EQ (layout.textWidth, 41.0f);
        // The group is 16 + 6 + 41 = 63 wide, and (200 - 63) / 2 = 68.5. The half is kept and not
        // rounded to a whole pixel.
        EXPECT_FLOAT_EQ (layout.groupLeft, 68.5f);
        // 68.5 + 22 = 90.5 for the text, and below 68.5 + 8 = 76.5 for the icon's centre.
        EXPECT_EQ (layout.textArea, juce::Rectangle<float> (90.5f, 0.0f, 41.0f, 20.0f));
        EXPECT_EQ (layout.iconCentre, juce::Point<float> (76.5f, 10.0f));
        style.mJustificationFlags = juce::Justification::right;
        // Flush right: 200 - 63 = 137.
        EXPECT_FLOAT_EQ (style.getLayout().groupLeft, 137.0f);
    }

    TEST (FlatButtonStyles, StyleTwelvePlacesItsIconByTheTextAndRimsByState)
    {
        auto button = makeButton<QRVBS_FlatStroke> (100, 30, "  ");
        auto& style = dynamic_cast<QRVBS_FlatStroke&> (*button->getButtonStyle());
        setSquare (style.mIcon);

        EXPECT_EQ (style.getIconCentre(), juce::Point<float> (50.0f, 15.0f)) << "two blanks are no text";
        button->setButtonText ("A");
        EXPECT_EQ (style.getIconCentre(), juce::Point<float> (17.0f, 15.0f));
        style.mIconOffsetX = 1.0f;
        style.mIconOffsetY = -2.0f;
        // The offsets are added to the place the text gives: 17 + 1 and 15 - 2.
        EXPECT_EQ (style.getIconCentre(), juce::Point<float> (18.0f, 13.0f));
        style.mIconOffsetX = style.mIconOffsetY = 0.0f;

        EXPECT_FLOAT_EQ (style.getRimCornerSize(), 7.0f);
        // The corner is the smaller of 7 and half the height: at height 30 that is 7, as 15 is
        // larger, and at height 10 it is 5.
        button->setSize (100, 10);
        EXPECT_FLOAT_EQ (style.getRimCornerSize(), 5.0f) << "half the height, not 7";
        juce::Path rim;
        // The path runs half a pixel inside the button, from 0.5 to 99.5 across and 0.5 to 9.5
        // down, so a line one pixel wide drawn along it fills the outermost pixels and does not
        // spill over the edge.
        rim.addRoundedRectangle (0.5f, 0.5f, 99.0f, 9.0f, 5.0f);
        EXPECT_EQ (style.getRim(), rim);
        // The height goes back to 30 because the icon is sampled in row 15 below, which a button
        // 10 high does not have.
        button->setSize (100, 30);

        // The rim along the top edge and the icon at the left, by state.
        struct Case { bool on, over, down; juce::Colour rim, content; };
        // Hovering an off button changes the rim and leaves the content alone. A press makes an
        // off button look like an on one, and the hover still picks the shade: PURPS_100 with it,
        // PURPS_200 without.
        for (const auto& c : { Case { false, false, false, Colors::MONO_700, Colors::MONO_100 },
                               Case { false, true, false, Colors::PURPS_200, Colors::MONO_100 },
                               Case { true, false, false, Colors::PURPS_200, Colors::PURPS_200 },
                               Case { true, true, false, Colors::PURPS_100, Colors::PURPS_100 },
                               Case { false, true, true, Colors::PURPS_100, Colors::PURPS_100 },
                               Case { false, false, true, Colors::PURPS_200, Colors::PURPS_200 } })
        {
            const auto image = render (*button, c.on, c.over, c.down);
            EXPECT_EQ (image.getPixelAt (50, 0), c.rim) << (c.on ? "on" : "off") << (c.over ? " over" : "") << (c.down ? " down" : "");
            EXPECT_EQ (image.getPixelAt (17, 15), c.content);
        }
        EXPECT_EQ (render (*button, false, false, false).getPixelAt (0, 0).getAlpha(), 0) << "rounded corners";
    }
}
}

namespace QRVFlatButtonStylesTest
{
namespace
{
    TEST (FlatButtonStyles, SheetOfEveryStyleInEveryState)
    {
        // For people to look at: rows styles 5 to 12 with the clip icon (style 10's second icon a
        // square), columns off, hovered, on, on hovered, pressed off, pressed on, disabled off,
        // disabled on; on the editor's dark backdrop.
        class StateButton : public QRVButton
        {
        public:
            using QRVButton::QRVButton;
            // Drops the hover and press that the window reports and paints with the stored ones,
            // so all states can stand side by side in one picture without a mouse.
            void paintButton (juce::Graphics& g, bool, bool) override { QRVButton::paintButton (g, mOver, mDown); }
            bool mOver = false, mDown = false;
        };
        struct Column { bool on, over, down, enabled; };
        const Column columns[] {
            { false, false, false, true }, { false, true, false, true }, { true, false, false, true }, { true, true, false, true },
            { false, true, true, true }, { true, true, true, true }, { false, false, false, false }, { true, false, false, false },
        };

        // Fills its whole area with an opaque colour, so a half-transparent disabled button blends
        // with a known value that the checks at the end can work out.
        class Backdrop : public juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (Colors::MONO_800); }
        } scene;
        constexpr int rows = 8, cellWidth = 110, cellHeight = 44;
        // 20 + 8 x 110 = 900 wide and 20 + 8 x 44 = 372 high.
        scene.setSize (20 + 8 * cellWidth, 20 + rows * cellHeight);

        // The scene does not own its children, so the buttons are kept here. Declared after the
        // scene, they are destroyed before it.
        std::vector<std::unique_ptr<StateButton>> buttons;
        for (int r = 0; r < rows; ++r)
            for (size_t c = 0; c < std::size (columns); ++c)
            {
                auto button = std::make_unique<StateButton> (nullptr);
                // Taken before the button moves into the vector. The style keeps pointing at the
                // button itself, whose address does not change.
                auto* owner = button.get();
                std::unique_ptr<QRVButtonStyleBase> style;
                juce::String text;
                int width = 28;
                // Row r shows style r + 5. The two styles with text get a width of 90, which still
                // fits the cell of 110.
                switch (r)
                {
                    case 0: style = std::make_unique<QRVBS_FlatSVG> (owner); break;
                    case 1: style = std::make_unique<QRVBS_FlatSVGAlt> (owner); break;
                    case 2: style = std::make_unique<QRVBS_FlatSVGFill> (owner); break;
                    case 3: style = std::make_unique<QRVBS_FlatSVGBackplate> (owner); break;
                    case 4: style = std::make_unique<QRVBS_FlatSVGPrimaryColor> (owner); break;
                    case 5: style = std::make_unique<QRVBS_FlatDualSVG> (owner); break;
                    case 6: style = std::make_unique<QRVBS_FlatSVGText> (owner); text = "Browse"; width = 90; break;
                    default: style = std::make_unique<QRVBS_FlatStroke> (owner); text = "Edit"; width = 90; break;
                }
                // Both icons are set in every row, so rows need no special case; style 10 is the
                // one tested for switching to the second.
                style->mIcon.setData (BinaryData::Output_Clip_Small_svg, (size_t) BinaryData::Output_Clip_Small_svgSize);
                setSquare (style->mSecondIcon);
                button->mButtonStyle = std::move (style);
                button->setButtonText (text);
                button->setToggleState (columns[c].on, juce::dontSendNotification);
                button->mOver = columns[c].over;
                button->mDown = columns[c].down;
                button->setBounds (20 + (int) c * cellWidth, 10 + r * cellHeight, width, 28);
                scene.addAndMakeVisible (*button);
                button->setEnabled (columns[c].enabled);
                buttons.push_back (std::move (button));
            }

        // Opened only when every button is in place, so the snapshot holds the full sheet.
        QRVTestWindow window (scene);
        const auto sheet = window.snapshot();
        EXPECT_TRUE (QRVScreenshots::save (sheet, "flat-button-styles").existsAsFile());

        // Style 8's plate: none when off, MONO_500 when on, faded to 0.75 over the backdrop when disabled.
        const auto cell = [&sheet] (int column, int row, int x, int y) { return sheet.getPixelAt (20 + column * cellWidth + x, 10 + row * cellHeight + y); };
        // Row 3 is style 8. The point lies 2 pixels inside the button's left edge at half its
        // height of 28, on the plate and not on its rounded corner, so the off state shows the
        // bare backdrop.
        EXPECT_EQ (cell (0, 3, 2, 14), Colors::MONO_800);
        EXPECT_EQ (cell (2, 3, 2, 14), Colors::MONO_500);
        // Column 7 is on and disabled. The blend goes three quarters of the way from the backdrop
        // to the plate colour, and a channel may be off by 2 through rounding.
        EXPECT_LE (channelDistance (cell (7, 3, 2, 14), Colors::MONO_800.interpolatedWith (Colors::MONO_500, 0.75f)), 2);
        // Style 12's rim along the top: MONO_700 off, PURPS_200 hovered.
        EXPECT_EQ (cell (0, 7, 45, 0), Colors::MONO_700);
        // Row 7 is style 12, sampled halfway along its width of 90 in the topmost pixel row, where
        // the rim runs straight between the corners.
        EXPECT_EQ (cell (1, 7, 45, 0), Colors::PURPS_200);
    }
}
}
