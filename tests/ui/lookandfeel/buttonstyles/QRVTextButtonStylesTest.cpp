/*
 * Builds buttons with one style class installed directly, paints them in a chosen state and checks
 * the pixels against expected colours and positions. The render helper sets the toggle state and
 * calls the style's paint with the hover and press flags as arguments, while inkBounds and
 * inkColour reduce a picture to where its text lies and what colour it has. Fields set on a style
 * take effect at the next render, so tests change a field and paint again. One click test and the
 * final sheet of styles go through a test window instead.
 */
#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_ActionableIssuePanelButton.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_CheckBox.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_MiniRadioWithText.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_PackBrowserRow.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_PresetBrowserRow.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_PresetBrowserTag.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_TextOne.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_TextOneLabelled.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_TextTwo.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVButton.h"

#include <gtest/gtest.h>

// The nine text, check-box and list-row styles (15 to 23), each built as its own class: text
// placement and colours of style 15 and its two subclasses, the radio dot, the issue-panel
// button, the check box, the tag, and the preset and pack rows, read back from rendered pixels
// and from the styles' geometry; every style painted at 0 x 0, 1 x 1 and 100 x 30 in every state
// without fault.

namespace QRVTextButtonStylesTest
{
namespace
{
    namespace Colors = QRVInterfaceDefines::Colors;
    using QRVViewTestSupport::channelDistance;

    /** A 12 x 12 orange square. */
    const char squareIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
                              R"(<rect x="0" y="0" width="12" height="12" fill="#FFA42E"/></svg>)";

    // The style is built with a pointer to the button that will own it, so the button has to exist
    // first. JUCE calls resized by itself when the size changes, so the explicit call makes a 0 x
    // 0 button, whose size never changed, go through its layout too.
    template <typename Style>
    std::unique_ptr<QRVButton> makeButton (int width, int height, const juce::String& text = {})
    {
        auto button = std::make_unique<QRVButton> (nullptr);
        button->mButtonStyle = std::make_unique<Style> (button.get());
        button->setButtonText (text);
        button->setSize (width, height);
        button->resized();
        return button;
    }

    // Throws std::bad_cast when the button holds another style, so a wrong pairing fails the test
    // instead of giving a bad pointer.
    template <typename Style>
    Style& styleOf (QRVButton& button) { return dynamic_cast<Style&> (*button.getButtonStyle()); }

    // Paints the style directly, without the button's own paint method, so hover and press are
    // whatever the caller says. The toggle state is written to the button without a notification
    // and stays there after the call.
    juce::Image render (QRVButton& button, bool isOn, bool isOver, bool isDown)
    {
        button.setToggleState (isOn, juce::dontSendNotification);
        // A JUCE image needs a positive size, so a 0 x 0 button is drawn into a 1 x 1 image while
        // the button itself keeps its size. The last argument clears the image, which lets the
        // tests read alpha 0 as not painted.
        juce::Image image (juce::Image::ARGB, juce::jmax (button.getWidth(), 1), juce::jmax (button.getHeight(), 1), true);
        juce::Graphics g (image);
        button.getButtonStyle()->paint (g, isOver, isDown);
        return image;
    }

    using QRVViewTestSupport::identical;

    /** The box around every pixel with some ink, within an area of the image. */
    juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area)
    {
        juce::Rectangle<int> bounds;
        bool any = false;
        // Clipping to the image keeps the loops off pixels that do not exist. An area wholly
        // outside it gives an empty box.
        area = area.getIntersection (image.getBounds());
        // Pixels with alpha up to 40 are treated as the soft fringe of a glyph and ignored. Where
        // nothing passes, the empty rectangle is returned, which tests use to show that no text
        // was drawn.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 40)
                {
                    const juce::Rectangle<int> pixel (x, y, 1, 1);
                    bounds = any ? bounds.getUnion (pixel) : pixel;
                    any = true;
                }
        return bounds;
    }

    /** The colour of the most covered pixel of an area: the ink of text drawn on nothing. */
    juce::Colour inkColour (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Glyph edges are partly covered and carry a lower alpha, so the pixel with the highest
        // alpha is nearest to the pure text colour. Callers then set its alpha to 255 and compare
        // the colour alone. On a filled background this would find the fill, so the tests on
        // panels and tags measure the distance from the fill instead.
        juce::Colour best = juce::Colours::transparentBlack;
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt (x, y);
        return best;
    }

    struct StateCase { const char* name; bool on, over, down; };
    // Both pressed entries are hovered as well, as they would be with the mouse held down over the
    // button.
    const StateCase allStates[] {
        { "off", false, false, false }, { "hover", false, true, false }, { "on", true, false, false },
        { "on+hover", true, true, false }, { "pressed off", false, true, true }, { "pressed on", true, true, true },
    };

