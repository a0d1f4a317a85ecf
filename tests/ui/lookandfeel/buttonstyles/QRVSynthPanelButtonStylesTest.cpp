/*
 * Paints each synthesizer-panel style through shared helpers into an image and compares pixels,
 * colour runs and painted bounds with positions worked out by hand. A button gets its style first,
 * then its icon, because the icon belongs to the style object. Options such as the tab position,
 * stacking or the rounded corner are set on the style between paints, and icon colours are read
 * after a paint because that is when they change. The two shadow tests put buttons under a real
 * parent and look at its children instead.
 */
#include "definitions/QRVInterfaceDefines.h"
#include "support/QRVTestEnvironment.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_InstrumentPowerButton.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_MBWidgetTab.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_OnlineOfflineButton.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_TagChoicePresetPopup.h"
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_TextAndSVGCentered.h"
#include "ui/support/QRVButtonStyleTestSupport.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVButton.h"

#include <gtest/gtest.h>

// The synthesizer-panel styles (27 to 37): their shadows, the two-plate switch, the tag chooser's
// fixed pill, the widget tab's shapes and lines by position, the slanted tabs, where icon and text
// of the centred style land, the navigation bar, the power plate and the popup row, all read back
// from rendered pixels.

namespace SynthPanelButtonStylesTest
{
    namespace Colors = QRVInterfaceDefines::Colors;
    using namespace QRVButtonStyleTestSupport;
    using QRVViewTestSupport::channelDistance;

    // The button must already have its style. The icon is stored in the style object, so setting
    // another style later would leave this icon behind.
    void setIcon (QRVButton& button, const juce::String& svg)
    {
        // The pointer and the byte count both describe the UTF-8 form of the string, and the count
        // leaves out the terminating zero. The pointer is good only as long as the string lives.
        button.getButtonStyle()->mIcon.setData (svg.toRawUTF8(), svg.getNumBytesAsUTF8());
    }

    TEST (SynthPanelStyles, ShadowsAreAttachedOnlyWhereTheyBelongAndOnlyStyle30CastsOne)
    {
        juce::Component parent;
        // An attached shadow has a target and sits among the parent's children even when it is
        // switched off, so "attached" and "casting" are checked apart.
        enum class Shadow { none, attachedOff, attachedOn };
        struct Case { QRVButtonStyle style; Shadow shadow; };
        // The styles are listed in numeric order from 27, so CurveCursorModeButton in fourth place
        // is the style 30 of the test's name.
        const Case cases[] {
            { QRVButtonStyle::InstrumentTabButton, Shadow::none }, { QRVButtonStyle::LeftBarNavButton, Shadow::attachedOff },
            { QRVButtonStyle::InstrumentPowerButton, Shadow::none }, { QRVButtonStyle::CurveCursorModeButton, Shadow::attachedOn },
            { QRVButtonStyle::MBWidgetTab, Shadow::none }, { QRVButtonStyle::DistortionTabLeft, Shadow::none },
            { QRVButtonStyle::DistortionTabRight, Shadow::none }, { QRVButtonStyle::TextAndSVGCentered, Shadow::attachedOff },
            { QRVButtonStyle::OnlineOfflineButton, Shadow::attachedOff }, { QRVButtonStyle::ContentPopupRow, Shadow::attachedOff },
            { QRVButtonStyle::TagChoicePresetPopup, Shadow::attachedOff },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE ((int) c.style);
            auto button = std::make_unique<QRVButton> (nullptr);
            // The button joins its parent before the style is set, so the style has to attach its
            // shadow to a button that is already in place.
            parent.addAndMakeVisible (*button);
            button->setButtonStyle (c.style);
            const auto& shadow = *button->getButtonStyle()->mShadow;

            // A style without a shadow in use still owns a shadow object. It just has no target
            // and no parent.
            EXPECT_EQ (shadow.getTarget(), c.shadow == Shadow::none ? nullptr : button.get());
            EXPECT_EQ (shadow.getParentComponent(), c.shadow == Shadow::none ? nullptr : &parent);
            EXPECT_EQ (shadow.isShadowEnabled(), c.shadow == Shadow::attachedOn);
            if (c.shadow == Shadow::attachedOn)
            {
                EXPECT_EQ (shadow.getMode(), QRVNewShadowsMode_19);
            }
        }
        // Each button went away at the end of its pass, so a child still here would be a shadow
        // that outlived its button.
        EXPECT_EQ (parent.getNumChildComponents(), 0);
    }

