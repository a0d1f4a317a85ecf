/*
 * Calls the drawing helpers on off-screen images and reads the pixels back, comparing them with
 * colours worked out from the same palette or gradient. Images that start transparent show by an
 * alpha of 0 where nothing was drawn, which is how the tests check that a helper stays inside its
 * area. The note-name tests look mainly at the runs of the attributed string, that is, at which
 * characters get which font, and then check that the signs leave ink. The last test draws the
 * helpers side by side on one sheet and saves it for viewing.
 */
#include "ui/widgets/drawing/QRVGraphicHelpers.h"

#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVSpecialCharacters.h"
#include "ui/support/QRVScreenshots.h"

#include <gtest/gtest.h>

// The drawing functions measured in pixels of images they draw into, and the note-name text
// with its music-sign runs.

namespace QRVGraphicHelpersDrawingTest
{
namespace
{

using namespace QRVInterfaceDefines;

// The last argument clears the image, so any pixel with an alpha above 0 was touched by the
// drawing under test.
juce::Image transparent (int width, int height) { return juce::Image (juce::Image::ARGB, width, height, true); }

/** The colour at a pixel, near enough: each channel within one step. */
void expectColourNear (juce::Colour actual, juce::Colour expected, const std::string& where, int tolerance = 1)
{
    // Alpha is compared as well, so a half-covered pixel of the right colour still fails.
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), tolerance) << where;
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << where;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << where;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << where;
}

//==============================================================================
TEST (GraphicHelpersAngleGradient, RunsClockwiseFromTheLeftAroundTheCentre)
{
    // Red at the start, blue at the end, green half-way: at rotation 0 the start lies just
    // above the left half of the horizontal through the centre, the end just below it.
    juce::ColourGradient gradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 200.0f, 0.0f, false);
    // The gradient's own end points play no part in what is expected below: its line is 200 long
    // and the area only 40 wide, yet the colours go by the angle around the area's centre.
    gradient.addColour (0.5, juce::Colour (0xFF00FF00));
    const juce::Rectangle<int> area { 10, 20, 40, 40 };  // centre (30, 40)

    auto image = transparent (60, 70);
    {
        juce::Graphics g (image);
        QRVGraphicHelpers::fillAngleGradient (g, gradient, area, 0.0f);
    }

    // The middle of this pixel is 17.5 left of the centre and 0.5 above it, about 1.6 degrees past
    // the start. That is already some 2 steps from pure red towards green, hence the wider
    // tolerance.
    expectColourNear (image.getPixelAt (12, 39), juce::Colours::red, "just above the left", 8);
    expectColourNear (image.getPixelAt (12, 41), juce::Colours::blue, "just below the left", 8);
    expectColourNear (image.getPixelAt (48, 40), juce::Colour (0xFF00FF00), "right", 2);

    // A quarter of the way round is the top, three quarters the bottom.
    const auto quarter = gradient.getColourAtPosition (0.25);
    const auto threeQuarters = gradient.getColourAtPosition (0.75);
    expectColourNear (image.getPixelAt (30, 21), quarter, "top", 3);
    expectColourNear (image.getPixelAt (30, 58), threeQuarters, "bottom", 3);

    // Nothing outside the area.
    EXPECT_EQ (image.getPixelAt (9, 40).getAlpha(), 0);
    // The area covers x = 10 to 49 and y = 20 to 59, so these two pixels are the first ones beyond
    // its left and bottom edges.
    EXPECT_EQ (image.getPixelAt (30, 60).getAlpha(), 0);
}

