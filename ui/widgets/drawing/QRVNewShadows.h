#pragma once

#include "ui/widgets/drawing/QRVNewShadowsMode.h"
#include "ui/widgets/drawing/QRVStackShadow.h"

#include <juce_graphics/juce_graphics.h>

/** Soft layered shadows for any outline, rendered once into a cached image.

    A mode loads one of the preset stacks of layers (QRVNewShadowsMode); `renderForPath` renders
    the layers for a path into an image of the area's size the first time, and afterwards only
    draws that image. The renderer never compares paths: the cache is invalidated by a new mode,
    a new layer or `invalidateCache`, which owners call when their outline changed (they can
    compare with `getLastPath`). A change of the area's size alone draws the old image stretched.

    Drawn at a pixel scale other than one (or stretched), the image is resampled once into a copy
    at the screen's pixels, which later paints copy pixel for pixel: the same pixels as resampling
    on every paint, at the cost of a blit. The copy follows the cache, the area's size and the
    scale.

    Outer layers cover the whole shape too; the owner paints the shape over them. Inner layers
    show only inside the shape.

    Message thread (paint and resize calls); the rendering allocates its images.
*/
class QRVNewShadows
{
public:
    QRVNewShadows() = default;

    /** Loads the preset's layers, or none for a value outside 0 to 31, and invalidates the cache.
        The active mode again does nothing, so owners may call it on every paint. */
    void setShadowMode (QRVNewShadowsMode mode);
    QRVNewShadowsMode getShadowMode() const noexcept { return mMode; }

    /** Appends a layer of the owner's own (skins that build their shadow layer by layer) and
        invalidates the cache. */
    void addLayer (const QRVStackShadow& layer);
    const juce::Array<QRVStackShadow>& getLayers() const noexcept { return mLayers; }

    /** Renders the cache for `area`'s size when it is not valid, then draws the whole cached image
        into `area`. The path is in the caller's coordinates; the path offset moves it before
        rendering. An empty area draws and renders nothing. */
    void renderForPath (juce::Graphics& g, juce::Rectangle<int> area, juce::Path path);

    bool isCacheValid() const noexcept { return mCacheValid; }
    /** The next `renderForPath` renders anew. */
    void invalidateCache() noexcept { mCacheValid = false; }

    /** The path of the latest `renderForPath`, as the caller gave it. */
    const juce::Path& getLastPath() const noexcept { return mLastPath; }

    /** Moves every path before rendering (the component shadow sets its margin); a new offset
        invalidates the cache. */
    void setPathOffset (int x, int y) noexcept;

    /** The rendered layers (sharing pixels with the cache). */
    const juce::Image& getCachedImage() const noexcept { return mCachedImage; }

    /** The layers of a preset mode, in drawing order; none outside 0 to 31. */
    static juce::Array<QRVStackShadow> getPresetLayers (QRVNewShadowsMode mode);

private:
    void _renderCache (juce::Rectangle<int> area, const juce::Path& path);
    void _renderLayer (juce::Rectangle<int> clipBounds, const QRVStackShadow& layer, const juce::Path& path);
    /** Draws the cache into `area`, through the screen-pixel copy where it is resampled. */
    void _drawCache (juce::Graphics& g, juce::Rectangle<int> area);
    void _updateScreenImage (juce::Rectangle<int> area, float pixelScale);

    juce::Image mCachedImage;
    bool mCacheValid = false;
    /** The cache resampled to the screen's pixels, for `mScreenArea`'s size at `mScreenScale`. */
    juce::Image mScreenImage;
    juce::Rectangle<int> mScreenArea;
    float mScreenScale = 0.0f;
    juce::Path mLastPath;
    QRVNewShadowsMode mMode = QRVNewShadowsMode_None;
    juce::Array<QRVStackShadow> mLayers;
    int mPathOffsetX = 0;
    int mPathOffsetY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVNewShadows)
};