    TEST (SynthPanelStyles, TheNavigationButtonSetsItsShadowUpOnceAndPaintingLeavesTheParentAlone)
    {
        juce::Component parent;
        parent.setSize (200, 100);
        // Declared after the parent, so the button is destroyed first and can still leave it in
        // good order.
        QRVButton button (nullptr);
        parent.addAndMakeVisible (button);
        button.setBounds (20, 10, 60, 40);
        // Checked before the style is set, so that the null expected afterwards shows that the
        // style removed the buffer and not that there never was one.
        ASSERT_NE (button.getCachedComponentImage(), nullptr) << "every button starts buffered";

        button.setButtonStyle (QRVButtonStyle::LeftBarNavButton);
        EXPECT_EQ (button.getCachedComponentImage(), nullptr) << "not buffered to an image";
        const auto* shadow = button.getButtonStyle()->mShadow.get();
        EXPECT_EQ (parent.getIndexOfChildComponent (shadow) + 1, parent.getIndexOfChildComponent (&button)) << "behind the button";

        // A paint changes nothing among the parent's children.
        const auto children = parent.getChildren();
        const auto image = render (button, true, false, false);
        // Compares the children and their order, so a paint that added, removed or restacked a
        // shadow would be caught.
        EXPECT_EQ (parent.getChildren(), children);
        EXPECT_FALSE (shadow->isShadowEnabled());

        // On: a purple bar of 5 along the left edge, rounded on its right.
        EXPECT_EQ (image.getPixelAt (2, 20), Colors::PURPS_200);
        // The bar covers columns 0 to 4, so column 6 is clear of it and of any blended edge.
        EXPECT_EQ (image.getPixelAt (6, 20).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (2, 0).getAlpha(), 0);
        EXPECT_TRUE (paintedBounds (render (button, false, false, false)).isEmpty()) << "no bar when off (and no text or icon given)";
    }

