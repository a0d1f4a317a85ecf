/*
 * Drives the renderer from the outside: a test sets a preset or adds a layer, has the shadow drawn
 * into an image and reads the pixels back. Position and blur are compared with known numbers or
 * the reference blur, caching is observed through a marker pixel written into the cache, and
 * scaled drawing is compared with the cache image stretched over the same area. Tests that mark or
 * read the cache have to render first, because a new renderer has no valid cache.
 */
#include "ui/widgets/drawing/QRVNewShadows.h"

#include "QRVStackBlurReference.h"

#include <gtest/gtest.h>

// The shadow renderer: its 32 presets, where a layer lands and how it is blurred (against the
// plain blur of QRVStackBlurReference), and when it renders its cache anew.

namespace QRVNewShadowsTest
{
namespace
{

// One layer of one preset. A preset with two layers takes two rows, and their order in the table
// is the drawing order the renderer must keep.
struct PresetRow
{
    int mode;
    // Alpha is the top byte: 0x40606170 is the colour 606170 at alpha 0x40, which is 64 of 255.
    juce::uint32 argb;
    // Whole pixels; a positive offset moves the layer right or down.
    int offsetX, offsetY, radius;
    bool inner;
};

// The presets as the house style defines them; every spread is 0.
const PresetRow presetTable[] = {
    { 0, 0x40606170, 3, 3, 6, false },    { 0, 0xFFFFFFFF, -3, -3, 4, false },  { 1, 0x40606170, 2, 2, 4, false },
    { 1, 0xFFFFFFFF, -2, -2, 4, false },  { 2, 0x52606170, 0, 1, 4, true },     { 3, 0x29606170, 0, 1, 2, false },
    { 3, 0x1428293D, 0, 0, 1, false },    { 4, 0x29606170, 0, 2, 4, false },    { 4, 0x0A28293D, 0, 0, 1, false },
    { 5, 0x29606170, 0, 4, 8, false },    { 5, 0x0A28293D, 0, 0, 2, false },    { 6, 0x29606170, 0, 8, 16, false },
    { 6, 0x0A28293D, 0, 2, 4, false },    { 7, 0x29606170, 0, 16, 24, false },  { 7, 0x0A28293D, 0, 2, 8, false },
    { 8, 0x29606170, 0, 20, 32, false },  { 8, 0x0A28293D, 0, 2, 8, false },    { 9, 0xBF434B55, -2, -2, 10, false },
    { 9, 0x45060809, 3, 3, 10, false },   { 10, 0xCC434B55, -4, -4, 11, false }, { 10, 0x40060809, 4, 5, 11, false },
    { 11, 0x75060809, 5, 8, 20, false },  { 11, 0x0AFFFFFF, -8, -6, 24, false }, { 12, 0xFF535B69, -2, -2, 10, false },
    { 12, 0x4C060809, 3, 3, 10, false },  { 13, 0xCC535B69, -5, -5, 11, false }, { 13, 0x42060809, 5, 6, 11, false },
    { 14, 0xFF535B69, -8, -6, 24, false }, { 14, 0x7A060809, 5, 8, 20, false }, { 15, 0x876C788C, -2, -2, 4, false },
    { 15, 0x59272C33, 2, 2, 4, false },   { 16, 0x52000000, 0, 1, 4, true },    { 17, 0x52000000, 0, 1, 1, true },
    { 18, 0x52000000, 0, 1, 2, false },   { 18, 0x1428293D, 0, 0, 1, false },   { 19, 0x52000000, 0, 2, 4, false },
    { 19, 0x0A000000, 0, 0, 1, false },   { 20, 0x52000000, 0, 4, 8, false },   { 20, 0x0A000000, 0, 0, 2, false },
    { 21, 0x52000000, 0, 8, 16, false },  { 21, 0x0A000000, 0, 2, 4, false },   { 22, 0x52000000, 0, 16, 24, false },
    { 22, 0x0A000000, 0, 2, 8, false },   { 23, 0x52000000, 0, 20, 32, false }, { 23, 0x0A000000, 0, 2, 8, false },
    { 24, 0x29000000, 0, 2, 4, false },   { 24, 0x29000000, 0, -2, 4, false },  { 25, 0x33000000, 1, 0, 4, false },
    { 26, 0x52000000, 0, -2, 2, true },   { 26, 0x52000000, 0, 2, 2, true },    { 27, 0xBF535B69, -1, -1, 4, false },
    { 27, 0x540A0B0D, 2, 2, 4, false },   { 28, 0xBF535B69, -1, -1, 4, false }, { 28, 0x540A0B0D, 1, 1, 5, false },
    { 29, 0x66535B69, -2, -2, 3, false }, { 29, 0x5C090A0C, 3, 3, 4, false },   { 30, 0x66535B69, -1, -1, 4, false },
    { 30, 0x5C090A0C, 2, 2, 5, false },   { 31, 0xA1000000, 0, 1, 2, false },
};

juce::Path rectangle (float x, float y, float w, float h)
{
    juce::Path path;
    path.addRectangle (x, y, w, h);
    return path;
}

/** What the renderer draws into a fresh transparent image of the given size. */
juce::Image render (QRVNewShadows& shadows, juce::Rectangle<int> area, const juce::Path& path, int width, int height)
{
    // Cleared to transparent, so what is read back is the shadow alone with no background mixed
    // in.
    juce::Image out (juce::Image::ARGB, width, height, true);
    juce::Graphics g (out);
    shadows.renderForPath (g, area, path);
    return out;
}

// For a layer in opaque black this is the blurred mask level itself, which lets tests compare it
// with the reference blur.
int alphaAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha(); }

/** Writes a colour no rendering produces into the cache's first pixel: it survives only while
    the cache is not rendered again. */
void markCache (const QRVNewShadows& shadows)
{
    // Copying a juce::Image copies a handle to the same pixels, so writing through this copy
    // changes the renderer's own cache.
    auto shared = shadows.getCachedImage();
    // The colour is opaque, so it reads back exactly; a translucent one could be rounded by
    // premultiplied storage.
    shared.setPixelAt (0, 0, juce::Colour (0xFF123456));
}

// False means that the cache was rendered again since markCache, or that there is no image to
// read.
bool cacheStillMarked (const QRVNewShadows& shadows)
{
    return shadows.getCachedImage().getPixelAt (0, 0) == juce::Colour (0xFF123456);
}

//==============================================================================
TEST (QRVNewShadows, EveryPresetHoldsItsLayersInDrawingOrder)
{
    for (int mode = 0; mode < 32; ++mode)
    {
        juce::Array<QRVStackShadow> expected;

        // Walking the table from the top keeps a preset's rows in order, so the comparison by
        // index below also checks the order of the layers.
        for (const auto& row : presetTable)
            if (row.mode == mode)
                expected.add ({ juce::Colour (row.argb), row.offsetX, row.offsetY, row.radius, 0, row.inner });

        QRVNewShadows shadows;
        shadows.setShadowMode ((QRVNewShadowsMode) mode);

        EXPECT_EQ (shadows.getShadowMode(), mode);
        // Stops here on a different count, since the loop below indexes both lists with the same
        // i.
        ASSERT_EQ (shadows.getLayers().size(), expected.size()) << "mode " << mode;

        for (int i = 0; i < expected.size(); ++i)
        {
            const auto& layer = shadows.getLayers()[i];
            EXPECT_TRUE (layer == expected[i]) << "mode " << mode << ", layer " << i + 1 << ": "
                                               << layer.mColour.toString() << " " << layer.mOffsetX << " "
                                               << layer.mOffsetY << " " << layer.mRadius << " " << layer.mInner;
        }
    }
}

TEST (QRVNewShadows, ANewRendererHasNoPresetAndModesOutsideTheRangeHaveNoLayers)
{
    QRVNewShadows shadows;
    EXPECT_EQ (shadows.getShadowMode(), QRVNewShadowsMode_None);
    EXPECT_TRUE (shadows.getLayers().isEmpty());
    EXPECT_FALSE (shadows.isCacheValid());

    // The presets run from 0 to 31, so 32 is the first value past the end and -1 the last one
    // before the start.
    for (const int mode : { 32, -1, 100 })
    {
        // Preset 10 puts two layers in first. An empty list afterwards then shows that the invalid
        // mode removed them, not that they were missing from the start.
        shadows.setShadowMode (QRVNewShadowsMode_10);
        shadows.setShadowMode ((QRVNewShadowsMode) mode);
        EXPECT_TRUE (shadows.getLayers().isEmpty()) << mode;

        // No layers: a transparent cache.
        const auto out = render (shadows, { 0, 0, 60, 40 }, rectangle (10, 10, 40, 20), 60, 40);
        EXPECT_TRUE (shadows.isCacheValid());
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ (out.getPixelAt (x, y).getARGB(), 0u) << mode << " at " << x << ", " << y;
    }
}

//==============================================================================
TEST (QRVNewShadows, AnOuterLayerIsTheBlurredShapeMovedByItsOffsetWithAMarginOfRadiusPlusOne)
{
    // A 20 x 12 rectangle at (10, 10), moved by (3, 2), blurred with radius 4: the mask covers
    // the shape plus 5 pixels on each side, from (8, 7), and is the plain blur of the rectangle.
    QRVNewShadows shadows;
    // Opaque black, so the alpha drawn is the mask level without further scaling by the colour.
    shadows.addLayer ({ juce::Colours::black, 3, 2, 4, 0, false });
    // This offset takes the path from (6, 4) to (10, 10); the layer's own offset of (3, 2) then
    // takes it to (13, 12).
    shadows.setPathOffset (4, 6);

    const auto out = render (shadows, { 0, 0, 60, 50 }, rectangle (6, 4, 20, 12), 60, 50);

    // The margin is radius 4 + 1 = 5 on each side: 13 - 5 = 8 and 12 - 5 = 7 for the corner, 20 +
    // 10 = 30 and 12 + 10 = 22 for the size.
    const juce::Rectangle<int> maskArea { 8, 7, 30, 22 };
    QRVStackBlurReference::Pixels mask ((size_t) (maskArea.getWidth() * maskArea.getHeight()), 0);
    // In the mask's own coordinates the shape starts after the margin, so it fills columns 5 to 24
    // and rows 5 to 16.
    for (int y = 5; y < 17; ++y)
        for (int x = 5; x < 25; ++x)
            mask[(size_t) (y * maskArea.getWidth() + x)] = 255;

    const auto blurred = QRVStackBlurReference::referenceBlur (mask, maskArea.getWidth(), maskArea.getHeight(), 4);

    for (int y = 0; y < 50; ++y)
    {
        for (int x = 0; x < 60; ++x)
        {
            // Image coordinates are turned into mask coordinates by taking off the corner: pixel
            // (13, 12) reads mask column 5, row 5. Outside the mask area nothing may be drawn at
            // all.
            const auto expected = maskArea.contains (x, y)
                                      ? (int) blurred[(size_t) ((y - maskArea.getY()) * maskArea.getWidth() + x - maskArea.getX())]
                                      : 0;
            // JUCE's fill through an alpha mask scales by (alpha * level) >> 8: one step lower at most.
            ASSERT_NEAR (alphaAt (out, x, y), expected, 1) << "pixel " << x << ", " << y;
        }
    }

    // The caller's path is kept as given, without the offset.
    EXPECT_EQ (shadows.getLastPath().getBounds(), juce::Rectangle<float> (6, 4, 20, 12));
}

// The blur has a smallest radius of 2, but the margin still comes from the radius given: 1 + 1 =
// 2. That loses nothing, because with weights 1 2 3 2 1 the blur reaches just two pixels beyond
// the edge.
TEST (QRVNewShadows, RadiusOneBlursAsTwoWithinAMarginOfTwo)
{
    QRVNewShadows one, two;
    one.addLayer ({ juce::Colours::black, 0, 0, 1, 0, false });
    two.addLayer ({ juce::Colours::black, 0, 0, 2, 0, false });
    const auto path = rectangle (10, 10, 20, 10);

    const auto withOne = render (one, { 0, 0, 40, 30 }, path, 40, 30);
    const auto withTwo = render (two, { 0, 0, 40, 30 }, path, 40, 30);

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (alphaAt (withOne, x, y), alphaAt (withTwo, x, y)) << x << ", " << y;

    // The left edge is at column 10 and row 15 is well inside the height. At column 8 the weight
    // window touches the shape with its last weight only, 1 of 9, which gives a level of about 255
    // / 9 = 28.
    EXPECT_GT (alphaAt (withOne, 8, 15), 0);  // two pixels out
    EXPECT_EQ (alphaAt (withOne, 7, 15), 0);  // three pixels out
}

TEST (QRVNewShadows, InnerPresetsDarkenOnlyInsideThePath)
{
    // The same rectangle as the path below, kept in whole pixels so that contains can decide what
    // counts as inside.
    const juce::Rectangle<int> shape { 20, 20, 40, 30 };

    // The four presets in the table that consist of inner layers; 26 has two of them, offset up
    // and down.
    for (const auto mode : { QRVNewShadowsMode_2, QRVNewShadowsMode_16, QRVNewShadowsMode_17, QRVNewShadowsMode_26 })
    {
        QRVNewShadows shadows;
        shadows.setShadowMode (mode);
        const auto out = render (shadows, { 0, 0, 80, 70 }, rectangle (20, 20, 40, 30), 80, 70);

        int inside = 0;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 80; ++x)
                if (alphaAt (out, x, y) > 0)
                {
                    ASSERT_TRUE (shape.contains (x, y)) << "mode " << mode << " at " << x << ", " << y;
                    ++inside;
                }

        // More than one full row of the 40-pixel-wide shape, so a rendering that is empty or
        // nearly so fails too.
        EXPECT_GT (inside, 40) << "mode " << mode;
    }
}

