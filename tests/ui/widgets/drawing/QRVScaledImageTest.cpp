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
