#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

// JUCE's edge tables as the editor's painting meets them: a path filled (or stroked) inside a clip
// that is itself a path. Where the shape's bottom row holds as many edges as a row of its table
// takes, clipping that row copied one value past it onto the spare row it copies to, an
// overlapping memcpy (AddressSanitizer reported it while the editor painted a hostile filter
// path); the build's copy of the file copies with memmove. Every count of bars from 1 to 64 meets
// a full row for some count, whatever size of table JUCE picks for the path.

namespace QRVEdgeTableClipTest
{
namespace
{

TEST (JuceEdgeTableClip, BarsFilledInsideAClipOfTwoSpansCoverExactlyTheirPixelsInsideIt)
{
    constexpr int height = 4;

    for (int bars = 1; bars <= 64; ++bars)
    {
        const int width = 2 * bars + 8;
        const int gapStart = width / 2 - 3, gapEnd = width / 2 + 3;
        juce::Image image (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics g (image);
            juce::Path clip;
            clip.addRectangle (0.0f, 0.0f, (float) gapStart, (float) height);
            clip.addRectangle ((float) gapEnd, 0.0f, (float) (width - gapEnd), (float) height);
            g.reduceClipRegion (clip);

            juce::Path shape;
            for (int i = 0; i < bars; ++i)
                shape.addRectangle ((float) (2 * i), 0.0f, 1.0f, (float) height);
            g.setColour (juce::Colours::white);
            g.fillPath (shape);
        }

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const bool inBar = x < 2 * bars && x % 2 == 0;
                const bool inClip = x < gapStart || x >= gapEnd;
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), inBar && inClip ? 255 : 0) << bars << " bars, pixel " << x << ", " << y;
            }
    }
}

} // namespace
} // namespace QRVEdgeTableClipTest