TEST (GraphicHelpersAngleGradient, ARotationOfOneAndAQuarterIsAFullTurn)
{
    juce::ColourGradient gradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 200.0f, 0.0f, false);
    gradient.addColour (0.5, juce::Colour (0xFF00FF00));

    // Draws the same gradient on a fresh image at a given rotation, so that the results differ by
    // the rotation alone.
    const auto draw = [&gradient] (float rotation)
    {
        auto image = transparent (40, 40);
        juce::Graphics g (image);
        QRVGraphicHelpers::fillAngleGradient (g, gradient, { 0, 0, 40, 40 }, rotation);
        return image;
    };

    const auto still = draw (0.0f);
    // A rotation value is worth 0.8 of a turn per unit: 0.8 x 1.25 = 1, which must look like no
    // rotation at all.
    const auto turned = draw (1.25f);
    const auto quarterTurn = draw (0.3125f);  // 0.8 x 0.3125 = a quarter

    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            differing += still.getPixelAt (x, y) == turned.getPixelAt (x, y) ? 0 : 1;
    // The comparison is exact for each of the 1600 pixels, so a few are allowed to fall on the
    // other side of the line where the end colour meets the start colour.
    EXPECT_LE (differing, 4);  // only rounding at the seam

    // A quarter turn brings the colour of the top (0.25) to the left, where 0.5 was at the top.
    expectColourNear (quarterTurn.getPixelAt (1, 19), gradient.getColourAtPosition (0.25), "left, quarter turn", 8);
    // A place that showed position p now shows p + 0.25: the left goes from 0 to 0.25 and the top
    // from 0.25 to 0.5. A growing rotation thus turns the pattern counter-clockwise, although the
    // colours themselves run clockwise.
    expectColourNear (quarterTurn.getPixelAt (20, 1), gradient.getColourAtPosition (0.5), "top, quarter turn", 8);
}

TEST (GraphicHelpersAngleGradient, AnEmptyAreaDrawsNothing)
{
    juce::ColourGradient gradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 10.0f, 0.0f, false);
    auto image = transparent (20, 20);
    juce::Graphics g (image);

    // Zero width and zero height are tried separately, since either one alone makes the area
    // empty.
    QRVGraphicHelpers::fillAngleGradient (g, gradient, { 5, 5, 0, 10 }, 0.0f);
    QRVGraphicHelpers::fillAngleGradient (g, gradient, { 5, 5, 10, 0 }, 0.0f);

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

//==============================================================================
TEST (GraphicHelpers, TheDividerLineIsSolidOnlyInItsMiddleFifth)
{
    auto image = transparent (120, 10);
    {
        juce::Graphics g (image);
        // The line is one pixel thick around y = 5.5, which fills row 5 exactly instead of
        // spreading over two rows. It runs from x = 10 to 110, so its middle fifth is x = 50 to
        // 70.
        QRVGraphicHelpers::drawHorizontalDividerLine (g, 5.5f, 10.0f, 110.0f, Colors::MONO_400.withAlpha (0.0f), Colors::MONO_400, 1.0f);
    }

    const auto alpha = [&image] (int x) { return image.getPixelAt (x, 5).getAlpha(); };
    for (const int x : { 51, 60, 69 })
        EXPECT_EQ (alpha (x), 255) << x;
    for (const int x : { 11, 108 })
        EXPECT_LT (alpha (x), 20) << x;

    // Pixels 30 and 89 mirror each other: their middles, 30.5 and 89.5, are both 20.5 from the
    // nearer end of the line.
    EXPECT_LT (alpha (30), alpha (45));
    EXPECT_NEAR (alpha (30), alpha (89), 4);  // symmetric, but for the lookup table's steps
    EXPECT_EQ (image.getPixelAt (60, 5).withAlpha (1.0f), Colors::MONO_400);
    EXPECT_EQ (image.getPixelAt (60, 3).getAlpha(), 0);
}

TEST (GraphicHelpers, ThePopupBackplateFadesDownwardsInsideItsOutline)
{
    auto image = transparent (100, 80);
    {
        juce::Graphics g (image);
        QRVGraphicHelpers::paintPopupPanelBackplate (g, { 10, 10, 80, 60 }, 6.0f, true);
    }

    // The fill runs from MONO_500 at the top to MONO_700 at the bottom; the outline from
    // MONO_400 to MONO_600, one pixel inside the edge.
    const auto fillAt = [] (float y) { return Colors::MONO_500.interpolatedWith (Colors::MONO_700, (y - 10.0f) / 60.0f); };
    // Rows 12 and 67 are close to the edges but past the outline, so they show the fill alone.
    expectColourNear (image.getPixelAt (50, 12), fillAt (12.5f), "fill near the top", 3);
    expectColourNear (image.getPixelAt (50, 67), fillAt (67.5f), "fill near the bottom", 3);
    expectColourNear (image.getPixelAt (50, 10), Colors::MONO_400.interpolatedWith (Colors::MONO_600, 0.5f / 60.0f), "top edge", 3);
    expectColourNear (image.getPixelAt (10, 40), Colors::MONO_400.interpolatedWith (Colors::MONO_600, 30.5f / 60.0f), "left edge", 3);

    // Rounded corners leave the corner pixel empty; nothing outside.
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 9).getAlpha(), 0);
    // The area starts at x = 10 and is 80 wide, so x = 90 is the first column outside it.
    EXPECT_EQ (image.getPixelAt (90, 40).getAlpha(), 0);
}