TEST (QRVNewShadows, ADropShadowFallsMostlyBelowTheShape)
{
    QRVNewShadows shadows;
    // Preset 19 has a strong layer moved down by 2 and a faint one that is not moved, so the
    // downward shift has to show in the sums.
    shadows.setShadowMode (QRVNewShadowsMode_19);
    const auto out = render (shadows, { 0, 0, 80, 70 }, rectangle (20, 20, 40, 30), 80, 70);

    int above = 0, below = 0;
    // Only the columns of the shape are summed. The strips above (rows 0 to 19) and below (rows 50
    // to 69) are both 20 rows high, which makes the two sums comparable.
    for (int x = 20; x < 60; ++x)
    {
        for (int y = 0; y < 20; ++y)
            above += alphaAt (out, x, y);
        for (int y = 50; y < 70; ++y)
            below += alphaAt (out, x, y);
    }

    EXPECT_GT (below, 2 * above);
    // Radius 4 reaches further up than the offset of 2 moves the layer down, so a little shadow
    // has to remain above the top edge.
    EXPECT_GT (above, 0);
    EXPECT_GT (alphaAt (out, 40, 52), 0);
    EXPECT_EQ (alphaAt (out, 40, 60), 0);  // offset 2 + radius 4 + 1: nothing 10 below the edge
}