    //==============================================================================
    TEST (OnlineOfflineStyle, TheChosenPlateIsPurpleAndTheOtherGreyDarkerWhenHovered)
    {
        auto button = makeButton (QRVButtonStyle::OnlineOfflineButton, 212, 22);
        // Inside each plate, clear of icon and text; and on each plate's top edge.
        const juce::Point<int> left { 90, 3 }, right { 195, 3 }, leftEdge { 90, 0 }, rightEdge { 195, 0 };

        // Off means that the left plate is the chosen one, and on means the right, so each row
        // lists the colours of both plates.
        struct Case { const char* name; bool on, over; juce::Colour leftFill, leftEdge, rightFill, rightEdge; };
        // Only the plate that is not chosen reacts to hovering. The chosen one keeps PURPS_200 and
        // PURPS_300 in all four cases.
        const auto darkFill = Colors::MONO_700.darker (0.4f), darkEdge = Colors::MONO_600.darker (0.4f);
        const Case cases[] {
            { "off", false, false, Colors::PURPS_200, Colors::PURPS_300, Colors::MONO_700, Colors::MONO_600 },
            { "off, hovered", false, true, Colors::PURPS_200, Colors::PURPS_300, darkFill, darkEdge },
            { "on", true, false, Colors::MONO_700, Colors::MONO_600, Colors::PURPS_200, Colors::PURPS_300 },
            { "on, hovered", true, true, darkFill, darkEdge, Colors::PURPS_200, Colors::PURPS_300 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto image = render (*button, c.on, c.over, false);
            EXPECT_LE (channelDistance (image.getPixelAt (left.x, left.y), c.leftFill), 2);
            EXPECT_LE (channelDistance (image.getPixelAt (right.x, right.y), c.rightFill), 2);
            // The outline blends with the fill below it, so the edge pixel is only roughly the
            // outline's colour. The plain fill above is held to 2, the edge to 60.
            EXPECT_LE (channelDistance (image.getPixelAt (leftEdge.x, leftEdge.y), c.leftEdge), 60) << "the outline over the fill";
            EXPECT_LE (channelDistance (image.getPixelAt (rightEdge.x, rightEdge.y), c.rightEdge), 60);
            EXPECT_TRUE (identical (image, render (*button, c.on, c.over, true))) << "a press looks like no press";
        }
        // The other checks compute their colour the same way as this constant and would move along
        // with it. A fixed number also catches a change in MONO_700 itself.
        EXPECT_EQ (darkFill, juce::Colour (0xFF252B32u)) << "1/1.4 of each channel, truncated";

        // The labels in MONO_100 over each plate, the icons left of them.
        const auto image = render (*button, false, false, false);
        // Row 11 is the middle of a button 22 high. The first stretch in the label colour has to
        // begin somewhere from column 21 to 39, where the left plate's icon sits.
        EXPECT_GT (firstRunOf (image, 11, Colors::MONO_100, 30, 1).getStart(), 20);
        EXPECT_LT (firstRunOf (image, 11, Colors::MONO_100, 30, 1).getStart(), 40) << "the database icon at 31.5";
    }

    TEST (TagChoiceStyle, ThePillStays124By30AtTheTopLeftWhateverTheButtonsSize)
    {
        // The button is larger than the pill both ways, so a pill that stretched with it would
        // reach the empty points tested below.
        auto button = makeButton (QRVButtonStyle::TagChoicePresetPopup, 200, 40, "Genre");
        EXPECT_EQ (button->getButtonStyle()->getButtonSize(), juce::Rectangle<int> (0, 0, 124, 30));
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (0, 0, 200, 40)) << "the owner's size stays";

        const auto image = render (*button, false, false, false);
        // Row 4 and row 29 lie inside the 30 high pill, while row 32 and column 150 lie beyond it
        // but still inside the button.
        EXPECT_EQ (image.getPixelAt (60, 4), Colors::MONO_900);
        EXPECT_EQ (image.getPixelAt (60, 29), Colors::MONO_900);
        EXPECT_EQ (image.getPixelAt (60, 32).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (150, 15).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0) << "corners of 15";
        EXPECT_LE (paintedBounds (image).getRight(), 124);

        // The chevron and the text take the state colour; a press counts as a hover.
        auto& chevron = dynamic_cast<QRVBSStrova_TagChoicePresetPopup&> (*button->getButtonStyle()).mChevron;
        struct Case { bool on, over, down; juce::Colour colour; };
        // Hovering or pressing swaps the two colours: a button that is off goes from MONO_300 to
        // MONO_100, and one that is on goes from MONO_100 to MONO_300. An on button under the
        // mouse therefore looks like an off one at rest.
        for (const auto& c : { Case { false, false, false, Colors::MONO_300 }, Case { false, false, true, Colors::MONO_100 },
                               Case { true, false, false, Colors::MONO_100 }, Case { true, true, false, Colors::MONO_300 },
                               Case { true, false, true, Colors::MONO_300 } })
        {
            const auto painted = render (*button, c.on, c.over, c.down);
            // The paint just above sets the chevron's colour, so it must be read after the render.
            EXPECT_EQ (chevron.getColour(), c.colour);
            int chevronPixels = 0;
            // Counts pixels close to the state colour in the 12 x 7 area. A thin slanted line
            // covers few of the 84 pixels fully, so more than 8 near matches are enough.
            for (int y = 12; y < 19; ++y)
                for (int x = 102; x < 114; ++x)
                    chevronPixels += channelDistance (painted.getPixelAt (x, y), c.colour) <= 30 ? 1 : 0;
            EXPECT_GT (chevronPixels, 8) << "the chevron in (102, 12, 12, 7)";
        }
    }