TEST (GraphicHelpers, TheDarkFillIsShadedOverItsTopEightPixels)
{
    auto image = transparent (100, 80);
    {
        juce::Graphics g (image);
        QRVGraphicHelpers::paintPopupDarkFill (g, { 10, 10, 80, 60 }, 4.0f);
    }

    // Black at an alpha of 0x40, about a quarter, laid over the fill gives the colour expected
    // where the shade is strongest.
    const auto darkest = Colors::MONO_900.overlaidWith (juce::Colour (0x40000000));
    expectColourNear (image.getPixelAt (50, 10), darkest, "top row", 4);
    EXPECT_LT (image.getPixelAt (50, 11).getBrightness(), image.getPixelAt (50, 15).getBrightness());
    // The shade takes rows 10 to 17. Row 19 is past it, and from there the fill must be the plain
    // colour exactly, with no tolerance.
    EXPECT_EQ (image.getPixelAt (50, 19), Colors::MONO_900);
    EXPECT_EQ (image.getPixelAt (50, 60), Colors::MONO_900);
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0);
}

TEST (GraphicHelpers, TheInnerShadowDarkensOnlyInsideThePathAlongItsOffsetEdge)
{
    auto image = juce::Image (juce::Image::ARGB, 80, 60, true);
    juce::Path shape;
    shape.addRectangle (20.0f, 10.0f, 40.0f, 40.0f);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        QRVGraphicHelpers::drawInnerShadow (g, shape, juce::Colours::black, 3, { 0, 1 });
    }

    // The image was filled with white, so the loss of red is the strength of the black shadow: 0
    // is untouched, 255 is fully black.
    const auto shade = [&image] (int x, int y) { return 255 - image.getPixelAt (x, y).getRed(); };

    // Offset (0, 1): the shadow of the frame above reaches furthest in along the top edge.
    EXPECT_GT (shade (40, 10), 40);
    // Row 10 is the first row inside the path and row 49 the last. The offset pushes the shadow
    // down, into the shape at the top and out of it at the bottom, so the top must be darker.
    EXPECT_GT (shade (40, 10), shade (40, 49));
    // The middle is 20 pixels from every edge, out of reach of a shadow with radius 3 and offset
    // 1.
    EXPECT_EQ (shade (40, 30), 0);

    // Outside the path nothing changes.
    for (const auto point : { juce::Point<int> (40, 9), juce::Point<int> (19, 30), juce::Point<int> (60, 30), juce::Point<int> (40, 50) })
        EXPECT_EQ (shade (point.x, point.y), 0) << point.toString();
}

TEST (GraphicHelpers, ACrescentIsTheRegionBetweenTheTwoRightHalves)
{
    // Inner radius 0: a half disc on the right; turned by a quarter and moved to (50, 50), it
    // lies below the centre.
    const auto halfDisc = QRVGraphicHelpers::createCrescent (50.0f, 50.0f, 0.0f, 20.0f, juce::MathConstants<float>::halfPi);
    EXPECT_TRUE (halfDisc.contains (50.0f, 60.0f));
    EXPECT_FALSE (halfDisc.contains (50.0f, 40.0f));
    // This check says the bounds reach at least this far, and the next one holds the height to 20.
    // The small expansion and the 19.9 absorb rounding in the curves.
    EXPECT_TRUE (halfDisc.getBounds().expanded (0.01f).contains (juce::Rectangle<float> (30.0f, 50.0f, 40.0f, 19.9f)));
    EXPECT_NEAR (halfDisc.getBounds().getHeight(), 20.0f, 0.01f);

    // Inner radius 10: a crescent 10 thick in the middle, hollow where the ellipse is.
    const auto crescent = QRVGraphicHelpers::createCrescent (0.0f, 0.0f, 10.0f, 20.0f, 0.0f);
    EXPECT_TRUE (crescent.contains (15.0f, 0.0f));
    EXPECT_FALSE (crescent.contains (5.0f, 0.0f));
    // The mirrored point on the left is outside as well, since an unturned crescent lies wholly to
    // the right of its centre.
    EXPECT_FALSE (crescent.contains (-5.0f, 0.0f));

    // Inner radius equal to the radius: a sliver with no area to fill.
    auto image = transparent (50, 50);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.fillPath (QRVGraphicHelpers::createCrescent (25.0f, 25.0f, 20.0f, 20.0f, 0.0f));
    }
    int covered = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            covered += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    // Only pixels covered by more than half count, so faint anti-aliasing along the sliver is
    // accepted.
    EXPECT_EQ (covered, 0);
}