TEST (QRVNewShadows, APathOutsideTheImageSkipsEveryLayer)
{
    QRVNewShadows shadows;
    shadows.setShadowMode (QRVNewShadowsMode_10);
    // At (1000, 1000) the path is so far away that neither offset nor blur can bring a layer back
    // into the 60 x 40 area.
    const auto out = render (shadows, { 0, 0, 60, 40 }, rectangle (1000, 1000, 30, 20), 60, 40);

    // Drawing nothing still counts as a finished rendering, unlike the empty area in the next
    // test, which leaves the cache invalid.
    EXPECT_TRUE (shadows.isCacheValid());
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ (out.getPixelAt (x, y).getARGB(), 0u) << x << ", " << y;
}

TEST (QRVNewShadows, AnEmptyAreaOrPathMakesNoImage)
{
    QRVNewShadows shadows;
    shadows.setShadowMode (QRVNewShadowsMode_10);

    // Zero width, zero height and a negative width: each of them alone has to prevent the image.
    for (const auto area : { juce::Rectangle<int> (0, 0, 0, 40), juce::Rectangle<int> (5, 5, 30, 0), juce::Rectangle<int> (3, 3, -4, 8) })
    {
        render (shadows, area, rectangle (10, 10, 20, 20), 60, 40);
        EXPECT_FALSE (shadows.isCacheValid());
        EXPECT_FALSE (shadows.getCachedImage().isValid());
    }

    // A path without area casts nothing but still leaves a valid, transparent cache.
    juce::Path line;
    // A horizontal line has bounds of height 0 although the path is not empty, so it is a
    // different case from juce::Path().
    line.startNewSubPath (5, 10);
    line.lineTo (50, 10);

    for (const auto& path : { juce::Path(), line })
    {
        // Without this the cache left by the first path would be shown again and the line would
        // not be tested.
        shadows.invalidateCache();
        const auto out = render (shadows, { 0, 0, 60, 40 }, path, 60, 40);
        EXPECT_TRUE (shadows.isCacheValid());
        // Two rows below the line, a place the wide blur of preset 10 would darken if the line
        // cast a shadow.
        EXPECT_EQ (out.getPixelAt (10, 12).getARGB(), 0u);
    }
}

