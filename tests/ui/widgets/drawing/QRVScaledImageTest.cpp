#include "ui/widgets/drawing/QRVScaledImage.h"

#include <gtest/gtest.h>

// The rescaled copy of an encoded picture: its size follows the target and the pixel density.

namespace QRVScaledImageTest
{
namespace
{

/** PNG bytes of a picture whose left half is red and right half blue. */
juce::MemoryBlock encodedPicture (int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, false);
    juce::Graphics g (picture);
    g.fillAll (juce::Colours::red);
    g.setColour (juce::Colours::blue);
    g.fillRect (width / 2, 0, width - width / 2, height);

    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (picture, stream);
    return stream.getMemoryBlock();
}

TEST (QRVScaledImage, IsRebuiltAtTheTargetSizeTimesThePixelScale)
{
    const auto png = encodedPicture (373, 216);
    QRVScaledImage image;
    image.mData = png.getData();
    image.mDataSize = (int) png.getSize();
    image.mTargetBounds = { 0.0f, 0.0f, 746.0f, 431.0f };

    struct Row { float scale; int width, height; };
    for (const auto row : { Row { 2.0f, 1492, 862 }, Row { 1.0f, 746, 431 }, Row { 3.0f, 2238, 1293 } })
    {
        image.mPixelScale = row.scale;
        image._updateImage();
        EXPECT_EQ (image.mImage.getWidth(), row.width) << row.scale;
        EXPECT_EQ (image.mImage.getHeight(), row.height) << row.scale;
    }

    // The picture itself, not just its size.
    EXPECT_EQ (image.mImage.getPixelAt (image.mImage.getWidth() / 4, 200), juce::Colours::red);
    EXPECT_EQ (image.mImage.getPixelAt (image.mImage.getWidth() * 3 / 4, 200), juce::Colours::blue);
}

/** PNG bytes of a picture of one colour, with or without an alpha channel. */
juce::MemoryBlock encodedPlainPicture (juce::Image::PixelFormat format, int width, int height, juce::Colour colour)
{
    juce::Image picture (format, width, height, true);
    juce::Graphics (picture).fillAll (colour);

    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (picture, stream);
    return stream.getMemoryBlock();
}

/** The largest difference of one channel, alpha included. */
int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
}

TEST (QRVScaledImage, EveryPixelOfTheCopyComesFromThePictureItsEdgesIncluded)
{
    // The scaled picture covers the copy's last column and row only in part: what lies beneath
    // them must be the picture, or they show what the memory held (black, when it was fresh). A
    // light colour shows black mixed in; rounding may move a channel by one level.
    const auto colour = juce::Colour (0xfff0e8d0);
    struct Row { juce::Image::PixelFormat format; int width, height; float targetWidth, targetHeight, scale; };
    for (const auto row : { Row { juce::Image::RGB, 373, 216, 746.0f, 431.0f, 1.0f },
                            Row { juce::Image::RGB, 373, 216, 746.0f, 431.0f, 1.5f },
                            Row { juce::Image::RGB, 300, 200, 211.0f, 143.0f, 1.0f },
                            Row { juce::Image::ARGB, 373, 216, 746.0f, 431.0f, 1.5f } })
    {
        // The image cache knows a picture by its address, which a new one may reuse.
        juce::ImageCache::releaseUnusedImages();
        const auto png = encodedPlainPicture (row.format, row.width, row.height, colour);
        QRVScaledImage image;
        image.mData = png.getData();
        image.mDataSize = (int) png.getSize();
        image.mTargetBounds = { 0.0f, 0.0f, row.targetWidth, row.targetHeight };
        image.mPixelScale = row.scale;
        image._updateImage();
        ASSERT_TRUE (image.mImage.isValid());

        const int w = image.mImage.getWidth(), h = image.mImage.getHeight();
        int worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                worst = std::max (worst, channelDistance (image.mImage.getPixelAt (x, y), colour));

        EXPECT_LE (worst, 1) << row.width << "x" << row.height << " to " << w << "x" << h;
    }
}

TEST (QRVScaledImage, WithoutDataOrTargetSizeNothingChanges)
{
    const auto png = encodedPicture (20, 10);
    QRVScaledImage image;
    image.mTargetBounds = { 0.0f, 0.0f, 40.0f, 20.0f };
    image.mPixelScale = 1.0f;

    image._updateImage();
    EXPECT_FALSE (image.mImage.isValid()) << "no data";

    image.mData = png.getData();
    image.mDataSize = (int) png.getSize();
    image._updateImage();
    ASSERT_TRUE (image.mImage.isValid());

    for (const auto target : { juce::Rectangle<float> (0, 0, 0, 20), juce::Rectangle<float> (0, 0, 40, -1) })
    {
        image.mTargetBounds = target;
        image._updateImage();
        EXPECT_EQ (image.mImage.getWidth(), 40) << "kept for " << target.toString();
    }

    // A density that has not been read yet (0) leaves no picture rather than one of no size.
    image.mTargetBounds = { 0.0f, 0.0f, 40.0f, 20.0f };
    image.mPixelScale = 0.0f;
    image._updateImage();
    EXPECT_FALSE (image.mImage.isValid());
}

TEST (QRVScaledImage, DataNoImageFormatReadsGivesAnEmptyImage)
{
    const char garbage[] = "this is not a picture";
    QRVScaledImage image;
    image.mData = garbage;
    image.mDataSize = (int) sizeof (garbage);
    image.mTargetBounds = { 0.0f, 0.0f, 40.0f, 20.0f };
    image.mPixelScale = 2.0f;

    image._updateImage();

    EXPECT_FALSE (image.mImage.isValid());
}

} // namespace
} // namespace QRVScaledImageTest