TEST (GraphicHelpers, ScrollingListsGetAThinStyledScrollBar)
{
    juce::Viewport viewport;
    QRVGraphicHelpers::setPresetScrollBarStyle (viewport);

    EXPECT_EQ (viewport.getScrollBarThickness(), 4);
    // The colours are asked of the scroll bar itself, as it does when it paints, so the style has
    // to reach the bar and not just the viewport.
    EXPECT_EQ (viewport.getVerticalScrollBar().findColour (juce::ScrollBar::backgroundColourId), Colors::MONO_100);
    EXPECT_EQ (viewport.getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId), Colors::MONO_400);
}

//==============================================================================
TEST (GraphicHelpersNoteNames, SharpsAndFlatsAreSetInTheMusicSignFontAtTwoThirdsOfTheHeight)
{
    const auto font = Fonts::INTERTEXT_BASE();  // 12 points
    // Eight characters: the sharp is at index 1, the flat at 4 and the double sharp at 7. The
    // checks below rely on these positions, which hold because the text comes back unchanged.
    const auto text = "C" + QRVSpecialCharacters::SharpSymbol + " B" + QRVSpecialCharacters::FlatSymbol
                    + " D" + QRVSpecialCharacters::DoubleSharpSymbol;
    const auto result = QRVGraphicHelpers::escapeMusicalNotes (text, font, Colors::MONO_100);

    EXPECT_EQ (result.getText(), text);

    // Each character knows its font; neighbours in the same font may share one run.
    const auto fontAt = [&result] (int index) -> juce::Font
    {
        // Runs are searched by range instead of by number, so the test does not depend on how
        // neighbouring runs are merged. A character without a run is reported as a failure, and a
        // default font is returned so the test can go on.
        for (int i = 0; i < result.getNumAttributes(); ++i)
            if (result.getAttribute (i).range.contains (index))
                return result.getAttribute (i).font;
        ADD_FAILURE() << "no run covers character " << index;
        return {};
    };

    for (int i = 0; i < result.getNumAttributes(); ++i)
        EXPECT_EQ (result.getAttribute (i).colour, Colors::MONO_100);

    const int signs[] = { 1, 4 };
    for (const auto index : signs)
    {
        const auto signFont = fontAt (index);
        // Typefaces are compared by pointer, so the run has to use the very same typeface object
        // and not merely one of the same name.
        EXPECT_EQ (signFont.getTypefacePtr().get(), Fonts::MUSIC_SIGNS().get()) << index;
        // Two thirds of the given 12 points: 12 x 2 / 3 = 8.
        EXPECT_NEAR (signFont.getHeightInPoints(), 8.0f, 1.0e-3f) << index;
    }

    // Letters, blanks and the double sharp keep the given font.
    for (const int index : { 0, 2, 3, 5, 6, 7 })
    {
        EXPECT_EQ (fontAt (index).getTypefacePtr().get(), Fonts::INTER_SEMIBOLD().get()) << index;
        EXPECT_NEAR (fontAt (index).getHeightInPoints(), 12.0f, 1.0e-3f) << index;
    }

    // "C" then the sharp: two runs.
    const auto noteName = QRVGraphicHelpers::escapeMusicalNotes ("C" + QRVSpecialCharacters::SharpSymbol, font, Colors::MONO_100);
    // This check has to stop the test when it fails, because the lines after it read runs 0 and 1.
    ASSERT_EQ (noteName.getNumAttributes(), 2);
    EXPECT_EQ (noteName.getAttribute (0).range, juce::Range<int> (0, 1));
    EXPECT_EQ (noteName.getAttribute (1).range, juce::Range<int> (1, 2));
}

