#include "ui/widgets/drawing/QRVScaledImage.h"

void QRVScaledImage::_updateImage()
{
    if (mData == nullptr || mDataSize <= 0 || mTargetBounds.getWidth() <= 0.0f || mTargetBounds.getHeight() <= 0.0f)
        return;

    const auto source = juce::ImageCache::getFromMemory (mData, mDataSize);
    const auto width = juce::roundToInt (mTargetBounds.getWidth() * mPixelScale);
    const auto height = juce::roundToInt (mTargetBounds.getHeight() * mPixelScale);

    // No source image, or a density that leaves no whole pixel: nothing to draw.
    if (! source.isValid() || width <= 0 || height <= 0)
    {
        mImage = {};
        return;
    }

    mImage = source.rescaled (width, height, juce::Graphics::highResamplingQuality);
}