//==============================================================================
TEST (QRVNewShadows, TheSameModeKeepsTheCacheAndEachNewModeRendersAgain)
{
    QRVNewShadows shadows;
    const auto path = rectangle (10, 10, 40, 20);
    const juce::Rectangle<int> area { 0, 0, 60, 40 };

    shadows.setShadowMode (QRVNewShadowsMode_10);
    render (shadows, area, path, 60, 40);
    markCache (shadows);

    // Setting the mode it already has must not invalidate the cache; otherwise an owner that sets
    // the mode on each paint would pay for a blur each time.
    shadows.setShadowMode (QRVNewShadowsMode_10);
    render (shadows, area, path, 60, 40);
    EXPECT_TRUE (cacheStillMarked (shadows)) << "the same mode rendered again";

    int renders = 0;
    // Going back to 10 has to render again as well: the cache belongs to the current mode, and
    // earlier ones are not remembered.
    for (const auto mode : { QRVNewShadowsMode_12, QRVNewShadowsMode_10 })
    {
        shadows.setShadowMode (mode);
        EXPECT_FALSE (shadows.isCacheValid());
        render (shadows, area, path, 60, 40);
        // The marker is gone if the cache was rendered anew, so each new rendering adds one.
        renders += cacheStillMarked (shadows) ? 0 : 1;
        // Marked again, or the next mode's rendering could not be told from a cache that was kept.
        markCache (shadows);
    }

    EXPECT_EQ (renders, 2);
}