TEST (GraphicHelpersNoteNames, TheSignsAreDrawnAsGlyphs)
{
    // Each sign alone, in the music-sign run: ink where the glyph is.
    for (const auto* sign : { &QRVSpecialCharacters::SharpSymbol, &QRVSpecialCharacters::FlatSymbol })
    {
        auto image = transparent (40, 40);
        {
            juce::Graphics g (image);
            // A sign gets two thirds of the given height, so 36 makes it 24 high: large enough to
            // leave plenty of solid pixels and still fit into the 40 x 40 image.
            QRVGraphicHelpers::escapeMusicalNotes (*sign, Fonts::INTERTEXT_LG().withHeight (36.0f), juce::Colours::white)
                .draw (g, { 0.0f, 0.0f, 40.0f, 40.0f });
        }

        int ink = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ink += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;

        EXPECT_GT (ink, 20) << sign->toStdString();
    }
}

//==============================================================================
TEST (GraphicHelpersSheet, EveryDrawingFunction)
{
    constexpr int cell = 120;
    juce::Image sheet (juce::Image::RGB, cell * 4, cell * 2, true);
    juce::Graphics g (sheet);
    g.fillAll (Colors::MONO_800);

    // Each cell is 120 wide with a border of 10, leaving 100 x 100 to draw in: column 1, row 0
    // gives (130, 10, 100, 100).
    const auto cellAt = [] (int column, int row) { return juce::Rectangle<int> (column * cell, row * cell, cell, cell).reduced (10); };

    QRVGraphicHelpers::paintPopupPanelBackplate (g, cellAt (0, 0), 8.0f, false);
    QRVGraphicHelpers::paintPopupDarkFill (g, cellAt (1, 0), 8.0f);

    juce::ColourGradient metal (juce::Colour (0xFF6C788C), 0.0f, 0.0f, juce::Colour (0xFF0B0C0E), 100.0f, 0.0f, false);
    metal.addColour (0.5, Colors::MONO_100);
    QRVGraphicHelpers::fillAngleGradient (g, metal, cellAt (2, 0).withSizeKeepingCentre (40, 40), 0.0f);
    // The same gradient a quarter turn further, placed 45 lower so that 5 pixels separate the two
    // 40-pixel squares.
    QRVGraphicHelpers::fillAngleGradient (g, metal, cellAt (2, 0).withSizeKeepingCentre (40, 40).translated (0, 45), 0.3125f);

    {
        juce::Path knob;
        knob.addEllipse (cellAt (3, 0).toFloat().withSizeKeepingCentre (70.0f, 70.0f));
        g.setColour (Colors::MONO_600);
        g.fillPath (knob);
        // The order builds up the knob: the body first, then the inner shadow over it, then the
        // crescent on top. Filling the body later would cover the shadow.
        QRVGraphicHelpers::drawInnerShadow (g, knob, juce::Colours::black, 3, { 0, 1 });
        g.setColour (Colors::PURPS_100.withAlpha (0.8f));
        // The outer radius of 35 equals the knob's, so the crescent follows its rim, 35 - 28 = 7
        // thick in the middle. Turned by minus an eighth of a turn, it points to the upper right.
        g.fillPath (QRVGraphicHelpers::createCrescent ((float) cellAt (3, 0).getCentreX(), (float) cellAt (3, 0).getCentreY(), 28.0f, 35.0f,
                                                       -juce::MathConstants<float>::pi / 4.0f));
    }

    QRVGraphicHelpers::drawHorizontalDividerLine (g, (float) cellAt (0, 1).getCentreY(), (float) cellAt (0, 1).getX(),
                                                  (float) cellAt (0, 1).getRight(), Colors::MONO_400.withAlpha (0.0f), Colors::MONO_400, 1.0f);

    const auto notes = "C" + QRVSpecialCharacters::SharpSymbol + "4  B" + QRVSpecialCharacters::FlatSymbol + "2  F" + QRVSpecialCharacters::SharpSymbol;
    // The width of 2 x 120 - 20 = 220 lets the text run from x = 130 to 350, across the second and
    // third columns.
    QRVGraphicHelpers::escapeMusicalNotes (notes, Fonts::INTERTEXT_LG().withHeight (24.0f), Colors::MONO_000)
        .draw (g, cellAt (1, 1).withWidth (2 * cell - 20).toFloat());

    // Only the writing of the file is checked here; how the drawings look is left to whoever opens
    // the sheet.
    EXPECT_TRUE (QRVScreenshots::save (sheet, "graphic-helpers").existsAsFile());
}

} // namespace
} // namespace QRVGraphicHelpersDrawingTest