    //==============================================================================
    template <typename Style>
    void paintEverywhere (const char* name, const juce::String& text = "Morph")
    {
        // Declared before the buttons, so it outlives them. It is there to be disabled: a JUCE
        // component counts as disabled when its parent is.
        juce::Component parent;
        for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (100, 30) })
        {
            auto button = makeButton<Style> (size.x, size.y, text);
            // The array's size includes the terminating zero, which is not part of the SVG, hence
            // the one less. Icon and label are set whatever the style, so one helper serves the
            // whole list of styles.
            button->getButtonStyle()->mIcon.setData (squareIcon, sizeof (squareIcon) - 1);
            button->getButtonStyle()->setLabel ("Label", Colors::MONO_400);
            parent.addAndMakeVisible (*button);

            for (const auto& state : allStates)
            {
                SCOPED_TRACE (juce::String (name) + " " + size.toString() + " " + state.name);
                // What matters here is that paint returns at all, above all at 0 x 0 and 1 x 1,
                // where insets and text areas are larger than the button.
                const auto image = render (*button, state.on, state.over, state.down);
                EXPECT_EQ (image.getWidth(), juce::jmax (size.x, 1));
            }

            // The disabled look is reached through the parent, while the button's own flag stays
            // set. The parent is enabled again and the button taken out at the end, so the next
            // size starts from the same setting.
            parent.setEnabled (false);
            for (const bool on : { false, true })
                render (*button, on, false, false);
            parent.setEnabled (true);
            parent.removeChildComponent (button.get());
        }
    }

    TEST (TextButtonStyles, EveryStylePaintsAtEverySizeInEveryState)
    {
        paintEverywhere<QRVBS_TextOne> ("15");
        paintEverywhere<QRVBS_TextOne> ("15, two lines", "Two\nlines");
        paintEverywhere<QRVBS_TextOneLabelled> ("16");
        paintEverywhere<QRVBS_TextTwo> ("17");
        paintEverywhere<QRVBS_MiniRadioWithText> ("18");
        paintEverywhere<QRVBS_ActionableIssuePanelButton> ("19");
        paintEverywhere<QRVBS_CheckBox> ("20");
        paintEverywhere<QRVBS_PresetBrowserTag> ("21");
        paintEverywhere<QRVBS_PresetBrowserRow> ("22");
        paintEverywhere<QRVBS_PackBrowserRow> ("23");

        // Style 15's other layouts at the small sizes too.
        for (const auto size : { 0, 1 })
        {
            auto button = makeButton<QRVBS_TextOne> (size, size, "Morph");
            auto& style = styleOf<QRVBS_TextOne> (*button);
            style.mDrawBackground = true;
            style.mBackgroundColour = Colors::MONO_700;
            // A margin of 10 on both sides of a button 0 or 1 wide asks for a text width of -20 or
            // -19, which the style has to survive. The second render adds vertical text with
            // background and margin still in place.
            style.mMarginX = 10;
            render (*button, true, true, false);
            style.mVerticalText = true;
            render (*button, false, false, false);
        }
    }

    //==============================================================================
    TEST (TextButtonStyles, StyleFifteenDrawsItsTextInTheStateColourAndAPressChangesNothing)
    {
        // Capital Ms have long upright strokes, so some pixel is well covered and inkColour can
        // read the text colour closely.
        auto button = makeButton<QRVBS_TextOne> (100, 30, "MMMM");
        EXPECT_FLOAT_EQ (button->getButtonStyle()->mFont.getHeight(), QRVInterfaceDefines::Fonts::INTERTEXT_SM().getHeight());

        struct Case { bool on, over; juce::Colour expected; };
        for (const auto& c : { Case { false, false, Colors::MONO_100 }, Case { false, true, Colors::MONO_300 },
                               Case { true, false, Colors::PURPS_200 }, Case { true, true, Colors::PURPS_100 } })
        {
            const auto image = render (*button, c.on, c.over, false);
            EXPECT_LE (channelDistance (inkColour (image, image.getBounds()).withAlpha ((juce::uint8) 255), c.expected), 2)
                << c.expected.toDisplayString (true);
            EXPECT_TRUE (identical (image, render (*button, c.on, c.over, true)));
        }

        // Centred, no background.
        const auto ink = inkBounds (render (*button, false, false, false), { 0, 0, 100, 30 });
        EXPECT_NEAR (ink.getCentreX(), 50, 2);
        EXPECT_NEAR (ink.getCentreY(), 15, 2);
    }

    TEST (TextButtonStyles, StyleFifteenSplitsLinesAtALineFeedOrACarriageReturn)
    {
        // Half of 31 is 15 in whole numbers, so the two lines take rows 0 to 14 and 15 to 29, and
        // the last row stays unused.
        auto button = makeButton<QRVBS_TextOne> (60, 31, "First\nSecond");
        auto& style = styleOf<QRVBS_TextOne> (*button);

        auto placement = style.getTextPlacement();
        EXPECT_TRUE (placement.twoLines);
        EXPECT_EQ (placement.firstLine, "First");
        EXPECT_EQ (placement.secondLine, "Second");
        EXPECT_EQ (placement.firstArea, juce::Rectangle<int> (0, 0, 60, 15));
        EXPECT_EQ (placement.secondArea, juce::Rectangle<int> (0, 15, 60, 15));

        const auto image = render (*button, false, false, false);
        EXPECT_FALSE (inkBounds (image, { 0, 0, 60, 15 }).isEmpty());
        EXPECT_FALSE (inkBounds (image, { 0, 15, 60, 15 }).isEmpty());

        // The carriage return before the line feed must not end up in the first line. The
        // placement held here is a copy, so it is fetched again after the text changes.
        button->setButtonText ("First\r\nSecond");
        placement = style.getTextPlacement();
        EXPECT_EQ (placement.firstLine, "First");
        EXPECT_EQ (placement.secondLine, "Second");

        // A carriage return alone: the first word on top, nothing below.
        button->setButtonText ("First\rSecond");
        placement = style.getTextPlacement();
        // The carriage return ends the first line, but a second line begins only after a line
        // feed, so the rest of the text is not shown.
        EXPECT_TRUE (placement.twoLines);
        EXPECT_EQ (placement.firstLine, "First");
        EXPECT_EQ (placement.secondLine, "");
        const auto alone = render (*button, false, false, false);
        EXPECT_TRUE (inkBounds (alone, { 0, 16, 60, 15 }).isEmpty());
    }

    TEST (TextButtonStyles, StyleFifteenKeepsItsMarginsAndClampsThem)
    {
        auto button = makeButton<QRVBS_TextOne> (100, 20, "Morph");
        auto& style = styleOf<QRVBS_TextOne> (*button);
        style.mMarginX = 4;
        style.mMarginY = 2;
        // Margins count on both sides: 100 - 2 x 4 = 92 and 20 - 2 x 2 = 16.
        EXPECT_EQ (style.getTextPlacement().firstArea, juce::Rectangle<int> (4, 2, 92, 16));

        // Twice 60 is more than the width of 100, and twice 11 more than the height of 20. The -20
        // and -2 left over become 0 instead of a negative size, and no text is drawn.
        style.mMarginX = 60;
        EXPECT_EQ (style.getTextPlacement().firstArea.getWidth(), 0);
        style.mMarginY = 11;
        EXPECT_EQ (style.getTextPlacement().firstArea.getHeight(), 0);
        EXPECT_TRUE (inkBounds (render (*button, false, false, false), { 0, 0, 100, 20 }).isEmpty());
    }

    TEST (TextButtonStyles, StyleFifteenFadesItsBackgroundInADisabledParent)
    {
        juce::Component parent;
        // With an empty text the middle pixel shows the background alone.
        auto button = makeButton<QRVBS_TextOne> (100, 30, {});
        parent.addAndMakeVisible (*button);
        auto& style = styleOf<QRVBS_TextOne> (*button);
        style.mDrawBackground = true;
        style.mBackgroundColour = Colors::RED_100;

        EXPECT_EQ (render (*button, false, false, false).getPixelAt (50, 15), Colors::RED_100);
        EXPECT_EQ (render (*button, false, false, false).getPixelAt (0, 0).getAlpha(), 0) << "corner size 4";

        // Disabling the parent also disables the button. The faded alpha is three quarters of 255,
        // which is 191.25 and is stored as 191.
        parent.setEnabled (false);
        const auto faded = render (*button, false, false, false).getPixelAt (50, 15);
        EXPECT_EQ (faded.getAlpha(), 191);
        EXPECT_LE (channelDistance (faded.withAlpha ((juce::uint8) 255), Colors::RED_100), 2);

        // Whatever its own alpha.
        style.mBackgroundColour = Colors::RED_100.withAlpha ((juce::uint8) 40);
        EXPECT_EQ (render (*button, false, false, false).getPixelAt (50, 15).getAlpha(), 191);
        parent.setEnabled (true);
        EXPECT_EQ (render (*button, false, false, false).getPixelAt (50, 15).getAlpha(), 40);
    }

    TEST (TextButtonStyles, StyleFifteenTurnsVerticalTextAQuarterAnticlockwise)
    {
        auto button = makeButton<QRVBS_TextOne> (24, 120, "Vertical");
        auto& style = styleOf<QRVBS_TextOne> (*button);
        style.mVerticalText = true;

        const auto ink = inkBounds (render (*button, false, false, false), { 0, 0, 24, 120 });
        EXPECT_GT (ink.getHeight(), 2 * ink.getWidth()) << "the text runs along the height";
        EXPECT_NEAR (ink.getCentreY(), 60, 3);

        // Bottom to top: in "MMMM...." the capitals come first, so most of the ink lies below the middle.
        button->setButtonText ("MMMM....");
        const auto image = render (*button, false, false, false);
        // Finds the height of the ink's centre of mass, with alpha as the weight and y + 0.5 as
        // the middle of a pixel row. A text turned anticlockwise begins at the bottom, so the
        // capitals pull the value from the middle at 60 down past 65. Turned clockwise, they would
        // pull it the other way.
        double weight = 0.0, weightedY = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                weight += image.getPixelAt (x, y).getAlpha();
                weightedY += (double) image.getPixelAt (x, y).getAlpha() * ((double) y + 0.5);
            }
        // Guards the division: a blank picture ends the test here.
        ASSERT_GT (weight, 0.0);
        EXPECT_GT (weightedY / weight, 65.0);
    }

    TEST (TextButtonStyles, StyleSixteenPutsTheLabelAndTwoBlanksBeforeTheText)
    {
        auto button = makeButton<QRVBS_TextOneLabelled> (160, 30, "Morph");
        auto& style = styleOf<QRVBS_TextOneLabelled> (*button);
        style.setLabel ("MM", Colors::MONO_400);
        EXPECT_EQ (style.getLabelText(), "MM");

        // The attributed string is read after a render because the state colour reaches it through
        // painting.
        const auto image = render (*button, true, false, false);
        const auto& text = style.getAttributedString();
        EXPECT_EQ (text.getText(), "MM  Morph");
        // The blanks take the label's font and colour, so they join the label's run.
        ASSERT_EQ (text.getNumAttributes(), 2);
        // Two label letters and two blanks are characters 0 to 3, and the five letters of the text
        // are 4 to 8. The end of a range is exclusive.
        EXPECT_EQ (text.getAttribute (0).range, juce::Range<int> (0, 4));
        EXPECT_EQ (text.getAttribute (0).colour, Colors::MONO_400);
        EXPECT_EQ (text.getAttribute (1).range, juce::Range<int> (4, 9));
        EXPECT_EQ (text.getAttribute (1).colour, Colors::PURPS_200);
        EXPECT_EQ (text.getJustification().getFlags(), juce::Justification::centred);

        // One centred line: the label's ink on the left in MONO_400, the text's on the right.
        const auto ink = inkBounds (image, image.getBounds());
        EXPECT_NEAR (ink.getCentreX(), 80, 3);
        // A strip 8 pixels wide at either end of the ink holds letters of one run, so the best
        // covered pixel in it shows that run's colour.
        EXPECT_LE (channelDistance (inkColour (image, { ink.getX(), 0, 8, 30 }).withAlpha ((juce::uint8) 255), Colors::MONO_400), 2);
        EXPECT_LE (channelDistance (inkColour (image, { ink.getRight() - 8, 0, 8, 30 }).withAlpha ((juce::uint8) 255), Colors::PURPS_200), 2);

        // An empty label still leaves its two blanks and their run in the label colour, so the
        // count of runs stays at two and the text starts at character 2.
        style.setLabel ({}, Colors::MONO_400);
        render (*button, false, true, false);
        EXPECT_EQ (style.getAttributedString().getText(), "  Morph");
        ASSERT_EQ (style.getAttributedString().getNumAttributes(), 2);
        EXPECT_EQ (style.getAttributedString().getAttribute (0).colour, Colors::MONO_400);
        EXPECT_EQ (style.getAttributedString().getAttribute (1).colour, Colors::MONO_300);
    }

    TEST (TextButtonStyles, StyleSeventeenIsStyleFifteenInGreys)
    {
        auto button = makeButton<QRVBS_TextTwo> (100, 30, "MMMM");
        // MONO_300 appears twice: hovering an active text gives it the colour of an inactive one
        // at rest.
        struct Case { bool on, over; juce::Colour expected; };
        for (const auto& c : { Case { false, false, Colors::MONO_300 }, Case { false, true, Colors::MONO_500 },
                               Case { true, false, Colors::MONO_100 }, Case { true, true, Colors::MONO_300 } })
        {
            const auto image = render (*button, c.on, c.over, false);
            EXPECT_LE (channelDistance (inkColour (image, image.getBounds()).withAlpha ((juce::uint8) 255), c.expected), 2);
        }
    }

    TEST (TextButtonStyles, StyleEighteenDrawsADotFilledOnlyWhenOn)
    {
        auto button = makeButton<QRVBS_MiniRadioWithText> (100, 30, "Radio");

        const auto off = render (*button, false, false, false);
        EXPECT_EQ (off.getPixelAt (4, 15).getAlpha(), 0) << "an empty ring: (1, 12, 6, 6)";
        // Columns 0 to 8 hold the ring and end before the caption begins, so the ink colour read
        // here is the ring's.
        EXPECT_LE (channelDistance (inkColour (off, { 0, 10, 9, 10 }).withAlpha ((juce::uint8) 255), Colors::MONO_000), 2);
        EXPECT_TRUE (inkBounds (off, { 0, 0, 9, 11 }).isEmpty());

        const auto on = render (*button, true, false, false);
        EXPECT_EQ (on.getPixelAt (4, 15), Colors::PURPS_200);
        EXPECT_EQ (render (*button, true, true, false).getPixelAt (4, 15), Colors::PURPS_100);
        EXPECT_LE (channelDistance (inkColour (render (*button, false, true, false), { 0, 10, 9, 10 }).withAlpha ((juce::uint8) 255), Colors::MONO_200), 2);
        EXPECT_TRUE (identical (on, render (*button, true, false, true))) << "a press looks like no press";

        // The caption starts at x 12, centred vertically.
        const auto caption = inkBounds (on, { 9, 0, 91, 30 });
        // A glyph may begin a pixel or two after its origin, so the first ink may lie anywhere
        // from 12 to 14.
        EXPECT_GE (caption.getX(), 12);
        EXPECT_LE (caption.getX(), 14);
        EXPECT_NEAR (caption.getCentreY(), 15, 2);
    }

    TEST (TextButtonStyles, StyleNineteenIsAPanelThatNeverStaysOn)
    {
        auto button = makeButton<QRVBS_ActionableIssuePanelButton> (100, 30, {});
        EXPECT_FALSE (button->getClickingTogglesState());

        const auto plain = render (*button, false, false, false);
        EXPECT_LE (channelDistance (plain.getPixelAt (0, 29), Colors::MONO_900), 3) << "both corner flags false: a plain rectangle";
        EXPECT_LE (channelDistance (plain.getPixelAt (99, 0), Colors::MONO_900), 3);
        EXPECT_LE (channelDistance (plain.getPixelAt (99, 29), Colors::MONO_900), 3);
        EXPECT_EQ (render (*button, false, true, false).getPixelAt (50, 15), Colors::PURPS_200);
        EXPECT_TRUE (identical (render (*button, false, true, false), render (*button, false, false, true))) << "pressing paints the hover look";

        auto& style = styleOf<QRVBS_ActionableIssuePanelButton> (*button);
        // The corner flags are read while painting, so setting one and rendering again is enough.
        // They act separately: with the left one set, the right corner stays filled.
        style.mRoundBottomLeftCorner = true;
        const auto left = render (*button, false, false, false);
        EXPECT_EQ (left.getPixelAt (0, 29).getAlpha(), 0);
        EXPECT_LE (channelDistance (left.getPixelAt (99, 29), Colors::MONO_900), 3);
        EXPECT_LE (channelDistance (left.getPixelAt (0, 0), Colors::MONO_900), 3) << "top corners stay square";
        style.mRoundBottomRightCorner = true;
        EXPECT_EQ (render (*button, false, false, false).getPixelAt (99, 29).getAlpha(), 0);

        // The text: MONO_100 at rest, MONO_000 when hovered, drawn over the panel.
        button->setButtonText ("MMMM");
        const auto rest = render (*button, false, false, false);
        const auto hover = render (*button, false, true, false);
        int restText = 0, hoverText = 0;
        // The panel is opaque, so alpha cannot find the text. The middle row is searched for the
        // pixel furthest from the fill instead. A fully covered pixel is as far from it as the
        // text colour itself, and 4 is allowed for soft edges.
        for (int x = 20; x < 80; ++x)
        {
            restText = juce::jmax (restText, channelDistance (rest.getPixelAt (x, 15), Colors::MONO_900));
            hoverText = juce::jmax (hoverText, channelDistance (hover.getPixelAt (x, 15), Colors::PURPS_200));
        }
        EXPECT_GE (restText, channelDistance (Colors::MONO_100, Colors::MONO_900) - 4);
        EXPECT_GE (hoverText, channelDistance (Colors::MONO_000, Colors::PURPS_200) - 4);
    }

    TEST (TextButtonStyles, StyleNineteenIsNeverLeftOnByAClick)
    {
        juce::Component scene;
        scene.setSize (200, 60);
        auto button = makeButton<QRVBS_ActionableIssuePanelButton> (100, 30, "Fix");
        button->setTopLeftPosition (50, 15);
        scene.addAndMakeVisible (*button);
        // Declared last, so the window goes away before the button and the scene it shows.
        QRVTestWindow window (scene);

        int clicks = 0;
        button->onClick = [&clicks] { ++clicks; };
        // The point is in scene coordinates: the button's corner (50, 15) plus half its size, (50,
        // 15), is its middle. The click has to run the callback once and still leave the toggle
        // state off.
        window.click ({ 100.0f, 30.0f });
        EXPECT_EQ (clicks, 1);
        EXPECT_FALSE (button->getToggleState());
    }

    TEST (TextButtonStyles, StyleTwentyDrawsItsBoxAndCheckMarkAndCaption)
    {
        auto button = makeButton<QRVBS_CheckBox> (100, 24, "Check");
        EXPECT_NE (button->getButtonStyle()->mIcon.getDrawable(), nullptr) << "the embedded check mark";

        const auto off = render (*button, false, false, false);
        // The box is centred in the height: (24 - 16) / 2 = 4. It fills rows 4 to 19, so rows 3
        // and 20 are empty.
        EXPECT_EQ (off.getPixelAt (8, 5), Colors::MONO_100) << "box (0, 4, 16, 16)";
        EXPECT_EQ (off.getPixelAt (8, 3).getAlpha(), 0);
        EXPECT_EQ (off.getPixelAt (8, 20).getAlpha(), 0);
        // Pixel (6, 15) is where the mark turns when the box is on, so finding the plain box
        // colour there means that no mark was drawn.
        EXPECT_EQ (off.getPixelAt (6, 15), Colors::MONO_100) << "no check mark while off";
        EXPECT_EQ (render (*button, false, true, false).getPixelAt (8, 5), Colors::MONO_300);
        EXPECT_EQ (render (*button, false, false, true).getPixelAt (8, 5), Colors::MONO_300) << "pressed counts as active";

        const auto on = render (*button, true, false, false);
        EXPECT_EQ (on.getPixelAt (8, 5), Colors::PURPS_200);
        EXPECT_EQ (render (*button, true, true, false).getPixelAt (8, 5), Colors::PURPS_100);
        // The white mark runs from (2.6, 6) to (6.2, 9.5) to (13.4, 1.6) of the 16 x 14 icon centred on (8, 13).
        EXPECT_LE (channelDistance (on.getPixelAt (6, 15), juce::Colours::white), 12);

        // The caption in MONO_000 from x 24.
        const auto caption = inkBounds (on, { 17, 0, 83, 24 });
        EXPECT_GE (caption.getX(), 24);
        EXPECT_LE (caption.getX(), 26);
        EXPECT_LE (channelDistance (inkColour (on, { 17, 0, 83, 24 }).withAlpha ((juce::uint8) 255), Colors::MONO_000), 2);
    }

    TEST (TextButtonStyles, StyleTwentyOneShowsThePressedStateAhead)
    {
        auto button = makeButton<QRVBS_PresetBrowserTag> (100, 30, {});

        EXPECT_EQ (render (*button, false, false, false).getPixelAt (5, 15), Colors::MONO_200);
        EXPECT_EQ (render (*button, false, true, false).getPixelAt (5, 15), Colors::MONO_400);
        EXPECT_EQ (render (*button, true, false, false).getPixelAt (5, 15), Colors::BLUE_300);
        EXPECT_EQ (render (*button, true, true, false).getPixelAt (5, 15), Colors::PURPS_200);
        // A press keeps the hover and turns the toggle state round: off and pressed looks like on
        // and hovered, on and pressed like off and hovered.
        EXPECT_EQ (render (*button, false, true, true).getPixelAt (5, 15), Colors::PURPS_200) << "pressed while off: the on look";
        EXPECT_EQ (render (*button, true, true, true).getPixelAt (5, 15), Colors::MONO_400) << "pressed while on: the off look";
        EXPECT_EQ (render (*button, false, false, false).getPixelAt (0, 0).getAlpha(), 0) << "a pill";

        // Text colours: shown on MONO_100; shown off MONO_600, or MONO_200 when active.
        button->setButtonText ("MMMM");
        const auto textColour = [&button] (bool on, bool over, bool down, juce::Colour fill)
        {
            const auto image = render (*button, on, over, down);
            // The pill is opaque, so the text is found by its distance from the fill that the
            // caller names. Starting with the fill itself means that a picture without text
            // returns the fill.
            juce::Colour furthest = fill;
            for (int x = 30; x < 70; ++x)
                if (channelDistance (image.getPixelAt (x, 15), fill) > channelDistance (furthest, fill))
                    furthest = image.getPixelAt (x, 15);
            return furthest;
        };
        EXPECT_LE (channelDistance (textColour (true, false, false, Colors::BLUE_300), Colors::MONO_100), 3);
        EXPECT_LE (channelDistance (textColour (false, false, false, Colors::MONO_200), Colors::MONO_600), 3);
        EXPECT_LE (channelDistance (textColour (false, true, false, Colors::MONO_400), Colors::MONO_200), 3);
    }

    TEST (TextButtonStyles, StyleTwentyTwoDrawsOnlyTheNameWhenOffAndNotHovered)
    {
        auto button = makeButton<QRVBS_PresetBrowserRow> (300, 30, "Preset");

        const auto off = render (*button, false, false, false);
        // The name's area ends at 14 + 200 = 214, so column 250 shows the row's background alone.
        EXPECT_EQ (off.getPixelAt (250, 15).getAlpha(), 0);
        const auto name = inkBounds (off, off.getBounds());
        EXPECT_GE (name.getX(), 14);
        EXPECT_LE (name.getX(), 16);
        EXPECT_GE (name.getY(), 7);
        EXPECT_LE (name.getBottom(), 21) << "in (14, 7, 200, 14)";
        EXPECT_LE (channelDistance (inkColour (off, off.getBounds()).withAlpha ((juce::uint8) 255), Colors::MONO_100), 2);

        const auto on = render (*button, true, false, false);
        // A gradient is read at the middle of a pixel: row 15 lies at 15.5 of 30, a little over
        // halfway between the two colours.
        const auto expectedFill = Colors::PURPS_200.interpolatedWith (Colors::BLUE_300, 15.5f / 30.0f);
        EXPECT_LE (channelDistance (on.getPixelAt (250, 15), expectedFill), 3) << "top to bottom PURPS_200 to BLUE_300";
        EXPECT_LE (channelDistance (on.getPixelAt (250, 0), Colors::PURPS_200), 3) << "the rim";

        const auto over = render (*button, false, true, false);
        EXPECT_EQ (over.getPixelAt (250, 15), Colors::MONO_800);
        // By the same rule the rim's first row lies at 0.5 / 30 and its last at 29.5 / 30, so
        // neither shows a pure end colour.
        EXPECT_LE (channelDistance (over.getPixelAt (250, 0), Colors::MONO_400.interpolatedWith (Colors::MONO_600, 0.5f / 30.0f)), 3);
        EXPECT_LE (channelDistance (over.getPixelAt (250, 29), Colors::MONO_400.interpolatedWith (Colors::MONO_600, 29.5f / 30.0f)), 3);
        EXPECT_TRUE (identical (on, render (*button, true, false, true)));
    }

    TEST (TextButtonStyles, TheBrowserRowsDrawANameWithControlCharactersAsTheNameWithSpaces)
    {
        // Names as stored content may carry them, and as they draw with spaces in their place.
        const std::pair<juce::String, juce::String> names[] { { "Night\tDrive", "Night Drive" }, { "Night\nDrive", "Night Drive" },
                                                               { "Night\r\nDrive", "Night  Drive" } };
        for (const auto& [stored, withSpaces] : names)
        {
            SCOPED_TRACE (stored.quoted());
            auto row = makeButton<QRVBS_PresetBrowserRow> (300, 30, stored);
            auto expectedRow = makeButton<QRVBS_PresetBrowserRow> (300, 30, withSpaces);
            // A second button holding the spaces supplies the expected picture, so the two have to
            // match exactly and no pixel values need to be written down.
            EXPECT_TRUE (identical (render (*row, false, false, false), render (*expectedRow, false, false, false)));

            auto pack = makeButton<QRVBS_PackBrowserRow> (240, 42, "qr - " + stored);
            auto expectedPack = makeButton<QRVBS_PackBrowserRow> (240, 42, "qr - " + withSpaces);
            const auto picture = render (*pack, true, false, false);
            EXPECT_TRUE (identical (picture, render (*expectedPack, true, false, false)));
            // The picture is saved for viewing and takes no part in the checks.
            QRVScreenshots::save (picture, "pack-browser-row-name-with-control-characters");
        }
    }

    TEST (TextButtonStyles, StyleTwentyThreeRimsItsBodyByStateUnderItsShadow)
    {
        juce::Component parent;
        auto button = makeButton<QRVBS_PackBrowserRow> (240, 42, "qr - deep bass");
        // The shadow is a component of its own. It sits in the button's parent, beside the button,
        // and has the button as its target, so the row needs a parent before the checks below can
        // hold.
        parent.addAndMakeVisible (*button);
        auto& style = styleOf<QRVBS_PackBrowserRow> (*button);

        EXPECT_EQ ((int) style.mShadow->getMode(), 19);
        EXPECT_TRUE (style.mShadow->isShadowEnabled());
        EXPECT_EQ (style.mShadow->getTarget(), button.get());
        EXPECT_EQ (style.mShadow->getParentComponent(), &parent);

        juce::Path on, off;
        // The inset is half the rim's width, so the rim's outer edge meets the button's edge: 1
        // for the 2-pixel rim when on, 0.5 for the 1-pixel rim when off. The radius shrinks with
        // it, and 11 + 1 and 11.5 + 0.5 both give 12 at the outer edge.
        on.addRoundedRectangle (1.0f, 1.0f, 238.0f, 40.0f, 11.0f);
        off.addRoundedRectangle (0.5f, 0.5f, 239.0f, 41.0f, 11.5f);
        EXPECT_EQ (style.getBody (true), on);
        EXPECT_EQ (style.getBody (false), off);

        EXPECT_EQ (render (*button, true, false, false).getPixelAt (120, 0), Colors::MONO_100) << "2 pixels inset by 1";
        EXPECT_EQ (render (*button, true, false, false).getPixelAt (120, 1), Colors::MONO_100);
        // Row 2 is the first row of the body when on. When off the rim is one row high, so row 1
        // already shows the body.
        EXPECT_EQ (render (*button, true, false, false).getPixelAt (120, 2), Colors::MONO_900);
        EXPECT_EQ (render (*button, false, true, false).getPixelAt (120, 0), Colors::PURPS_200);
        EXPECT_EQ (render (*button, false, false, false).getPixelAt (120, 0), Colors::MONO_600);
        EXPECT_EQ (render (*button, false, false, false).getPixelAt (120, 1), Colors::MONO_900);

        // The icon in its own colour on (26, 21); the name from x 50.
        style.mIcon.setData (squareIcon, sizeof (squareIcon) - 1);
        const auto image = render (*button, false, false, false);
        // The 12 x 12 icon spans columns 20 to 31 and rows 15 to 26, so (20, 15) is its first
        // pixel and column 32 the first one beyond it.
        EXPECT_EQ (image.getPixelAt (26, 21), Colors::ORANGE_100);
        EXPECT_EQ (image.getPixelAt (20, 15), Colors::ORANGE_100);
        EXPECT_EQ (image.getPixelAt (32, 21), Colors::MONO_900);

        // Words get a capital and lower-case letters after it, while a leading "qr - " becomes "QR
        // - ". "Qr- x" lacks the blank before the hyphen, so it is treated as ordinary words.
        EXPECT_EQ (QRVBS_PackBrowserRow::getPackName ("qr - deep bass"), "QR - Deep Bass");
        EXPECT_EQ (QRVBS_PackBrowserRow::getPackName ("lofi KEYS"), "Lofi Keys");
        EXPECT_EQ (QRVBS_PackBrowserRow::getPackName ("Qr- x"), "Qr- X") << "only the whole prefix";
    }

    //==============================================================================
    TEST (TextButtonStyles, SheetOfEveryStyleInEveryState)
    {
        // For people to look at: rows styles 15 to 23, columns off, hovered, on, on hovered,
        // pressed off, pressed on, disabled off, disabled on.
        class StateButton : public QRVButton
        {
        public:
            using QRVButton::QRVButton;
            // Ignores the hover and press flags that JUCE hands in and passes on the fixed ones,
            // so the window's normal paint pass can show states that no mouse produced.
            void paintButton (juce::Graphics& g, bool, bool) override { QRVButton::paintButton (g, mOver, mDown); }
            bool mOver = false, mDown = false;
        };
        struct Column { bool on, over, down, enabled; };
        const Column columns[] {
            { false, false, false, true }, { false, true, false, true }, { true, false, false, true }, { true, true, false, true },
            { false, true, true, true }, { true, true, true, true }, { false, false, false, false }, { true, false, false, false },
        };

        class Backdrop : public juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (Colors::MONO_800); }
        } scene;
        constexpr int rows = 9, cellWidth = 130, cellHeight = 56;
        // Eight columns and nine rows give 20 + 8 x 130 = 1060 by 20 + 9 x 56 = 524. The 8 has to
        // match the number of entries in columns, and rows the cases of the switch below.
        scene.setSize (20 + 8 * cellWidth, 20 + rows * cellHeight);

        // Declared after the scene, so the buttons are destroyed before the component that holds
        // them.
        std::vector<std::unique_ptr<StateButton>> buttons;
        for (int r = 0; r < rows; ++r)
            for (size_t c = 0; c < std::size (columns); ++c)
            {
                auto button = std::make_unique<StateButton> (nullptr);
                // The styles are built with this raw pointer. It stays valid when the unique_ptr
                // moves into the vector later, since that does not move the button itself.
                auto* owner = button.get();
                std::unique_ptr<QRVButtonStyleBase> style;
                juce::String text = "Preset";
                int height = 30;
                switch (r)
                {
                    case 0: style = std::make_unique<QRVBS_TextOne> (owner); break;
                    case 1: style = std::make_unique<QRVBS_TextOneLabelled> (owner); style->setLabel ("Label", Colors::MONO_400); break;
                    case 2: style = std::make_unique<QRVBS_TextTwo> (owner); break;
                    case 3: style = std::make_unique<QRVBS_MiniRadioWithText> (owner); text = "Radio"; break;
                    case 4: style = std::make_unique<QRVBS_ActionableIssuePanelButton> (owner); text = "Fix";
                            dynamic_cast<QRVBS_ActionableIssuePanelButton&> (*style).mRoundBottomLeftCorner = true; break;
                    case 5: style = std::make_unique<QRVBS_CheckBox> (owner); text = "Check"; height = 24; break;
                    case 6: style = std::make_unique<QRVBS_PresetBrowserTag> (owner); text = "Tag"; height = 22; break;
                    case 7: style = std::make_unique<QRVBS_PresetBrowserRow> (owner); break;
                    default: style = std::make_unique<QRVBS_PackBrowserRow> (owner); text = "qr - pack"; height = 42;
                             style->mIcon.setData (squareIcon, sizeof (squareIcon) - 1); break;
                }
                button->mButtonStyle = std::move (style);
                button->setButtonText (text);
                button->setToggleState (columns[c].on, juce::dontSendNotification);
                button->mOver = columns[c].over;
                button->mDown = columns[c].down;
                button->setBounds (20 + (int) c * cellWidth, 10 + r * cellHeight, 110, height);
                scene.addAndMakeVisible (*button);
                // Here the button itself is disabled and not its parent, so the other cells of the
                // sheet stay enabled.
                button->setEnabled (columns[c].enabled);
                buttons.push_back (std::move (button));
            }

        QRVTestWindow window (scene);
        const auto sheet = window.snapshot();
        // A sheet that could not be written fails the test, since the returned file has to exist.
        EXPECT_TRUE (QRVScreenshots::save (sheet, "text-button-styles").existsAsFile());

        // The issue-panel row: MONO_900 at rest, PURPS_200 hovered, at 0.75 on the backdrop when disabled.
        const auto cell = [&sheet] (int column, int row, int x, int y) { return sheet.getPixelAt (20 + column * cellWidth + x, 10 + row * cellHeight + y); };
        EXPECT_EQ (cell (0, 4, 100, 4), Colors::MONO_900);
        EXPECT_EQ (cell (1, 4, 100, 4), Colors::PURPS_200);
        EXPECT_LE (channelDistance (cell (6, 4, 100, 4), Colors::MONO_800.interpolatedWith (Colors::MONO_900, 0.75f)), 2);
    }
}
}