// A changed path alone does not refresh the shadow. An owner that changes its outline must call
// invalidateCache, or the old shadow stays on screen.
TEST (QRVNewShadows, ANewPathIsRenderedOnlyOnceTheOwnerInvalidates)
{
    QRVNewShadows shadows;
    shadows.setShadowMode (QRVNewShadowsMode_19);
    const juce::Rectangle<int> area { 0, 0, 60, 40 };

    render (shadows, area, rectangle (10, 10, 40, 20), 60, 40);
    markCache (shadows);

    // The path has moved by 2 pixels, yet the old cache is drawn; only the remembered path
    // follows, as the check of its left edge at 12 shows.
    render (shadows, area, rectangle (12, 10, 40, 20), 60, 40);
    EXPECT_TRUE (cacheStillMarked (shadows));
    EXPECT_EQ (shadows.getLastPath().getBounds().getX(), 12.0f);

    shadows.invalidateCache();
    render (shadows, area, rectangle (12, 10, 40, 20), 60, 40);
    EXPECT_FALSE (cacheStillMarked (shadows));
}

TEST (QRVNewShadows, ALargerAreaShowsTheCachedImageStretched)
{
    QRVNewShadows shadows;
    shadows.addLayer ({ juce::Colours::black, 0, 0, 3, 0, false });
    const auto path = rectangle (20, 10, 20, 20);

    // The first call fixes the cache at 100 pixels wide. The second finds it valid and draws it
    // over an area twice as wide.
    const auto narrow = render (shadows, { 0, 0, 100, 40 }, path, 100, 40);
    const auto wide = render (shadows, { 0, 0, 200, 40 }, path, 200, 40);

    EXPECT_EQ (shadows.getCachedImage().getWidth(), 100);

    // The mean column of a row, weighted by alpha, with 0.5 added to measure from pixel centres.
    // The row must hold some alpha, since the sum is the divisor.
    const auto centreOfAlpha = [] (const juce::Image& image, int y)
    {
        double weighted = 0, total = 0;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            weighted += (x + 0.5) * image.getPixelAt (x, y).getAlpha();
            total += image.getPixelAt (x, y).getAlpha();
        }
        return weighted / total;
    };

    // The shape spans columns 20 to 40, so its centre is at 30 in the narrow image and at 60 in
    // the stretched one.
    EXPECT_NEAR (centreOfAlpha (wide, 20), 2.0 * centreOfAlpha (narrow, 20), 0.5);
    // Both points lie in the middle of the shape, where the level is flat over the whole blur
    // window, so stretching does not change it.
    EXPECT_EQ (alphaAt (wide, 60, 20), alphaAt (narrow, 30, 20));
}


