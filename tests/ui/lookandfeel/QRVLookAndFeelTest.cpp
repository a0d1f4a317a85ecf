/*
 * Calls the drawing and sizing methods of one look and feel directly, mostly on small transparent
 * images, and reads pixels back to compare them with the palette. Alpha shows where something was
 * drawn, and the pixel helpers pick out the colour of the text or the columns it covers.
 * HouseLookAndFeel supplies the object under test; Tooltips builds on it with a parent in a test
 * window and a tip shown at chosen points. The menu test goes the whole way: it opens a menu,
 * waits for its window, moves the pointer, takes a picture and dismisses the menu before its
 * locals go.
 */
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVSpecialCharacters.h"
#include "support/QRVTestEnvironment.h"
#include "ui/lookandfeel/QRVLookAndFeel.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"

#include <gtest/gtest.h>

// The house look of JUCE's widgets: menu item sizes, the tooltip's place and box, the colours of
// scroll bars, lassos and menu items as rendered, and pictures of a real menu and a real tooltip.

namespace LookAndFeelTest
{
    namespace Colors = QRVInterfaceDefines::Colors;
    using namespace QRVViewTestSupport;

    /** The most opaque pixel of a region, for the colour of text drawn on transparency. */
    juce::Colour mostOpaquePixel (const juce::Image& image, juce::Rectangle<int> region)
    {
        // Starting from clear means that a region with nothing drawn in it gives transparentBlack.
        // The comparison is strict, so among equally opaque pixels the topmost, then leftmost,
        // wins.
        juce::Colour found = juce::Colours::transparentBlack;
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > found.getAlpha())
                    found = image.getPixelAt (x, y);
        return found;
    }

    /** The pixel of a region that differs most from a background colour. */
    juce::Colour mostDifferentPixel (const juce::Image& image, juce::Rectangle<int> region, juce::Colour background)
    {
        // The background has distance 0 from itself, so an empty region or one of plain background
        // gives the background back. Edge pixels of letters are blends with the background; the
        // furthest pixel is the nearest to the pure text colour.
        juce::Colour found = background;
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
                if (channelDistance (image.getPixelAt (x, y), background) > channelDistance (found, background))
                    found = image.getPixelAt (x, y);
        return found;
    }

    /** The columns in which a region holds pixels unlike the background, as [first, last]; an
        empty range when there are none. */
    juce::Range<int> inkColumns (const juce::Image& image, juce::Rectangle<int> region, juce::Colour background, int tolerance = 40)
    {
        // Columns are scanned from left to right. first keeps its -1 until some ink turns up,
        // while last moves on with each inked column.
        int first = -1, last = -1;
        for (int x = region.getX(); x < region.getRight(); ++x)
            for (int y = region.getY(); y < region.getBottom(); ++y)
                if (channelDistance (image.getPixelAt (x, y), background) > tolerance)
                {
                    if (first < 0)
                        first = x;
                    last = x;
                    // One inked pixel settles the column, so the rows below it need no look.
                    break;
                }
        // The end is the last inked column itself, not one past it: ink from column 28 to column
        // 60 gives getStart() 28 and getEnd() 60.
        return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last);
    }

    // GoogleTest builds a new fixture for each test, so no test sees a look and feel that another
    // has used.
    class HouseLookAndFeel : public ::testing::Test
    {
    protected:
        /** A menu item drawn into a transparent 200 x 25 image. */
        juce::Image renderItem (bool active, bool highlighted, bool ticked, const juce::Drawable* icon = nullptr,
                                const juce::Colour* textColour = nullptr, const juce::String& text = "Hill")
        {
            // The image starts cleared, so any alpha in it comes from the item.
            juce::Image image (juce::Image::ARGB, 200, 25, true);
            juce::Graphics g (image);
            // The flags in order are separator, active, highlighted, ticked and submenu; the first
            // and last stay false here. The empty string is the shortcut text.
            mLookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 25 }, false, active, highlighted, ticked, false, text, {}, icon, textColour);
            return image;
        }

        // As a base class member it outlives what a derived fixture such as Tooltips declares, so
        // components there can point to it until they are destroyed.
        QRVLookAndFeel mLookAndFeel;
    };

    TEST_F (HouseLookAndFeel, MenuItemSizesFollowTheMenuFontAndTheHeaderPrefix)
    {
        // measured is the text whose width is expected to count, without the marker for a header;
        // null stands for a separator, which has a fixed width.
        struct Case { const char* text; bool separator; int standardHeight; int height; const char* measured; };
        const Case cases[] {
            { "Load preset", false, 0, 25, "Load preset" },
            { "HEADER_Presets", false, 0, 21, "Presets" },
            // Only the exact prefix sizes a header.
            { "header_Presets", false, 0, 25, "header_Presets" },
            { "Load preset", false, 21, 24, "Load preset" },
            { "HEADER_Presets", false, 21, 20, "Presets" },
            { "", true, 21, 2, nullptr },
            { "", true, 0, 10, nullptr },
            { "", true, 35, 3, nullptr },
        };

        for (const auto& c : cases)
        {
            // Two cases share a text and differ only in the standard height, so the trace names
            // both.
            SCOPED_TRACE (juce::String (c.text) + " at " + juce::String (c.standardHeight));
            int width = 0, height = 0;
            mLookAndFeel.getIdealPopupMenuItemSize (c.text, c.separator, c.standardHeight, width, height);

            EXPECT_EQ (height, c.height);
            if (c.measured == nullptr)
            {
                // The width of a separator does not depend on the standard height or on its own
                // height, which is 2, 10 or 3 in the cases above.
                EXPECT_EQ (width, 50);
                continue;
            }

            // JUCE's menu font is 17 units high, reduced to fit a standard height.
            juce::Font font (17.0f);
            // For a standard height of 21 this gives 21 / 1.3, about 16.15, which is below 17 and
            // so is used. A standard height above 22.1 would leave the font at 17.
            if (c.standardHeight > 0)
                font.setHeight (juce::jmin (17.0f, (float) c.standardHeight / 1.3f));
            // The text gets one item height of room on each side. An ordinary item 25 high is its
            // text's width, rounded up, plus 50; a header 20 high adds only 40.
            EXPECT_EQ (width, (int) std::ceil (font.getStringWidthFloat (c.measured)) + 2 * c.height);
        }
    }

    TEST_F (HouseLookAndFeel, TheFontNamedInterInThreeStylesIsTheEmbeddedFace)
    {
        // embedded tells whether the font must resolve to the one built-in face. Name and style
        // both have to match exactly, case included, and the three styles that match share that
        // single face.
        struct Case { const char* name; const char* style; bool embedded; };
        const Case cases[] {
            { "Inter", "SemiBold", true }, { "Inter", "Medium", true }, { "Inter", "Regular", true },
            { "Inter", "Bold", false }, { "inter", "SemiBold", false }, { "Inter", "semibold", false }, { "DejaVu Sans", "Book", false },
        };

        for (const auto& c : cases)
        {
            const juce::Font font (c.name, c.style, 12.0f);
            EXPECT_EQ (mLookAndFeel.getTypefaceForFont (font) == QRVInterfaceDefines::Fonts::INTER_SEMIBOLD(), c.embedded)
                << c.name << " " << c.style;
        }
    }

    TEST_F (HouseLookAndFeel, TheTickIsADotAsHighAsAsked)
    {
        for (const float height : { 1.0f, 9.0f, 20.0f })
        {
            // The shape has to start at the origin and be as wide as it is high: a height of 9
            // gives the box (0, 0, 9, 9). The small tolerance is for float rounding in the path.
            const auto bounds = mLookAndFeel.getTickShape (height).getBounds();
            EXPECT_NEAR (bounds.getX(), 0.0f, 1.0e-4f);
            EXPECT_NEAR (bounds.getY(), 0.0f, 1.0e-4f);
            EXPECT_NEAR (bounds.getWidth(), height, 1.0e-4f);
            EXPECT_NEAR (bounds.getHeight(), height, 1.0e-4f);
        }
    }

    TEST_F (HouseLookAndFeel, ScrollBarThumbBrightensUnderTheMouseOnAPaleTrack)
    {
        juce::ScrollBar bar (true);
        bar.setLookAndFeel (&mLookAndFeel);
        EXPECT_EQ (mLookAndFeel.getDefaultScrollbarWidth(), 6);

        for (const bool over : { false, true })
        {
            juce::Image image (juce::Image::ARGB, 6, 100, true);
            juce::Graphics g (image);
            // The thumb starts at 40 and is 30 long, so it covers rows 40 to 69. Row 55 is its
            // middle and row 15 is bare track above it.
            mLookAndFeel.drawScrollbar (g, bar, 0, 0, 6, 100, true, 40, 30, over, false);

            EXPECT_EQ (image.getPixelAt (3, 55), over ? juce::Colour (0xFFA394FFu) : Colors::PURPS_200) << "thumb";
            EXPECT_EQ (image.getPixelAt (3, 15), Colors::MONO_000) << "track";
            // The corner pixel lies mostly outside the rounded track, so little alpha is left
            // there; square ends would fill it.
            EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 40) << "rounded end";
        }
        // JUCE expects a look and feel to outlive its use by components, so the bar lets go of it
        // while the fixture still holds it.
        bar.setLookAndFeel (nullptr);
    }

    TEST_F (HouseLookAndFeel, TheLassoIsAFaintRedBoxWithASolidRedRim)
    {
        // drawLasso takes any component, so a plain one of the wanted size will do and no real
        // selection is needed.
        juce::Component lasso;
        lasso.setSize (40, 20);
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (image);
        mLookAndFeel.drawLasso (g, lasso);

        const auto inside = image.getPixelAt (20, 10);
        // 0x26 is 38 of 255, about 15 % opaque; the step of 1 allows for rounding.
        EXPECT_NEAR (inside.getAlpha(), 0x26, 1);
        // The alpha is put back to full so that only the hue is compared. JUCE keeps ARGB pixels
        // multiplied by their alpha, so at alpha 38 one step of a stored channel is worth about
        // 255 / 38, or 6.7, after unpacking; hence the wide tolerance of 8.
        EXPECT_LE (channelDistance (inside.withAlpha ((juce::uint8) 0xFF), Colors::RED_100), 8);
        EXPECT_EQ (image.getPixelAt (0, 10), Colors::RED_100) << "the rim";
    }

    TEST_F (HouseLookAndFeel, MenuItemColoursFollowActiveHighlightedAndTicked)
    {
        // Geometry of a 200 x 25 item: the text box starts at 15 (5 % and 5 more inset), the icon
        // strip is 18 wide, the dot of a tick 6 across around (24, 12.5); the pill covers (10, 1, 180, 23).
        const juce::Rectangle<int> textRegion { 33, 2, 100, 21 };
        // The text region begins at 33, which is 15 plus the strip of 18, so a dot reaching from
        // 21 to 27 cannot be taken for text. pillOnly is on row 2, just inside the pill's top edge
        // at row 1, to the right of where the short word ends.
        const juce::Point<int> dotCentre { 24, 12 }, pillOnly { 100, 2 };

        {
            SCOPED_TRACE ("active, plain");
            const auto image = renderItem (true, false, false);
            EXPECT_LE (channelDistance (mostOpaquePixel (image, textRegion), Colors::MONO_100), 12);
            // The image stays clear here because only a highlighted, active item gets a pill.
            EXPECT_EQ (image.getPixelAt (pillOnly.x, pillOnly.y).getAlpha(), 0);
        }
        {
            SCOPED_TRACE ("ticked, not highlighted: dot and text in MONO_000");
            const auto image = renderItem (true, false, true);
            EXPECT_EQ (image.getPixelAt (dotCentre.x, dotCentre.y), Colors::MONO_000);
            EXPECT_LE (channelDistance (mostOpaquePixel (image, textRegion), Colors::MONO_000), 12);
        }
        {
            SCOPED_TRACE ("ticked, highlighted and active: MONO_400 on a MONO_000 pill");
            const auto image = renderItem (true, true, true);
            EXPECT_EQ (image.getPixelAt (pillOnly.x, pillOnly.y), Colors::MONO_000);
            EXPECT_EQ (image.getPixelAt (dotCentre.x, dotCentre.y), Colors::MONO_400);
            // The text region lies wholly inside the pill, so every pixel is opaque and alpha
            // cannot single out the letters. The pixel furthest from MONO_000 is taken instead.
            EXPECT_LE (channelDistance (mostDifferentPixel (image, textRegion, Colors::MONO_000), Colors::MONO_400), 24);
        }
        {
            SCOPED_TRACE ("inactive and highlighted: MONO_300 and no pill");
            const auto image = renderItem (false, true, false);
            EXPECT_EQ (image.getPixelAt (pillOnly.x, pillOnly.y).getAlpha(), 0);
            EXPECT_LE (channelDistance (mostOpaquePixel (image, textRegion), Colors::MONO_300), 12);
        }
        {
            SCOPED_TRACE ("a colour given to the item changes nothing");
            const auto red = juce::Colours::red;
            // The last argument is the item's own text colour, which JUCE lets a caller set; the
            // result has to match the plain active item all the same.
            const auto image = renderItem (true, false, false, nullptr, &red);
            EXPECT_LE (channelDistance (mostOpaquePixel (image, textRegion), Colors::MONO_100), 12);
        }
        {
            SCOPED_TRACE ("an icon wins over the tick");
            juce::DrawableRectangle icon;
            // The icon is 2 x 2 and sits in the middle of the strip, around x = 24, so it fills
            // columns 23 and 24. A dot 6 across would also reach column 22, which makes that
            // column tell the two apart.
            icon.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 2.0f, 2.0f)));
            icon.setFill (juce::Colours::lime);
            const auto image = renderItem (true, false, true, &icon);
            EXPECT_EQ (image.getPixelAt (23, 12), juce::Colours::lime);
            EXPECT_EQ (image.getPixelAt (22, 12).getAlpha(), 0) << "where the dot would be";
        }
    }

    TEST_F (HouseLookAndFeel, ASeparatorFadesOutTowardsBothEnds)
    {
        juce::Image image (juce::Image::ARGB, 200, 10, true);
        juce::Graphics g (image);
        // The first flag makes this a separator, and the second marks it active. Text, shortcut,
        // icon and colour are left empty.
        mLookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);

        // The line lies on y = 5, half in each of rows 4 and 5; its colour runs from clear at the ends
        // to MONO_400 between 40 % and 60 % of its length (x 10 to 190).
        const auto coverage = [&image] (int x) { return image.getPixelAt (x, 4).getAlpha() + image.getPixelAt (x, 5).getAlpha(); };
        // The middle stretch from 40 % to 60 % of the 180 units runs from x = 82 to x = 118, so 85
        // and 100 are at full strength. Column 11 is only about 1.5 units from the left end, some
        // 2 % of the way up, and 188 mirrors it on the right.
        EXPECT_LE (coverage (11), 20);
        EXPECT_LE (coverage (188), 20);
        EXPECT_GE (coverage (100), 250);
        EXPECT_GE (coverage (85), 250);
        EXPECT_LE (channelDistance (image.getPixelAt (100, 5).withAlpha ((juce::uint8) 0xFF), Colors::MONO_400), 4);
        // Row 1 is well above the line, so nothing but the line itself may be drawn.
        EXPECT_EQ (image.getPixelAt (100, 1).getAlpha(), 0);
    }

    TEST_F (HouseLookAndFeel, ASectionHeaderShowsTheWordAfterTheMarker28PixelsIn)
    {
        const auto render = [this] (const juce::String& title)
        {
            // 31 is the height a header 21 high ends up with in an open menu, as the test with
            // every item kind shows.
            juce::Image image (juce::Image::ARGB, 200, 31, true);
            juce::Graphics g (image);
            mLookAndFeel.drawPopupMenuSectionHeader (g, { 0, 0, 200, 31 }, title);
            return image;
        };

        const auto clear = juce::Colours::transparentBlack;
        const auto shown = inkColumns (render ("HEADER_Presets"), { 0, 0, 200, 31 }, clear);
        // Asserted first, because the start of an empty range would say nothing about the margin.
        ASSERT_FALSE (shown.isEmpty());
        EXPECT_GE (shown.getStart(), 28);
        // The two columns of slack leave room for the first letter's own left margin and its soft
        // edge.
        EXPECT_LE (shown.getStart(), 30);

        EXPECT_TRUE (inkColumns (render ("Presets"), { 0, 0, 200, 31 }, clear).isEmpty()) << "no marker: nothing";
        // Drawing accepts the marker in any case, while sizing does not: getIdealPopupMenuItemSize
        // gives "header_Presets" the height and width of an ordinary item.
        EXPECT_EQ (inkColumns (render ("header_Presets"), { 0, 0, 200, 31 }, clear), shown) << "the marker in any case";
        // The darkest risk of edge blending is avoided by taking the most opaque pixel, which has
        // to be the exact colour.
        EXPECT_EQ (mostOpaquePixel (render ("HEADER_Presets"), { 0, 0, 200, 31 }), Colors::MONO_000);
    }

    TEST_F (HouseLookAndFeel, AComboBoxListIsWiderThanTheBoxWithItems21High)
    {
        juce::ComboBox box;
        box.setSize (100, 20);
        box.addItem ("One", 1);
        box.addItem ("Two", 2);
        box.setSelectedId (2);
        juce::Label label;

        const auto options = mLookAndFeel.getOptionsForComboBoxPopupMenu (box, label);
        EXPECT_EQ (options.getTargetComponent(), &box);
        // The list is to scroll to the selected entry, id 2, but no entry is marked as initially
        // selected, so that id stays 0 further down.
        EXPECT_EQ (options.getItemThatMustBeVisible(), 2);
        EXPECT_EQ (options.getMinimumWidth(), 120);
        EXPECT_EQ (options.getMaximumNumColumns(), 1);
        // JUCE hands this standard height on to getIdealPopupMenuItemSize, where 21 gives items 24
        // high, headers 20 and separators 2.
        EXPECT_EQ (options.getStandardItemHeight(), 21);
        EXPECT_EQ (options.getInitiallySelectedItemId(), 0);
        EXPECT_EQ (mLookAndFeel.getComboBoxFont (box).getHeightInPoints(), QRVInterfaceDefines::Fonts::INTERTEXT_SM().getHeightInPoints());
    }

    //==============================================================================
    /** An editor-sized parent with the tooltip window as its child, as the editor holds it. */
    class Tooltips : public HouseLookAndFeel
    {
    protected:
        // The tooltip is added without being made visible; displayTip shows it. Being a child, it
        // is placed in the parent's coordinates and takes its look from the parent.
        Tooltips()
        {
            mParent.setSize (746, 431);
            mWindow = std::make_unique<QRVTestWindow> (mParent);
            mParent.setLookAndFeel (&mLookAndFeel);
            mParent.addChildComponent (mTooltip);
        }

        ~Tooltips() override
        {
            // The window refers to the parent, so it goes first, and the parent then drops the
            // look and feel before its own destruction.
            mWindow.reset();
            mParent.setLookAndFeel (nullptr);
        }

        /** Shows the tip as if the pointer rested at a point of the parent. */
        void show (const juce::String& text, juce::Point<int> inParent)
        {
            // displayTip expects a point on the screen and turns it back into the parent's
            // coordinates, so the result does not depend on where the test window stands.
            mTooltip.displayTip (mParent.localPointToGlobal (inParent), text);
            qrvRunMessageLoopFor (20);
        }

        juce::Component mParent;
        // The delay of 100000 ms keeps hovering from bringing up a tip during a test, so only
        // show() does. It is declared after mParent and is therefore destroyed before it.
        juce::TooltipWindow mTooltip { nullptr, 100000 };
        std::unique_ptr<QRVTestWindow> mWindow;
    };

    // It has to fit on one line, since the placement test checks for that and works out the height
    // from it.
    const juce::String shortTip { "Morph moves every filter along its path." };

    TEST_F (Tooltips, TheTipSitsBesideThePointerTowardsTheMiddle)
    {
        const auto layout = mLookAndFeel.layoutTooltipText (shortTip);
        // The box adds 12 on the left and 11 on the right to the text's width, and 15 in all to
        // its height. The casts cut off fractions, as the expected bounds are whole numbers.
        const int w = (int) (layout.getWidth() + 23.0f), h = (int) (layout.getHeight() + 15.0f);
        EXPECT_EQ (layout.getNumLines(), 1);

        struct Case { juce::Point<int> pointer; juce::Rectangle<int> expected; };
        // The middle of the parent is at x = 373, y = 215.5. Left of it the tip starts 24 to the
        // right of the pointer, as 100 gives 124; right of it the tip ends 12 before the pointer.
        // Above the middle it starts 6 below, and under the middle it ends 6 above. 372 is just
        // left of the middle and so still gives 396.
        const Case cases[] {
            { { 100, 100 }, { 124, 106, w, h } },
            { { 700, 400 }, { 700 - (w + 12), 400 - (h + 6), w, h } },
            { { 700, 100 }, { 700 - (w + 12), 106, w, h } },
            { { 100, 400 }, { 124, 400 - (h + 6), w, h } },
            // Kept inside the parent.
            { { 740, 5 }, { 740 - (w + 12), 11, w, h } },
            { { 372, 430 }, { 396, 430 - (h + 6), w, h } },
        };

        for (const auto& c : cases)
        {
            show (shortTip, c.pointer);
            EXPECT_EQ (mTooltip.getBounds(), c.expected) << c.pointer.toString();
        }

        // A parent narrower than the tip keeps it inside, shrunk.
        EXPECT_EQ (mLookAndFeel.getTooltipBounds (shortTip, { 10, 10 }, { 0, 0, 100, 300 }), juce::Rectangle<int> (0, 16, 100, h));
    }

    TEST_F (Tooltips, ALongTipWrapsAt350WithThreeUnitsBetweenLines)
    {
        const auto longTip = juce::String::repeatedString ("Shift moves every filter point along the frequency axis. ", 6).trim();
        const auto layout = mLookAndFeel.layoutTooltipText (longTip);

        // Asserted, because the loop below would compare nothing if the text had come out as one
        // line.
        ASSERT_GE (layout.getNumLines(), 3);
        EXPECT_LE (layout.getWidth(), 350.0f);
        // The lower limit shows that the lines are filled close to the 350 allowed, not broken
        // much earlier.
        EXPECT_GT (layout.getWidth(), 300.0f);
        for (int i = 1; i < layout.getNumLines(); ++i)
        {
            // The bounds of a line run from its ascent to its descent, so the distance from one
            // line's end to the next one's start is the added spacing alone.
            const auto gap = layout.getLine (i).getLineBoundsY().getStart() - layout.getLine (i - 1).getLineBoundsY().getEnd();
            EXPECT_NEAR (gap, 3.0f, 0.01f) << "between lines " << i - 1 << " and " << i;
            EXPECT_NEAR (layout.getLine (i).getLineBoundsX().getStart(), 0.0f, 1.0f) << "left-aligned";
        }
    }

    TEST_F (Tooltips, TheBoxIsShadedTopToBottomAndTheTextStarts12In)
    {
        show (shortTip, { 100, 100 });
        // The snapshot paints the component into an image of its own, so whatever else is on the
        // screen does not show up in it.
        const auto shot = mTooltip.createComponentSnapshot (mTooltip.getLocalBounds());
        QRVScreenshots::save (shot, "tooltip");
        const int w = shot.getWidth(), h = shot.getHeight();

        // The rim, the box's top and bottom (a gradient MONO_600 to MONO_700), and the text margins.
        EXPECT_LE (channelDistance (shot.getPixelAt (w / 2, 0), Colors::MONO_400), 3);
        // The rim is shaded too: MONO_400 at the top, running towards MONO_600, so half way down
        // the right edge it is an even mix of both.
        EXPECT_LE (channelDistance (shot.getPixelAt (w - 1, h / 2), Colors::MONO_400.interpolatedWith (Colors::MONO_600, 0.5f)), 6);
        EXPECT_LE (channelDistance (shot.getPixelAt (3, 2), Colors::MONO_600), 3);
        EXPECT_LE (channelDistance (shot.getPixelAt (3, h - 3), Colors::MONO_700), 3);

        // The shade changes from row to row, and the middle row's stands for all of them. The
        // tolerance of 40 in inkColumns has to cover the rest of the gradient, or every column
        // would count as ink.
        const auto rowBackground = shot.getPixelAt (5, h / 2);
        // The region leaves out one pixel on each side, because the rim would otherwise count as
        // ink in the first and last columns.
        const auto text = inkColumns (shot, { 1, 1, w - 2, h - 2 }, rowBackground);
        ASSERT_FALSE (text.isEmpty());
        EXPECT_GE (text.getStart(), 12);
        EXPECT_LE (text.getStart(), 14);
        EXPECT_LE (text.getEnd(), w - 11);
        EXPECT_LE (channelDistance (mostDifferentPixel (shot, { 12, 7, w - 23, h - 15 }, rowBackground), Colors::MONO_100), 24);
    }

    //==============================================================================
    /** The top-level components on the desktop that are not the given one: an open menu's window. */
    juce::Component* findMenuWindow (const juce::Component& except)
    {
        // Returns the first showing component found from the end of the list, so no other window
        // may be open beside the given one. Null means that the menu is not up yet, which the
        // waiting loop relies on.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* c = desktop.getComponent (i); c != &except && c->isShowing())
                return c;
        return nullptr;
    }

    TEST_F (HouseLookAndFeel, AMenuWithEveryItemKind)
    {
        juce::Component owner;
        owner.setSize (300, 60);
        QRVTestWindow window (owner);
        // A menu stays open only while a component of ours has the keyboard focus.
        owner.setWantsKeyboardFocus (true);
        // JUCE gives the focus only to a component that is showing, so this has to come after the
        // test window is made.
        owner.grabKeyboardFocus();

        juce::PopupMenu sub;
        sub.addItem (20, "Inside");

        juce::PopupMenu menu;
        menu.setLookAndFeel (&mLookAndFeel);
        menu.addSectionHeader ("HEADER_Presets");
        menu.addItem (1, "Load preset");
        menu.addItem (2, "Ticked item", true, true);
        menu.addItem (3, "Disabled item", false, false);
        {
            juce::PopupMenu::Item withShortcut ("Save preset");
            // An id of 0 is what a dismissed menu reports, so each item that can be chosen needs
            // another number.
            withShortcut.itemID = 4;
            withShortcut.shortcutKeyDescription = "Ctrl+S";
            menu.addItem (std::move (withShortcut));
        }
        {
            auto icon = std::make_unique<juce::DrawableRectangle>();
            icon->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f)));
            icon->setFill (Colors::ORANGE_100);
            juce::PopupMenu::Item withIcon ("Item with icon");
            withIcon.itemID = 5;
            withIcon.image = std::move (icon);
            menu.addItem (std::move (withIcon));
        }
        menu.addItem (6, "C" + QRVSpecialCharacters::SharpSymbol + " minor");
        menu.addSeparator();
        menu.addSubMenu ("More", sub);

        // -1 means that no answer has come yet; a dismissal reports 0, so the two can be told
        // apart at the end.
        int chosen = -1;
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&owner), [&chosen] (int result) { chosen = result; });

        juce::Component* menuWindow = nullptr;
        // The condition stores the window as it looks for it, and gives up after 2000 ms. Without
        // a window the rest would use a null pointer, hence the assert.
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return (menuWindow = findMenuWindow (owner)) != nullptr; }, 2000));
        qrvRunMessageLoopFor (100);

        // The items as JUCE laid them out from our sizes: a header gets half its height again.
        juce::Array<int> heights;
        for (auto* item : menuWindow->getChildren())
            if (item->isVisible())
                heights.add (item->getHeight());
        // No standard height is set, so the sizes are those for 0: 21 for the header, 25 for items
        // and the submenu, 10 for the separator. Half of 21 in whole numbers is 10, which makes
        // the header 31.
        EXPECT_EQ (heights, juce::Array<int> ({ 21 + 10, 25, 25, 25, 25, 25, 25, 10, 25 }));

        // The pointer over "Load preset" highlights it.
        const auto load = menuWindow->getChildren()[1];
        juce::Desktop::setMousePosition (load->localPointToGlobal (load->getLocalBounds().getCentre()));
        qrvRunMessageLoopFor (300);

        const auto shot = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds());
        QRVScreenshots::save (shot, "popup-menu");
        const auto loadTop = load->getY();
        // Row 2 of the item is inside the pill but above the letters, as with pillOnly in the
        // colour test.
        EXPECT_EQ (shot.getPixelAt (load->getX() + load->getWidth() / 2, loadTop + 2), Colors::MONO_000) << "the highlight pill";

        juce::PopupMenu::dismissAllActiveMenus();
        // The callback writes to the local chosen and comes through the message loop, so the test
        // waits for it before returning.
        qrvRunMessageLoopUntil ([&chosen] { return chosen == 0; }, 2000);
        EXPECT_EQ (chosen, 0);
    }
}
