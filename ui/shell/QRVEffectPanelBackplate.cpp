/*
 * Draws an embedded picture through a rescaled copy that depends on two values: the target
 * rectangle, which resized() learns, and the pixel scale, which is known only while painting.
 * Whichever method sees its value change rebuilds the copy, so an ordinary paint() only clips and
 * draws.
 */
#include "ui/shell/QRVEffectPanelBackplate.h"

QRVEffectPanelBackplate::QRVEffectPanelBackplate (QRVProcessorInterface* processorInterface, const void* imageData, size_t imageSize)
    : QRVComponent (processorInterface)
{
    mScaledImage.mData = imageData;
    mScaledImage.mDataSize = (int) imageSize;
    mScaledImage.mPixelScale = 1.0f;
    setBufferedToImage (true);
}

QRVEffectPanelBackplate::~QRVEffectPanelBackplate() = default;

void QRVEffectPanelBackplate::resized()
{
    const auto target = getLocalBounds().toFloat();
    if (target == mScaledImage.mTargetBounds)
        return;

    mScaledImage.mTargetBounds = target;
    // Before the first paint the device scale is unknown, so no copy is made here; paint() builds
    // the first one.
    if (mScaledImage.mImage.isValid())
        mScaledImage._updateImage();
}

void QRVEffectPanelBackplate::paint (juce::Graphics& g)
{
    if (! isVisible())
        return;

    juce::Path outline;
    outline.addRoundedRectangle (getLocalBounds().toFloat(), cornerSize);
    g.reduceClipRegion (outline);

    // The copy follows the device pixels: the editor's scale and the screen's density, and the
    // scale of the buffered image this is drawn into.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The validity test covers a first paint at scale 1.0, which equals the initial value.
    if (pixelScale != mScaledImage.mPixelScale || ! mScaledImage.mImage.isValid())
    {
        mScaledImage.mPixelScale = pixelScale;
        mScaledImage._updateImage();
    }

    if (mScaledImage.mImage.isValid())
        g.drawImage (mScaledImage.mImage, mScaledImage.mTargetBounds);
}