//==============================================================================
/** A backdrop that changes at every pixel, so that a wrong blend or a shifted pixel shows. */
void paintBackdrop (juce::Graphics& g, int width, int height)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF2A3140), 0.0f, 0.0f, juce::Colour (0xFFB0C4DE), (float) width,
                                             (float) height, false));
    g.fillAll();
}

/** The shadow drawn at a pixel scale and a component origin, as a window paints it: `cached`
    through the renderer, otherwise the cache image resampled straight into the area, which is what
    the renderer drew before it kept a copy at the screen's pixels. */
juce::Image paintScaled (QRVNewShadows& shadows, juce::Rectangle<int> area, const juce::Path& path, int scale,
                         juce::Point<int> origin, bool cached)
{
    // Room for the largest case at each scale: an area of 130 x 80 at the origin, or 100 x 70
    // starting at (7, 12) once origin and area corner are added.
    juce::Image out (juce::Image::ARGB, 140 * scale, 90 * scale, true);
    juce::Graphics g (out);
    paintBackdrop (g, out.getWidth(), out.getHeight());
    // The scale goes in before the origin, so the origin counts in unscaled units: (7, 5) at scale
    // 2 lands on pixel (14, 10).
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    g.setOrigin (origin);
    if (cached)
    {
        shadows.renderForPath (g, area, path);
    }
    else
    {
        // Reads the cache as it stands and renders nothing, so a call with `cached` true for the
        // same renderer and path has to come first.
        const auto& image = shadows.getCachedImage();
        g.drawImage (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, image.getWidth(), image.getHeight());
    }
    return out;
}

/** The number of pixels that differ, and the largest channel difference among them. */
std::pair<int, int> difference (const juce::Image& a, const juce::Image& b)
{
    // Both images must have the same size, since the loops run over the size of the first.
    int pixels = 0, largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const auto channel = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                             std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
            // A pixel counts once, however many of its channels differ.
            pixels += channel > 0 ? 1 : 0;
            largest = juce::jmax (largest, channel);
        }
    return { pixels, largest };
}

/** Resampling steps from float positions: a picture moved by whole pixels may round a soft edge
    one channel step the other way, and no further. */
constexpr int resamplingTolerance = 1;

int largestDifference (const juce::Image& a, const juce::Image& b) { return difference (a, b).second; }

struct ScaledCase
{
    // Shown by SCOPED_TRACE with a failure, to tell which case it came from.
    const char* what;
    int scale;
    juce::Point<int> origin;
    // Relative to the origin, as a component sees it. The case at (4, 3) checks that the area's
    // own corner is added to the origin.
    juce::Rectangle<int> area;
};

