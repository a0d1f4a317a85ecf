/*
 * Renders each style straight into a transparent image and checks single pixels, gradient points,
 * icon colours or whole pictures against values worked out in the test. The fixture supplies both
 * halves of that path: makeButton gives a laid-out button, and render paints its style with chosen
 * on, hover and press flags. Outlines and gradients follow the button's size, while icon colours
 * change during a paint, so tests resize or render first and read afterwards. The shadow tests
 * need a real parent or window, because the shadow is a separate component next to the button. The
 * closing sheet paints whole buttons in a window and also saves the picture.
 */
#include "BinaryData.h"
#include "definitions/QRVInterfaceDefines.h"
#include "support/QRVTestEnvironment.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicSVG.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicText.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicV2.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVButton.h"

#include <gtest/gtest.h>

// The seven neumorphic styles: outlines, fills and rims by state read back from rendered pixels
// against gradients computed here, the press that only style 0 shows, style 4's content layout
// and gradients, the icon colours of styles 13 and 14, their shadows, and a sheet of every style
// in every state for people to look at.

namespace NeumorphicStylesTest
{
    namespace Colors = QRVInterfaceDefines::Colors;
    using QRVViewTestSupport::identical;
    using QRVViewTestSupport::channelDistance;

    /** A linear gradient's colour at a pixel's centre, by projection on its axis. */
    juce::Colour expectedGradient (juce::Colour from, juce::Point<float> start, juce::Colour to, juce::Point<float> end, int x, int y)
    {
        // The axis is not normalised. Dividing the dot product by its squared length gives 0 at
        // start and 1 at end, so the two points must differ or the division is by zero.
        const auto axis = end - start;
        const auto toPixel = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f) - start;
        // Pixels beyond either end take that end's colour. For example, from (2, 2) to (96, 26),
        // pixel (80, 25) gives (78.5 * 94 + 23.5 * 24) / 9412, about 0.84.
        const auto t = juce::jlimit (0.0f, 1.0f, (toPixel.x * axis.x + toPixel.y * axis.y) / (axis.x * axis.x + axis.y * axis.y));
        return from.interpolatedWith (to, t);
    }

    /** A 12 x 12 orange square, the icon of the layout tests. */
    const char squareIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
                              R"(<rect x="0" y="0" width="12" height="12" fill="#FFA42E"/></svg>)";

    /** Buttons that paint a chosen hover and press state, for pictures of every state at once. */
    class StateButton : public QRVButton
    {
    public:
        using QRVButton::QRVButton;
        // Drops the mouse state that the button base class passes in and uses the two members
        // instead, so a button can be drawn hovered or pressed with no mouse near it. They are
        // read at paint time and must be set before the picture is taken.
        void paintButton (juce::Graphics& g, bool, bool) override { QRVButton::paintButton (g, mOver, mDown); }
        bool mOver = false, mDown = false;
    };

    // Holds no state of its own. Each test makes its own buttons, so a style left switched on,
    // recoloured or resized by one test cannot reach another.
    class NeumorphicStyles : public ::testing::Test
    {
    protected:
        /** A button of the style and size, laid out. */
        std::unique_ptr<QRVButton> makeButton (QRVButtonStyle style, int width, int height, const juce::String& text = "Morph")
        {
            auto button = std::make_unique<QRVButton> (nullptr);
            // The style goes on before the size, so that the size change below lays out the style
            // under test. A new component is 0 by 0, so any other size triggers a resize.
            button->setButtonStyle (style);
            button->setButtonText (text);
            button->setSize (width, height);
            return button;
        }

        /** The style alone painted into a transparent image of the button's size. */
        static juce::Image render (QRVButton& button, bool isOn, bool isOver, bool isDown)
        {
            // The toggle state stays on the button after the call, and listeners hear nothing of
            // it. Hover and press are only passed to this one paint and leave no mark on the
            // button.
            button.setToggleState (isOn, juce::dontSendNotification);
            // The image is cleared on creation, so a pixel the style leaves alone reads back with
            // alpha 0. The checks for round corners and missing rims depend on that.
            juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
            juce::Graphics g (image);
            // Calls the style directly rather than painting the component, so no window, parent or
            // real mouse state is needed.
            button.getButtonStyle()->paint (g, isOver, isDown);
            return image;
        }

    };

    TEST_F (NeumorphicStyles, StyleZeroIsAPillHalfAPixelInside)
    {
        auto button = makeButton (QRVButtonStyle::NeumorphicText, 100, 30);
        // A cast to a reference throws when the style object is of another class, so a wrong style
        // ends the test here instead of giving misleading outlines.
        auto& style = dynamic_cast<QRVBS_NeumorphicText&> (*button->getButtonStyle());

        juce::Path pill;
        // Half a pixel off each side of 100 x 30 leaves 99 x 29, and a radius of 29 / 2 = 14.5
        // makes the short ends full half circles.
        pill.addRoundedRectangle (0.5f, 0.5f, 99.0f, 29.0f, 14.5f);
        EXPECT_EQ (style.getOutline(), pill);
        EXPECT_EQ (style.getOutline().getBounds(), juce::Rectangle<float> (0.5f, 0.5f, 99.0f, 29.0f));

        // Zero or negative sizes give an empty outline, not a broken one.
        button->setSize (0, 0);
        // Taking half a pixel off each side of a 0 x 0 button would give a width and height of -1,
        // so the style has to handle this size separately.
        EXPECT_TRUE (style.getOutline().getBounds().isEmpty());
    }

    TEST_F (NeumorphicStyles, StyleZeroFillsAndRimsByState)
    {
        // The label is left empty so that the sample points below hit the fill and not a letter.
        auto button = makeButton (QRVButtonStyle::NeumorphicText, 100, 30, {});
        // The diagonal gradients run from (2, 2) to (width - 4, height - 4), here (96, 26). The
        // upright ones span the full height, from 0 to 30.
        const juce::Point<float> corner { 2.0f, 2.0f }, farCorner { 96.0f, 26.0f }, top { 50.0f, 0.0f }, bottom { 50.0f, 30.0f };

        // The diagonal flag picks which pair of end points the fill is checked against. The rim is
        // one colour, because it is read at the single pixel (50, 0).
        struct Case { const char* name; bool on, over, down; juce::Colour fillFrom, fillTo; bool diagonal; juce::Colour rim; };
        // At the top row the upright rim gradient has hardly begun: 0.5 / 30 is about 0.02, so the
        // expected colour is almost MONO_400.
        const auto offRimTop = expectedGradient (Colors::MONO_400, top, Colors::MONO_600, bottom, 50, 0);
        // Along the diagonal the same pixel is already near the middle: (48.5 * 94 - 1.5 * 24) /
        // 9412 is about 0.48, roughly halfway between the two purples.
        const auto onRimTop = expectedGradient (Colors::PURPS_200, corner, Colors::PURPS_400, farCorner, 50, 0);
        // Hovering leaves the fill as it was and swaps the rim's gradient for one flat colour,
        // PURPS_200 when off and MONO_000 when on.
        const Case cases[] {
            { "off", false, false, false, Colors::MONO_600, Colors::MONO_700, false, offRimTop },
            { "off, over", false, true, false, Colors::MONO_600, Colors::MONO_700, false, Colors::PURPS_200 },
            { "on", true, false, false, Colors::BLUE_300, Colors::PURPS_200, true, onRimTop },
            { "on, over", true, true, false, Colors::BLUE_300, Colors::PURPS_200, true, Colors::MONO_000 },
            // A press shows the on gradient reversed, on or off.
            { "off, down", false, true, true, Colors::PURPS_200, Colors::BLUE_300, true, Colors::PURPS_100 },
            { "on, down", true, true, true, Colors::PURPS_200, Colors::BLUE_300, true, Colors::PURPS_100 },
        };

        // One button goes through the six states in turn, so a fill or rim left over from the
        // state before would show up as a wrong colour.
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto image = render (*button, c.on, c.over, c.down);
            // The points lie left of centre, near the top and at the lower right. An upright
            // gradient mistaken for a diagonal one, or one running backwards, cannot match at all
            // three.
            for (const auto point : { juce::Point<int> (20, 15), juce::Point<int> (50, 4), juce::Point<int> (80, 25) })
            {
                const auto expected = c.diagonal ? expectedGradient (c.fillFrom, corner, c.fillTo, farCorner, point.x, point.y)
                                                 : expectedGradient (c.fillFrom, top, c.fillTo, bottom, point.x, point.y);
                // The tolerance of 3 leaves room for rounding between the renderer's gradient and
                // the exact one computed here.
                EXPECT_LE (channelDistance (image.getPixelAt (point.x, point.y), expected), 3) << point.toString();
            }
            EXPECT_LE (channelDistance (image.getPixelAt (50, 0), c.rim), 3) << "rim";
        }

        // The toggle state must not show through a press, so the two pressed pictures have to
        // agree in full and not just at the sampled points.
        EXPECT_TRUE (identical (render (*button, false, true, true), render (*button, true, true, true)));
    }

    TEST_F (NeumorphicStyles, TheOtherStylesPaintAPressedButtonAsNotPressed)
    {
        // These are the six styles other than style 0. For each one the four on and hover
        // combinations are painted twice, with only the press flag differing.
        for (const auto style : { QRVButtonStyle::NeumorphicTextRed, QRVButtonStyle::NeumorphicTextAlt1, QRVButtonStyle::NeumorphicTextAlt2,
                                  QRVButtonStyle::NeumorphicV2, QRVButtonStyle::NeumorphicSVG, QRVButtonStyle::NeumorphicSVGAlt1 })
        {
            auto button = makeButton (style, 80, 28);
            // The text styles get an icon as well, so a press that moved or recoloured an icon
            // would make the two pictures differ.
            button->getButtonStyle()->mIcon.setData (BinaryData::Output_Clip_Small_svg, (size_t) BinaryData::Output_Clip_Small_svgSize);
            for (const bool on : { false, true })
                for (const bool over : { false, true })
                    EXPECT_TRUE (identical (render (*button, on, over, true), render (*button, on, over, false)))
                        << "style " << (int) style << (on ? " on" : " off") << (over ? " over" : "");
        }
    }

    TEST_F (NeumorphicStyles, TheTextStylesOwnColours)
    {
        // Pixels away from the text: in the body, and on the top rim.
        struct Case { QRVButtonStyle style; bool on, over; juce::Point<int> at; juce::Colour expected; };
        // For an 80 x 28 button the same inset rule gives end points (2, 2) and (80 - 4, 28 - 4) =
        // (76, 24). The point passed in has to repeat the row's own sample point, or the expected
        // colour belongs to another pixel.
        const auto diagonal = [] (juce::Colour from, juce::Colour to, juce::Point<int> p)
        { return expectedGradient (from, { 2.0f, 2.0f }, to, { 76.0f, 24.0f }, p.x, p.y); };
        // Style 2 spans its gradients over the whole button, without the inset. At (12, 3) that
        // gives (12.5 * 80 + 3.5 * 28) / 7184, about 0.15.
        const auto wholeDiagonal = [] (juce::Colour from, juce::Colour to, juce::Point<int> p)
        { return expectedGradient (from, { 0.0f, 0.0f }, to, { 80.0f, 28.0f }, p.x, p.y); };

        // When style 1 is on, its rim runs from orange to red, against the fill's red to orange.
        // At (14, 14) the fill is about 0.20 along, and at (40, 0) the rim is about 0.47 along.
        // For style 2, hovering changes (12, 3) to MONO_000 but leaves (60, 14) alone, so the two
        // points tell the edge and the middle apart.
        const Case cases[] {
            { QRVButtonStyle::NeumorphicTextRed, false, true, { 40, 0 }, Colors::RED_100 },
            { QRVButtonStyle::NeumorphicTextRed, true, false, { 14, 14 }, diagonal (Colors::RED_100, Colors::ORANGE_100, { 14, 14 }) },
            { QRVButtonStyle::NeumorphicTextRed, true, false, { 40, 0 }, diagonal (Colors::ORANGE_100, Colors::RED_100, { 40, 0 }) },
            { QRVButtonStyle::NeumorphicTextRed, true, true, { 40, 0 }, Colors::MONO_000 },
            // Style 2: a flat body with no rim unless hovered; when on, a lens over a diagonal body.
            { QRVButtonStyle::NeumorphicTextAlt1, false, false, { 40, 1 }, Colors::MONO_600 },
            { QRVButtonStyle::NeumorphicTextAlt1, false, false, { 40, 0 }, juce::Colours::transparentBlack },
            { QRVButtonStyle::NeumorphicTextAlt1, true, false, { 12, 3 }, wholeDiagonal (Colors::BLUE_300, Colors::PURPS_200, { 12, 3 }) },
            { QRVButtonStyle::NeumorphicTextAlt1, true, false, { 60, 14 }, wholeDiagonal (Colors::PURPS_200, Colors::PURPS_400, { 60, 14 }) },
            { QRVButtonStyle::NeumorphicTextAlt1, true, true, { 12, 3 }, Colors::MONO_000 },
            { QRVButtonStyle::NeumorphicTextAlt1, true, true, { 60, 14 }, wholeDiagonal (Colors::PURPS_200, Colors::PURPS_400, { 60, 14 }) },
            // Style 3: a flat body with style 0's rim when off, style 0 itself when on.
            { QRVButtonStyle::NeumorphicTextAlt2, false, false, { 14, 14 }, Colors::MONO_600 },
            { QRVButtonStyle::NeumorphicTextAlt2, false, true, { 40, 0 }, Colors::PURPS_200 },
            { QRVButtonStyle::NeumorphicTextAlt2, true, false, { 14, 14 }, diagonal (Colors::BLUE_300, Colors::PURPS_200, { 14, 14 }) },
            { QRVButtonStyle::NeumorphicTextAlt2, true, true, { 40, 0 }, Colors::MONO_000 },
        };

        for (const auto& c : cases)
        {
            // Each row gets a fresh button without a label, so no colour carries over from the
            // previous row and no letter covers a sample point.
            auto button = makeButton (c.style, 80, 28, {});
            const auto image = render (*button, c.on, c.over, false);
            EXPECT_LE (channelDistance (image.getPixelAt (c.at.x, c.at.y), c.expected), 3)
                << "style " << (int) c.style << (c.on ? " on" : " off") << (c.over ? " over" : "") << " at " << c.at.toString()
                << " got " << image.getPixelAt (c.at.x, c.at.y).toDisplayString (true) << " wanted " << c.expected.toDisplayString (true);
        }
    }

    TEST_F (NeumorphicStyles, StyleTwoSetsNoteNamesWithMusicSignsWhenAsked)
    {
        // 0x266F is the Unicode music sharp sign, which makes the label a note name, C sharp.
        auto button = makeButton (QRVButtonStyle::NeumorphicTextAlt1, 80, 28, juce::String ("C") + juce::String::charToString (0x266F));
        const auto plain = render (*button, false, false, false);
        // The flag is set between two paints with no resize or new text, so the style has to look
        // at it each time it paints.
        button->getButtonStyle()->mUseMusicNoteText = true;
        const auto escaped = render (*button, false, false, false);

        // Only a difference between the pictures is checked, not the shape or place of the sign.
        EXPECT_FALSE (identical (plain, escaped)) << "the sign comes from the music-sign typeface";
    }

    //==============================================================================
    TEST_F (NeumorphicStyles, StyleFourCentresIconAndTextAsOneGroup)
    {
        auto button = makeButton (QRVButtonStyle::NeumorphicV2, 100, 30, "Load");
        auto& icon = button->getButtonStyle()->mIcon;
        // The array's size includes the terminating zero, which is not part of the SVG, hence the
        // minus one.
        icon.setData (squareIcon, sizeof (squareIcon) - 1);

        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (QRVInterfaceDefines::Fonts::INTERTEXT_BASE(), "Load", 0.0f, 0.0f);
        // The count of -1 takes in all glyphs, and true counts white space too, so this is the
        // full width of the label in the base font.
        const auto textWidth = glyphs.getBoundingBox (0, -1, true).getWidth();
        // The group of icon and text is centred on 50. Its left edge plus half the icon is the
        // icon's centre, which then moves 4 to the left to open a gap. With a text 24 wide that is
        // 50 - 18 + 6 - 4 = 34.
        const auto iconCentre = 50.0f - (12.0f + textWidth) * 0.5f + 6.0f - 4.0f;

        const auto image = render (*button, false, false, false);
        // The orange square spans the icon's 12 pixels around its centre.
        int first = -1, last = -1;
        // Row 15 runs through the middle of the icon. If no orange is found, both ends stay at -1,
        // the width comes out as 1 and the checks below fail.
        for (int x = 0; x < 100; ++x)
            if (channelDistance (image.getPixelAt (x, 15), Colors::ORANGE_100) <= 8)
                last = x, first = first < 0 ? x : first;
        // Placed at a fractional x, the square's two edge columns are blended.
        EXPECT_NEAR ((float) (first + last + 1) * 0.5f, iconCentre, 1.0f);
        EXPECT_NEAR (last - first + 1, 12, 1);

        // Text only: centred; icon only: centred on the middle.
        button->setButtonText ({});
        // Without a text the shift of 4 is gone too: the icon is centred on 50 and fills columns
        // 44 to 55, so column 43 must not be orange.
        const auto iconOnly = render (*button, false, false, false);
        EXPECT_LE (channelDistance (iconOnly.getPixelAt (44, 15), Colors::ORANGE_100), 8);
        EXPECT_LE (channelDistance (iconOnly.getPixelAt (55, 15), Colors::ORANGE_100), 8);
        EXPECT_GT (channelDistance (iconOnly.getPixelAt (43, 15), Colors::ORANGE_100), 8);
    }

    TEST_F (NeumorphicStyles, StyleFourRoundsByItsCornerSizeAndTurnsItsGradientsUprightOnResize)
    {
        auto button = makeButton (QRVButtonStyle::NeumorphicV2, 60, 6);
        auto& style = dynamic_cast<QRVBS_NeumorphicV2&> (*button->getButtonStyle());

        juce::Path expected;
        // The outline is 5 high after the half-pixel inset, so its radius cannot exceed 2.5. At
        // this size the style's usual corner of 4 would not fit.
        expected.addRoundedRectangle (0.5f, 0.5f, 59.0f, 5.0f, 2.5f);
        EXPECT_EQ (style.getOutline(), expected) << "corner 4 limited to half the height";

        button->setSize (100, 30);
        style.setDarkVariation (true);
        // Read after setDarkVariation at the 100 x 30 size, the on fill still ends at the far
        // corner, (100 - 1, 30 - 1).
        EXPECT_EQ (style.getOnFill().point2, juce::Point<float> (99.0f, 29.0f)) << "diagonal until the next resize";
        EXPECT_EQ (style.getOffFill().getColourAtPosition (0.0), Colors::MONO_800);

        // The height changes by a single pixel because setting an unchanged size would not trigger
        // a resize at all. Both end points then share x = 1, and the lower one sits at 31 - 1 =
        // 30.
        button->setSize (100, 31);
        EXPECT_EQ (style.getOnFill().point1, juce::Point<float> (1.0f, 1.0f));
        EXPECT_EQ (style.getOnFill().point2, juce::Point<float> (1.0f, 30.0f));
        EXPECT_EQ (style.getOffFill().getColourAtPosition (1.0), Colors::MONO_900) << "the dark variation survives";

        // Painted: the on fill runs top to bottom, the rim lights up on hover.
        const auto image = render (*button, true, false, false);
        // Two pixels on the same row but far apart agree only if the gradient has no sideways
        // part.
        EXPECT_LE (channelDistance (image.getPixelAt (10, 5), image.getPixelAt (90, 5)), 1);
        // The axis is vertical, so x drops out: at row 3 the position is (3.5 - 1) / 29, about
        // 0.09.
        EXPECT_LE (channelDistance (image.getPixelAt (50, 3), expectedGradient (Colors::PURPS_200, { 1, 1 }, Colors::PURPS_400, { 1, 30 }, 50, 3)), 3);
    }

    TEST_F (NeumorphicStyles, StyleThirteenRecoloursItsIconByStateAndPrefers24Square)
    {
        auto button = makeButton (QRVButtonStyle::NeumorphicSVG, 40, 40);
        auto* style = button->getButtonStyle();
        // The 24 square is a size the style suggests. As it does not call it fixed, putting the
        // style on must leave the button's 40 x 40 bounds alone.
        EXPECT_EQ (style->getButtonSize(), juce::Rectangle<int> (0, 0, 24, 24));
        EXPECT_FALSE (style->hasFixedSize());
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (0, 0, 40, 40)) << "the owner's size stays";

        style->mIcon.setData (BinaryData::Output_Clip_Small_svg, (size_t) BinaryData::Output_Clip_Small_svgSize);
        // The picture is thrown away. The call matters because painting is what gives the icon its
        // state colour, which the next line reads.
        render (*button, false, false, false);
        EXPECT_EQ (style->mIcon.getColour(), Colors::MONO_000);

        // The order is off, off hovered, on, on hovered, as the cases below show. Four distinct
        // colours make any mix-up between states visible.
        style->mColors = { Colors::RED_100, Colors::ORANGE_100, Colors::YELLOW_100, Colors::YELLOW_200 };
        struct Case { bool on, over; juce::Colour icon; };
        for (const auto& c : { Case { false, false, Colors::RED_100 }, Case { false, true, Colors::ORANGE_100 },
                               Case { true, false, Colors::YELLOW_100 }, Case { true, true, Colors::YELLOW_200 } })
        {
            const auto image = render (*button, c.on, c.over, false);
            EXPECT_EQ (style->mIcon.getColour(), c.icon);
            // The wide tolerance of 40 allows for an icon pixel that is partly blended with the
            // disc behind it.
            EXPECT_LE (channelDistance (image.getPixelAt (20, 20), c.icon), 40) << "the icon sits in the middle";
        }

        // Off: a dark disc with a MONO_900 rim.
        const auto off = render (*button, false, false, false);
        EXPECT_LE (channelDistance (off.getPixelAt (20, 0), Colors::MONO_900), 40);
        // The disc's gradient runs from (1, 1) to (38, 38), so pixel (8, 8) lies at 7.5 / 37,
        // about 0.2.
        EXPECT_LE (channelDistance (off.getPixelAt (8, 8), expectedGradient (Colors::MONO_700, { 1, 1 }, Colors::MONO_800, { 38, 38 }, 8, 8)), 3);
        // The centre of this pixel is about 26 away from the middle of the button, well outside a
        // circle of radius 20.
        EXPECT_EQ (off.getPixelAt (1, 1).getAlpha(), 0) << "round";
    }

    TEST_F (NeumorphicStyles, StyleFourteenRecoloursItsIconOnlyWhenOn)
    {
        auto button = makeButton (QRVButtonStyle::NeumorphicSVGAlt1, 40, 24);
        auto& icon = button->getButtonStyle()->mIcon;
        icon.setData (squareIcon, sizeof (squareIcon) - 1);
        // This is a copy, so recolouring the icon later cannot change the text it is compared
        // with.
        const auto loaded = icon.getSvgText();

        // Hovering while off is the state most likely to touch the icon by mistake, so it is
        // painted before the style has ever been on.
        render (*button, false, true, false);
        EXPECT_EQ (icon.getSvgText(), loaded) << "a style never on keeps the icon as loaded";

        const auto on = render (*button, true, false, false);
        EXPECT_EQ (icon.getColour(), Colors::MONO_000);
        EXPECT_EQ (on.getPixelAt (20, 12), Colors::MONO_000) << "centred on (1 + 38 / 2, 1 + 22 / 2)";

        // Nothing restores the loaded orange. Once the style has been painted on, an off button
        // keeps showing the icon in MONO_000.
        render (*button, false, false, false);
        EXPECT_EQ (icon.getColour(), Colors::MONO_000) << "off again, the icon keeps its colour";
    }

    TEST_F (NeumorphicStyles, EachStyleCastsItsShadowFromItsOutline)
    {
        // Declared ahead of the buttons so that it outlives them, since each button and its shadow
        // become children of this component.
        juce::Component parent;
        struct Case { QRVButtonStyle style; int mode; };
        for (const auto& c : { Case { QRVButtonStyle::NeumorphicText, 10 }, Case { QRVButtonStyle::NeumorphicTextRed, 10 },
                               Case { QRVButtonStyle::NeumorphicTextAlt1, 15 }, Case { QRVButtonStyle::NeumorphicTextAlt2, 12 },
                               Case { QRVButtonStyle::NeumorphicV2, 20 }, Case { QRVButtonStyle::NeumorphicSVG, 10 },
                               Case { QRVButtonStyle::NeumorphicSVGAlt1, 15 } })
        {
            // The button dies at the end of each pass and takes its shadow with it, so the next
            // style starts with an empty parent.
            auto button = makeButton (c.style, 80, 28);
            parent.addAndMakeVisible (*button);
            const auto& shadow = *button->getButtonStyle()->mShadow;

            EXPECT_EQ ((int) shadow.getMode(), c.mode) << (int) c.style;
            EXPECT_TRUE (shadow.isShadowEnabled());
            EXPECT_EQ (shadow.getTarget(), button.get());
            EXPECT_EQ (shadow.getParentComponent(), &parent);
            // Children are painted in index order, so the shadow must sit directly before its
            // button to lie behind it with nothing in between.
            EXPECT_EQ (parent.getIndexOfChildComponent (&shadow) + 1, parent.getIndexOfChildComponent (button.get()));
        }
        EXPECT_EQ (parent.getNumChildComponents(), 0) << "every shadow left with its button";
    }

    TEST_F (NeumorphicStyles, AResizeToTheSameSizeKeepsTheRenderedShadow)
    {
        juce::Component scene;
        scene.setSize (200, 80);
        QRVTestWindow window (scene);
        auto button = makeButton (QRVButtonStyle::NeumorphicText, 100, 30);
        // The offset leaves at least 20 pixels of the scene free on each side of the button for
        // the shadow to fall on.
        button->setTopLeftPosition (40, 20);
        scene.addAndMakeVisible (*button);

        window.snapshot();
        const auto& renderer = button->getButtonStyle()->mShadow->getRenderer();
        // The snapshot has painted the shadow and filled its cache. This has to hold before going
        // on, as the check after the resize would mean nothing with a cache that was never filled.
        ASSERT_TRUE (renderer.isCacheValid());

        // Called by hand, because setSize with the current size would return without calling it.
        button->resized();
        EXPECT_TRUE (renderer.isCacheValid());

        // The wider button has a different outline, so the rendered shadow no longer fits and has
        // to be dropped.
        button->setSize (120, 30);
        EXPECT_FALSE (renderer.isCacheValid());
    }

    //==============================================================================
    TEST_F (NeumorphicStyles, SheetOfEveryStyleInEveryState)
    {
        // Rows: the seven styles; columns: off, off hovered, on, on hovered, pressed off, pressed on,
        // disabled off, disabled on. On the editor's dark backdrop, shadows included.
        struct Row { QRVButtonStyle style; int width, height; const char* text; bool icon; };
        const Row rows[] {
            { QRVButtonStyle::NeumorphicText, 90, 28, "Text", false },
            { QRVButtonStyle::NeumorphicTextRed, 90, 28, "Text red", false },
            { QRVButtonStyle::NeumorphicTextAlt1, 90, 28, "Alt 1", false },
            { QRVButtonStyle::NeumorphicTextAlt2, 90, 28, "Alt 2", false },
            { QRVButtonStyle::NeumorphicV2, 90, 28, "Loading", true },
            { QRVButtonStyle::NeumorphicSVG, 28, 28, "", true },
            { QRVButtonStyle::NeumorphicSVGAlt1, 44, 28, "", true },
        };
        // The flags map to toggle state, hover, press and enablement. Both pressed columns are
        // hovered as well, as they are under a real mouse press.
        struct Column { bool on, over, down, enabled; };
        const Column columns[] {
            { false, false, false, true }, { false, true, false, true }, { true, false, false, true }, { true, true, false, true },
            { false, true, true, true }, { true, true, true, true }, { false, false, false, false }, { true, false, false, false },
        };

        // Fills the whole scene with one opaque colour, so that a shadow shows up as a departure
        // from MONO_800 in the checks at the end.
        class Backdrop : public juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (Colors::MONO_800); }
        } scene;
        // Eight columns of 120 and seven rows of 60 plus a margin of 20 make 980 x 440.
        scene.setSize (20 + 8 * 120, 20 + 7 * 60);

        // Declared after the scene, so the buttons are destroyed first and leave a parent that
        // still exists.
        std::vector<std::unique_ptr<StateButton>> buttons;
        for (size_t r = 0; r < std::size (rows); ++r)
            for (size_t c = 0; c < std::size (columns); ++c)
            {
                const auto& row = rows[r];
                const auto& column = columns[c];
                auto button = std::make_unique<StateButton> (nullptr);
                button->setButtonStyle (row.style);
                button->setButtonText (row.text);
                if (row.icon)
                    button->getButtonStyle()->mIcon.setData (BinaryData::Output_Clip_Small_svg, (size_t) BinaryData::Output_Clip_Small_svgSize);
                button->setToggleState (column.on, juce::dontSendNotification);
                button->mOver = column.over;
                button->mDown = column.down;
                // Narrower buttons are centred in a slot 90 wide: one of 28 moves right by (90 -
                // 28) / 2 = 31, so in the first column it starts at x = 61.
                button->setBounds (30 + (int) c * 120 + (90 - row.width) / 2, 30 + (int) r * 60, row.width, row.height);
                scene.addAndMakeVisible (*button);
                button->setEnabled (column.enabled);
                // Only the owning pointer moves. The button stays at its address, so the scene's
                // link to it remains valid.
                buttons.push_back (std::move (button));
            }

        QRVTestWindow window (scene);
        const auto sheet = window.snapshot();
        EXPECT_TRUE (QRVScreenshots::save (sheet, "neumorphic-button-styles").existsAsFile());

        // Disabled buttons are drawn at 0.75 without their shadow; the shadow of an enabled one
        // darkens the backdrop below and to the right of it.
        const auto below = [&sheet] (int column, int row) { return sheet.getPixelAt (30 + column * 120 + 80, 30 + row * 60 + 34); };
        // For the first button the sample is at (110, 64), six rows below its bottom edge at 58.
        // Column 6 holds the same style disabled, so the two checks differ only in whether a
        // shadow falls there.
        EXPECT_GT (channelDistance (below (0, 0), Colors::MONO_800), 3);
        EXPECT_LE (channelDistance (below (6, 0), Colors::MONO_800), 1);
    }
}
