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

    mImage = _rescaled (source, width, height);
}

juce::Image QRVScaledImage::_rescaled (const juce::Image& source, int width, int height)
{
    // Not juce::Image::rescaled: it draws onto a copy it leaves uncleared when the picture has no
    // alpha, and the scaled picture covers the copy's last column and row only in part, so those
    // pixels mixed in whatever the memory held. Here the copy starts cleared, and the picture is
    // drawn twice, first by nearest pixel: what shows through at the edges is the picture itself.
    juce::Image copy (source.getFormat(), width, height, true);
    juce::Graphics g (copy);
    const auto scale = juce::AffineTransform::scale ((float) width / (float) source.getWidth(),
                                                     (float) height / (float) source.getHeight());

    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (source, scale, false);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (source, scale, false);
    return copy;
}