TEST (QRVNewShadows, AtEveryScaleTheCopyAtScreenPixelsPaintsWhatResamplingEachTimeDid)
{
    const ScaledCase cases[] = {
        { "scale 1", 1, { 7, 5 }, { 0, 0, 100, 70 } },
        { "scale 2", 2, { 7, 5 }, { 0, 0, 100, 70 } },
        { "scale 2, area inside the component", 2, { 3, 9 }, { 4, 3, 100, 70 } },
        { "scale 3", 3, { 1, 2 }, { 0, 0, 100, 70 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Two outer layers with equal radii, a single inner layer, and a wide outer layer together
        // with a small one.
        for (const auto mode : { QRVNewShadowsMode (9), QRVNewShadowsMode (16), QRVNewShadowsMode (22) })
        {
            QRVNewShadows shadows;
            shadows.setShadowMode (mode);
            juce::Path disc;
            // The half-pixel start keeps the disc off the pixel grid, so its edge is soft and a
            // shift by a fraction of a pixel would show.
            disc.addEllipse (30.5f, 18.0f, 42.0f, 42.0f);

            // The first paint renders the cache and the second can reuse what the first kept, so
            // both ways have to match. The reference comes last because it needs the finished
            // cache.
            const auto first = paintScaled (shadows, c.area, disc, c.scale, c.origin, true);
            const auto again = paintScaled (shadows, c.area, disc, c.scale, c.origin, true);
            const auto reference = paintScaled (shadows, c.area, disc, c.scale, c.origin, false);

            EXPECT_LE (largestDifference (first, reference), resamplingTolerance) << "mode " << (int) mode;
            EXPECT_LE (largestDifference (again, reference), resamplingTolerance) << "mode " << (int) mode;
            // The shadow is there at all: the backdrop alone would not match it.
            juce::Image backdrop (juce::Image::ARGB, first.getWidth(), first.getHeight(), true);
            juce::Graphics g (backdrop);
            paintBackdrop (g, backdrop.getWidth(), backdrop.getHeight());
            // Without this, a renderer with an empty cache would pass: drawing nothing matches a
            // reference that also draws nothing.
            EXPECT_GT (difference (first, backdrop).first, 500) << "mode " << (int) mode;
        }
    }
}

TEST (QRVNewShadows, TheScreenCopyFollowsANewPathANewSizeAndANewScale)
{
    QRVNewShadows shadows;
    shadows.setShadowMode (QRVNewShadowsMode (10));
    juce::Path left, right;
    left.addEllipse (10.0f, 10.0f, 40.0f, 40.0f);
    right.addEllipse (50.0f, 20.0f, 40.0f, 40.0f);
    const juce::Rectangle<int> area { 0, 0, 100, 70 };

    // Leaves a cache and a screen copy of the left disc behind, which the next steps must not show
    // again.
    paintScaled (shadows, area, left, 2, {}, true);

    // A new outline: the owner invalidates, and the copy is made from the new cache (the old disc's
    // copy would differ by far more than a step).
    shadows.invalidateCache();
    // Painted before the reference is taken, because this call renders the new cache that the
    // reference reads.
    auto painted = paintScaled (shadows, area, right, 2, {}, true);
    EXPECT_LE (largestDifference (painted, paintScaled (shadows, area, right, 2, {}, false)), resamplingTolerance);

    // A new scale, and back.
    painted = paintScaled (shadows, area, right, 3, {}, true);
    EXPECT_LE (largestDifference (painted, paintScaled (shadows, area, right, 3, {}, false)), resamplingTolerance);
    // Returning to scale 2 must not show the copy made for scale 3.
    painted = paintScaled (shadows, area, right, 2, {}, true);
    EXPECT_LE (largestDifference (painted, paintScaled (shadows, area, right, 2, {}, false)), resamplingTolerance);

    // A larger area stretches the cache; the copy stretches with it.
    const juce::Rectangle<int> wider { 0, 0, 130, 80 };
    painted = paintScaled (shadows, wider, right, 2, {}, true);
    // The cache keeps its 100 pixels and is stretched to 130, so a new area size alone does not
    // blur again.
    EXPECT_EQ (shadows.getCachedImage().getWidth(), 100);
    EXPECT_LE (largestDifference (painted, paintScaled (shadows, wider, right, 2, {}, false)), resamplingTolerance);
}

} // namespace
} // namespace QRVNewShadowsTest