    //==============================================================================
    TEST (StrovaWidgetTab, StartsAtTheFirstTabAndDrawsShapesAndLinesByPosition)
    {
        auto button = makeButton (QRVButtonStyle::MBWidgetTab, 60, 24);
        auto& style = dynamic_cast<QRVBSStrova_MBWidgetTab&> (*button->getButtonStyle());
        // A new style must behave as the first tab before anyone has given it a position.
        EXPECT_EQ (style.mTabPosition, 0);

        // A point of (-1, -1) means there is nothing to look for, and the loop skips that check.
        struct Case { int position; juce::Point<int> filled, notFilled; bool leftLine, rightLine; };
        // Positions 0, 1 and 2 are the first, a middle and the last tab. Position 7 stands for a
        // value outside that set: it gets no fill and no side lines, only the bottom line.
        const Case cases[] {
            { 0, { 57, 1 }, { 2, 1 }, false, false },      // top-left rounded, starting at x 1
            { 1, { 30, 10 }, { -1, -1 }, true, true },
            { 2, { 2, 1 }, { 57, 1 }, true, false },       // top-right rounded, ending at w - 1
            { 7, { -1, -1 }, { 30, 10 }, false, false },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.position);
            // The position is changed between paints without a resize, so the shape has to be
            // chosen anew in each paint.
            style.mTabPosition = c.position;
            const auto image = render (*button, true, false, false);
            if (c.filled.x >= 0)
            {
                EXPECT_EQ (image.getPixelAt (c.filled.x, c.filled.y), Colors::PURPS_300);
            }
            if (c.notFilled.x >= 0)
            {
                EXPECT_EQ (image.getPixelAt (c.notFilled.x, c.notFilled.y).getAlpha(), 0);
            }
            // Side lines are looked for in the first and last column of a button 60 wide, at row
            // 10, well away from the rounded corners and the bottom line.
            const auto isLine = [&image] (int x, int y) { return channelDistance (image.getPixelAt (x, y), Colors::MONO_600) <= 2; };
            EXPECT_EQ (isLine (0, 10), c.leftLine);
            EXPECT_EQ (isLine (59, 10), c.rightLine);
            EXPECT_TRUE (isLine (30, 23)) << "the bottom line";
            // Row 22 lies just above the bottom line, so the fill has to reach right down to it in
            // the positions that have one.
            EXPECT_EQ (image.getPixelAt (30, 22) == Colors::PURPS_300, c.position != 7);
        }

        // Off, nothing but lines; the content dims when hovered.
        style.mTabPosition = 1;
        EXPECT_EQ (render (*button, false, false, false).getPixelAt (30, 10).getAlpha(), 0);
        // Painted only for its effect on the icon's colour, which the next line reads.
        render (*button, false, true, false);
        EXPECT_EQ (style.mIcon.getColour(), Colors::MONO_300);
        render (*button, true, false, false);
        EXPECT_EQ (style.mIcon.getColour(), Colors::MONO_100);

