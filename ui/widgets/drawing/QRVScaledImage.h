#pragma once

#include <juce_graphics/juce_graphics.h>

/** An embedded bitmap kept rescaled to the size and pixel density it is drawn at, so that it is
    drawn one image pixel per screen pixel.

    The owner sets the data, the target bounds and the pixel scale directly and calls
    `_updateImage` when the size or the density changed: on resize (new target bounds at 0, 0), and
    in paint when the context's physical pixel scale differs from the stored one or no image
    exists yet; then it draws the image scaled down to the target bounds. The decoded source
    stays in JUCE's shared image cache.

    Message thread.
*/
struct QRVScaledImage
{
    /** Rebuilds the rescaled copy: the source at target width and height times the pixel scale,
        each rounded to whole pixels. Without data, or for a target without width or height,
        nothing changes; data that no image format reads gives an empty image. */
    void _updateImage();

    /** The source at width by height, in high quality, every pixel known. */
    static juce::Image _rescaled (const juce::Image& source, int width, int height);

    juce::Image mImage;
    juce::Rectangle<float> mTargetBounds;
    float mPixelScale = 0.0f;
    const void* mData = nullptr;
    int mDataSize = 0;
};
