/*
 * Checks the drawn cursor by sorting each pixel into one of four kinds with inkAt(), then testing
 * the neighbours of every hand pixel and the hot spot against those kinds. An enlarged copy is
 * saved at the end.
 */
#include "ui/eqeditor/QRVDragHandCursor.h"
#include "ui/support/QRVScreenshots.h"

#include <gtest/gtest.h>

// The drawn open hand: only clear, black and white pixels; the white hand is closed in by its
// black outline (no white pixel touches the clear ground); the hot spot lies on the hand.

namespace QRVDragHandCursorTest
{
    namespace
    {
        enum class Ink { clear, outline, hand, other };

        Ink inkAt (const juce::Image& image, int x, int y)
        {
            // Outside counts as clear, so a hand pixel on the image's edge fails too: at x 15 the
            // right neighbour is 16, beyond the 16 px width.
            if (! image.getBounds().contains (x, y))
                return Ink::clear;
            const auto pixel = image.getPixelAt (x, y);
            if (pixel.getAlpha() == 0)
                return Ink::clear;
            if (pixel == juce::Colours::black)
                return Ink::outline;
            if (pixel == juce::Colours::white)
                return Ink::hand;
            // Greys and half-transparent pixels end here, since the comparisons above include
            // alpha; smoothed edges would therefore fail the test.
            return Ink::other;
        }

        TEST (QRVDragHandCursor, AWhiteHandClosedInByABlackOutlineWithTheHotSpotOnIt)
        {
            const auto image = QRVDragHandCursor::createImage();
            ASSERT_EQ (image.getWidth(), 16);
            ASSERT_EQ (image.getHeight(), 16);

            int handPixels = 0;
            for (int y = 0; y < image.getHeight(); ++y)
            {
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto ink = inkAt (image, x, y);
                    EXPECT_NE (ink, Ink::other) << x << ", " << y;
                    if (ink != Ink::hand)
                        continue;
                    ++handPixels;
                    // Only the four side neighbours count; a clear pixel touching diagonally is
                    // allowed.
                    for (const auto& [dx, dy] : { std::pair { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } })
                        EXPECT_NE (inkAt (image, x + dx, y + dy), Ink::clear) << "the hand leaks at " << x << ", " << y;
                }
            }
            // Without a minimum, an image with no white at all would pass the loop, as the
            // neighbour check runs for hand pixels only.
            EXPECT_GT (handPixels, 60);

            const auto hotSpot = QRVDragHandCursor::getHotSpot();
            EXPECT_EQ (inkAt (image, hotSpot.x, hotSpot.y), Ink::hand);

            // Eight times larger over grey, for people to look at.
            juce::Image picture (juce::Image::ARGB, 128, 128, true);
            {
                juce::Graphics g (picture);
                g.fillAll (juce::Colours::grey);
                // Nearest-neighbour scaling keeps each source pixel a hard-edged 8 by 8 block, and
                // 16 x 8 fills the 128 px picture.
                g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                g.drawImageTransformed (image, juce::AffineTransform::scale (8.0f));
            }
            EXPECT_TRUE (QRVScreenshots::save (picture, "DragHandCursor").existsAsFile());
        }
    }
}