        // One pixel high: the text area has no height, the bottom line fills the row.
        button->setSize (60, 1);
        // A label is needed so that the text is really laid out in the area that has no height
        // left.
        button->setButtonText ("Band");
        const auto flat = render (*button, false, false, false);
        // In a button one pixel high, row 0 is also the last row, so the bottom line has to land
        // there.
        EXPECT_EQ (flat.getPixelAt (30, 0), Colors::MONO_600);
    }

    TEST (DistortionTabStyles, TheLeftTabAtRestLooksAsWhenOnAndTheRightTabGoesDarkWhenOff)
    {
        auto left = makeButton (QRVButtonStyle::DistortionTabLeft, 80, 24);
        // Compares whole pictures, so shape and colour must both match between off and on. Only
        // hovering sets the left tab apart, as the next check shows.
        EXPECT_TRUE (identical (render (*left, false, false, false), render (*left, true, false, false)));

        const auto hovered = render (*left, false, true, false);
        EXPECT_EQ (hovered.getPixelAt (60, 12), Colors::MONO_400);
        const auto on = render (*left, true, false, false);
        EXPECT_EQ (on.getPixelAt (60, 12), Colors::PURPS_200);
        // The curve sweeps up from the bottom-left corner to the top edge four tenths across.
        EXPECT_EQ (on.getPixelAt (4, 3).getAlpha(), 0);
        // At column 4 the slanted side leaves the upper part empty, so row 3 is clear while row 21
        // is already inside the tab.
        EXPECT_EQ (on.getPixelAt (4, 21), Colors::PURPS_200);

        auto right = makeButton (QRVButtonStyle::DistortionTabRight, 80, 24);
        // Unlike the left tab, this one has a colour of its own when off, so its off and on states
        // are checked separately.
        EXPECT_EQ (render (*right, false, false, false).getPixelAt (20, 12), Colors::MONO_900);
        const auto rightOn = render (*right, true, false, false);
        EXPECT_EQ (rightOn.getPixelAt (20, 12), Colors::PURPS_200);
        // Column 75 is column 4 seen from the other end, 79 - 4, so the same height is empty here.
        EXPECT_EQ (rightOn.getPixelAt (75, 3).getAlpha(), 0) << "mirrored";
        EXPECT_EQ (rightOn.getPixelAt (4, 3), Colors::PURPS_200);
    }

    TEST (DistortionTabStyles, IconsSitOffCentreTowardTheStraightSide)
    {
        const auto icon = rectangleIcon (8, 8, Colors::ORANGE_100);
        // A width of 102 leaves an inner width of 100 after one pixel on each side, which makes
        // the icon centres whole numbers.
        auto left = makeButton (QRVButtonStyle::DistortionTabLeft, 102, 24);
        auto right = makeButton (QRVButtonStyle::DistortionTabRight, 102, 24);
        setIcon (*left, icon);
        setIcon (*right, icon);

        // Centred on (0.6 iw + 1, h/2) and (0.4 iw + 1, h/2) with iw = 100: x 61 and 41.
        EXPECT_EQ (firstRunOf (render (*left, true, false, false), 12, Colors::MONO_000, 2, 4), juce::Range<int> (57, 64));
        // The range gives the first and last matching column: 41 - 4 = 37 up to 44 for an icon 8
        // wide. The orange icon has to be found in the state colour, so this also checks the
        // recolouring.
        EXPECT_EQ (firstRunOf (render (*right, true, true, false), 12, Colors::MONO_300, 2, 4), juce::Range<int> (37, 44));
    }

    //==============================================================================
    TEST (TextAndSvgCenteredStyle, IconAndTextFormOneCentredGroup)
    {
        const auto icon = rectangleIcon (20, 10, Colors::ORANGE_100);
        auto button = makeButton (QRVButtonStyle::TextAndSVGCentered, 100, 30);
        setIcon (*button, icon);
        auto& style = dynamic_cast<QRVBSStrova_TextAndSVGCentered&> (*button->getButtonStyle());

        // No text: x0 = (100 - 27) / 2 = 36.5, the icon centred at 46.5 (state colour MONO_100 when off).
        auto image = render (*button, false, false, false);
        EXPECT_EQ (image.getPixelAt (37, 15), Colors::MONO_100);
        EXPECT_EQ (image.getPixelAt (55, 15), Colors::MONO_100);
        // The icon spans 36.5 to 56.5, so columns 37 to 55 are full and column 36 is half covered.
        // The gap of 7 counts even without a text, otherwise the icon would start at 40.
        EXPECT_LT (image.getPixelAt (36, 15).getAlpha(), 255);
        EXPECT_EQ (image.getPixelAt (35, 15).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (57, 15).getAlpha(), 0);

        // A text: the group is centred; the text starts a gap of 7 after the icon.
        button->setButtonText ("Browse");
        // Rounded up to whole pixels and measured with the style's own font, because the position
        // of the group depends on this width.
        const auto textWidth = std::ceil (style.mFont.getStringWidthFloat ("Browse"));
        // With a text 43 wide, for example, the group is 43 + 20 + 7 = 70 wide and starts at 15.
        const auto x0 = (100.0f - (textWidth + 20.0f + 7.0f)) / 2.0f;
        image = render (*button, true, false, false);
        const auto iconRun = firstRunOf (image, 15, Colors::PURPS_200, 2, 10);
        EXPECT_NEAR ((float) iconRun.getStart(), x0, 1.0f);
        const auto painted = paintedBounds (image);
        // The text begins 27 after the start of the group, the icon's 20 plus the gap of 7. The
        // tolerance of 2 allows for a last letter that is narrower than its advance.
        EXPECT_NEAR ((float) painted.getRight(), x0 + 27.0f + textWidth, 2.0f);

        // Stacked: icon in the middle of the top half, text centred in the bottom half.
        style.mStacked = true;
        // The offset moves the icon sideways: its centre goes from 50 to 54, so 20 columns run
        // from 44 to 63.
        style.mIconOffset = 4.0f;
        // Both settings above were changed without a resize, so they must take effect at the next
        // paint.
        image = render (*button, false, false, false);
        EXPECT_EQ (firstRunOf (image, 7, Colors::MONO_100, 2, 10), juce::Range<int> (44, 63)) << "centred on (w/2 + 4, 15/2)";
        // The icon ends in the top half, so anything painted at row 20 or below must come from the
        // label.
        EXPECT_GE (paintedBounds (image).getBottom(), 20) << "the text below";
    }

    TEST (PowerAndPopupRowStyles, PlatesOnlyWhereTheyBelong)
    {
        auto power = makeButton (QRVButtonStyle::InstrumentPowerButton, 100, 22, "Power");
        EXPECT_EQ (render (*power, true, false, false).getPixelAt (95, 18).getAlpha(), 0) << "no plate unless hovered";
        auto image = render (*power, false, true, false);
        // The gradient starts at the bottom right corner and ends at the top left. Pixel (99, 21)
        // is less than 0.01 along it and pixel (95, 3) about 0.08, so both stay close to MONO_700.
        EXPECT_LE (channelDistance (image.getPixelAt (99, 21), expectedGradient (Colors::MONO_700, { 100, 22 }, Colors::MONO_800, { 0, 0 }, 99, 21)), 2);
        EXPECT_LE (channelDistance (image.getPixelAt (95, 3), expectedGradient (Colors::MONO_700, { 100, 22 }, Colors::MONO_800, { 0, 0 }, 95, 3)), 2);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "the rounded top-left corner";
        // Only this flag changes between the two pictures, so the corner pixel shows its effect
        // alone.
        dynamic_cast<QRVBSStrova_InstrumentPowerButton&> (*power->getButtonStyle()).mRoundedCorner = false;
        EXPECT_EQ (render (*power, false, true, false).getPixelAt (0, 0).getAlpha(), 255);

        auto row = makeButton (QRVButtonStyle::ContentPopupRow, 120, 24, "Row");
        // With no plate at rest, the leftmost painted pixel belongs to the label, which must not
        // begin before column 7.
        EXPECT_TRUE (paintedBounds (render (*row, false, false, false)).getX() >= 7) << "only the text at rest";
        image = render (*row, false, true, false);
        EXPECT_EQ (image.getPixelAt (100, 12), Colors::MONO_800);
        EXPECT_EQ (image.getPixelAt (0, 12), Colors::MONO_700) << "outlined";
        EXPECT_EQ (render (*row, true, false, false).getPixelAt (100, 12), Colors::MONO_700);

        // The text starts at 7, or at 25 after an icon centred on 12.5.
        const auto firstLight = [] (const juce::Image& picture, int x0)
        {
            // Columns form the outer loop, so the result is the leftmost light column over the
            // full height, not the first hit in some row.
            for (int x = x0; x < picture.getWidth(); ++x)
                for (int y = 0; y < picture.getHeight(); ++y)
                    if (channelDistance (picture.getPixelAt (x, y), Colors::MONO_100) < 120)
                        return x;
            // A picture without light pixels gives -1, which lies outside both ranges checked
            // below and so fails them.
            return -1;
        };
        EXPECT_NEAR (firstLight (render (*row, true, false, false), 0), 7, 2);
        const auto icon = rectangleIcon (9, 9, Colors::ORANGE_100);
        setIcon (*row, icon);
        image = render (*row, true, false, false);
        // An icon 9 wide centred on 12.5 covers 8 to 17, which is columns 8 to 16.
        EXPECT_EQ (firstRunOf (image, 12, Colors::MONO_100, 2, 5), juce::Range<int> (8, 16));
        // The search starts at 18, past the icon's last column, because the icon has the label's
        // colour and would otherwise be found first.
        EXPECT_NEAR (firstLight (image, 18), 25, 2);
    }
}
