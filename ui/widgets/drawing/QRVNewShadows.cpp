#include "ui/widgets/drawing/QRVNewShadows.h"

#include "ui/widgets/drawing/QRVStackBlur.h"

#include <array>
#include <memory>

namespace
{
    struct PresetLayer
    {
        int mode;
        juce::uint32 argb;
        int offsetX;
        int offsetY;
        int radius;
        bool inner;
    };

    constexpr bool outer = false;
    constexpr bool inner = true;

    // Every preset's spread is 0. Layers of a mode are drawn in the order listed.
    constexpr PresetLayer presetLayers[] = {
        { 0, 0x40606170, 3, 3, 6, outer },    { 0, 0xFFFFFFFF, -3, -3, 4, outer },
        { 1, 0x40606170, 2, 2, 4, outer },    { 1, 0xFFFFFFFF, -2, -2, 4, outer },
        { 2, 0x52606170, 0, 1, 4, inner },
        { 3, 0x29606170, 0, 1, 2, outer },    { 3, 0x1428293D, 0, 0, 1, outer },
        { 4, 0x29606170, 0, 2, 4, outer },    { 4, 0x0A28293D, 0, 0, 1, outer },
        { 5, 0x29606170, 0, 4, 8, outer },    { 5, 0x0A28293D, 0, 0, 2, outer },
        { 6, 0x29606170, 0, 8, 16, outer },   { 6, 0x0A28293D, 0, 2, 4, outer },
        { 7, 0x29606170, 0, 16, 24, outer },  { 7, 0x0A28293D, 0, 2, 8, outer },
        { 8, 0x29606170, 0, 20, 32, outer },  { 8, 0x0A28293D, 0, 2, 8, outer },
        { 9, 0xBF434B55, -2, -2, 10, outer }, { 9, 0x45060809, 3, 3, 10, outer },
        { 10, 0xCC434B55, -4, -4, 11, outer }, { 10, 0x40060809, 4, 5, 11, outer },
        { 11, 0x75060809, 5, 8, 20, outer },  { 11, 0x0AFFFFFF, -8, -6, 24, outer },
        { 12, 0xFF535B69, -2, -2, 10, outer }, { 12, 0x4C060809, 3, 3, 10, outer },
        { 13, 0xCC535B69, -5, -5, 11, outer }, { 13, 0x42060809, 5, 6, 11, outer },
        { 14, 0xFF535B69, -8, -6, 24, outer }, { 14, 0x7A060809, 5, 8, 20, outer },
        { 15, 0x876C788C, -2, -2, 4, outer }, { 15, 0x59272C33, 2, 2, 4, outer },
        { 16, 0x52000000, 0, 1, 4, inner },
        { 17, 0x52000000, 0, 1, 1, inner },
        { 18, 0x52000000, 0, 1, 2, outer },   { 18, 0x1428293D, 0, 0, 1, outer },
        { 19, 0x52000000, 0, 2, 4, outer },   { 19, 0x0A000000, 0, 0, 1, outer },
        { 20, 0x52000000, 0, 4, 8, outer },   { 20, 0x0A000000, 0, 0, 2, outer },
        { 21, 0x52000000, 0, 8, 16, outer },  { 21, 0x0A000000, 0, 2, 4, outer },
        { 22, 0x52000000, 0, 16, 24, outer }, { 22, 0x0A000000, 0, 2, 8, outer },
        { 23, 0x52000000, 0, 20, 32, outer }, { 23, 0x0A000000, 0, 2, 8, outer },
        { 24, 0x29000000, 0, 2, 4, outer },   { 24, 0x29000000, 0, -2, 4, outer },
        { 25, 0x33000000, 1, 0, 4, outer },
        { 26, 0x52000000, 0, -2, 2, inner },  { 26, 0x52000000, 0, 2, 2, inner },
        { 27, 0xBF535B69, -1, -1, 4, outer }, { 27, 0x540A0B0D, 2, 2, 4, outer },
        { 28, 0xBF535B69, -1, -1, 4, outer }, { 28, 0x540A0B0D, 1, 1, 5, outer },
        { 29, 0x66535B69, -2, -2, 3, outer }, { 29, 0x5C090A0C, 3, 3, 4, outer },
        { 30, 0x66535B69, -1, -1, 4, outer }, { 30, 0x5C090A0C, 2, 2, 5, outer },
        { 31, 0xA1000000, 0, 1, 2, outer },
    };

    /** The path's bounds taken outward to whole pixels. */
    juce::Rectangle<int> wholePixelBounds (const juce::Path& path)
    {
        const auto bounds = path.getBounds();
        const auto x0 = (int) std::floor (bounds.getX());
        const auto y0 = (int) std::floor (bounds.getY());
        return { x0, y0, (int) std::ceil (bounds.getRight()) - x0, (int) std::ceil (bounds.getBottom()) - y0 };
    }

    /** Where the layer's path lands on its mask: moved by the layer's offset into the mask's
        coordinates, then grown (outer) or shrunk (inner) by the spread about the mask's centre. */
    juce::AffineTransform maskTransform (const QRVStackShadow& layer, juce::Rectangle<int> blurArea,
                                         juce::Rectangle<int> shapeBounds)
    {
        auto transform = juce::AffineTransform::translation ((float) (layer.mOffsetX - blurArea.getX()),
                                                             (float) (layer.mOffsetY - blurArea.getY()));

        // A shape without width or height has no scale to grow by: it stays as it is.
        if (layer.mSpread == 0 || shapeBounds.getWidth() <= 0 || shapeBounds.getHeight() <= 0)
            return transform;

        const auto sign = layer.mInner ? -1.0f : 1.0f;
        const auto scaleX = 1.0f + sign * (float) layer.mSpread / (float) shapeBounds.getWidth();
        const auto scaleY = 1.0f + sign * (float) layer.mSpread / (float) shapeBounds.getHeight();
        return transform.scaled (scaleX, scaleY, (float) (blurArea.getWidth() / 2), (float) (blurArea.getHeight() / 2));
    }

    /** Fills `target` with the colour through the mask (and the coverage, when given), placed
        at `origin`, each pixel blended as JUCE blends a colour with an extra alpha. JUCE's own
        alpha-mask fill turns a soft mask into an edge table with an edge at almost every pixel,
        which costs many times the blur. */
    void compositeMask (juce::Image target, juce::Image mask, juce::Image coverage, juce::Point<int> origin,
                        juce::Colour colour)
    {
        const auto area = juce::Rectangle<int> (origin.x, origin.y, mask.getWidth(), mask.getHeight()).getIntersection (target.getBounds());

        if (area.isEmpty())
            return;

        const auto inMask = area.translated (-origin.x, -origin.y);
        const juce::Image::BitmapData destination (target, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                                   juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData source (mask, inMask.getX(), inMask.getY(), inMask.getWidth(), inMask.getHeight(),
                                              juce::Image::BitmapData::readOnly);
        std::unique_ptr<juce::Image::BitmapData> clip;

        if (coverage.isValid())
            clip = std::make_unique<juce::Image::BitmapData> (coverage, inMask.getX(), inMask.getY(), inMask.getWidth(),
                                                              inMask.getHeight(), juce::Image::BitmapData::readOnly);

        // The colour at each of the 256 mask levels, as JUCE's blend with an extra alpha scales it.
        std::array<juce::PixelARGB, 256> levels;
        for (juce::uint32 level = 0; level < 256; ++level)
        {
            levels[level] = colour.getPixelARGB();
            levels[level].multiplyAlpha ((int) level);
        }

        for (int y = 0; y < area.getHeight(); ++y)
        {
            auto* out = reinterpret_cast<juce::PixelARGB*> (destination.getLinePointer (y));
            const auto* alpha = source.getLinePointer (y);
            const auto* inside = clip != nullptr ? clip->getLinePointer (y) : nullptr;

            for (int x = 0; x < area.getWidth(); ++x)
            {
                auto amount = (juce::uint32) alpha[x];

                if (inside != nullptr)
                    amount = (amount * inside[x] + 127) / 255;

                if (amount != 0)
                    out[x].blend (levels[amount]);
            }
        }
    }
}

//==============================================================================
juce::Array<QRVStackShadow> QRVNewShadows::getPresetLayers (QRVNewShadowsMode mode)
{
    juce::Array<QRVStackShadow> layers;

    for (const auto& preset : presetLayers)
        if (preset.mode == (int) mode)
            layers.add ({ juce::Colour (preset.argb), preset.offsetX, preset.offsetY, preset.radius, 0, preset.inner });

    return layers;
}

void QRVNewShadows::setShadowMode (QRVNewShadowsMode mode)
{
    if (mode == mMode)
        return;

    mLayers = getPresetLayers (mode);
    mMode = mode;
    mCacheValid = false;
}

void QRVNewShadows::addLayer (const QRVStackShadow& layer)
{
    mLayers.add (layer);
    mCacheValid = false;
}

void QRVNewShadows::setPathOffset (int x, int y) noexcept
{
    if (x == mPathOffsetX && y == mPathOffsetY)
        return;

    mPathOffsetX = x;
    mPathOffsetY = y;
    mCacheValid = false;
}

void QRVNewShadows::renderForPath (juce::Graphics& g, juce::Rectangle<int> area, juce::Path path)
{
    if (! area.isEmpty())
    {
        if (! mCacheValid)
            _renderCache (area, path);

        _drawCache (g, area);
    }

    mLastPath = std::move (path);
}

void QRVNewShadows::_drawCache (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // At a whole scale above one, whole points are whole screen pixels, so a copy drawn there lands
    // on the pixels the resampling would give. At one the cache is drawn pixel for pixel anyway; at
    // fractional scales the copy could fall between pixels and be resampled twice.
    const auto wholeScale = pixelScale >= 2.0f && pixelScale == std::round (pixelScale);

    if (! wholeScale || ! mCachedImage.isValid())
    {
        g.drawImage (mCachedImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                     0, 0, mCachedImage.getWidth(), mCachedImage.getHeight());
        return;
    }

    if (! mScreenImage.isValid() || mScreenScale != pixelScale || mScreenArea.getWidth() != area.getWidth()
        || mScreenArea.getHeight() != area.getHeight())
        _updateScreenImage (area, pixelScale);

    // The context's scale undoes the copy's: whole screen pixels, drawn as a blit.
    g.drawImageTransformed (mScreenImage, juce::AffineTransform::scale (1.0f / pixelScale).translated ((float) area.getX(), (float) area.getY()));
}

void QRVNewShadows::_updateScreenImage (juce::Rectangle<int> area, float pixelScale)
{
    const auto scale = juce::roundToInt (pixelScale);
    mScreenImage = juce::Image (juce::Image::ARGB, area.getWidth() * scale, area.getHeight() * scale, true);
    mScreenArea = area;
    mScreenScale = pixelScale;

    // The same resampling as drawing the cache straight into the area at this scale.
    juce::Graphics screen (mScreenImage);
    screen.addTransform (juce::AffineTransform::scale (pixelScale));
    screen.drawImage (mCachedImage, 0, 0, area.getWidth(), area.getHeight(), 0, 0, mCachedImage.getWidth(), mCachedImage.getHeight());
}

void QRVNewShadows::_renderCache (juce::Rectangle<int> area, const juce::Path& path)
{
    if (mCachedImage.isValid() && mCachedImage.getBounds() == area.withZeroOrigin())
        mCachedImage.clear (mCachedImage.getBounds());
    else
        mCachedImage = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);

    mScreenImage = {};

    auto moved = path;
    moved.applyTransform (juce::AffineTransform::translation ((float) mPathOffsetX, (float) mPathOffsetY));

    // A path that encloses nothing casts nothing, and would only make empty masks.
    if (! moved.getBounds().isEmpty())
        for (const auto& layer : mLayers)
            _renderLayer (mCachedImage.getBounds(), layer, moved);

    mCacheValid = true;
}

void QRVNewShadows::_renderLayer (juce::Rectangle<int> clipBounds, const QRVStackShadow& layer, const juce::Path& path)
{
    const auto radius = juce::jmax (0, layer.mRadius);
    const auto shape = wholePixelBounds (path);
    const auto margin = radius + 1;

    const juce::Rectangle<int> wanted { shape.getX() + layer.mOffsetX - margin, shape.getY() + layer.mOffsetY - margin,
                                        juce::jmax (0, shape.getWidth() + 2 * margin),
                                        juce::jmax (0, shape.getHeight() + 2 * margin) };
    const auto blurArea = wanted.getIntersection (clipBounds.expanded (margin));

    if (blurArea.getWidth() < 3 || blurArea.getHeight() < 3)
        return;

    juce::Image mask (juce::Image::SingleChannel, blurArea.getWidth(), blurArea.getHeight(), true);
    {
        juce::Graphics maskContext (mask);
        maskContext.setColour (juce::Colours::white);
        const auto transform = maskTransform (layer, blurArea, shape);

        if (layer.mInner)
            maskContext.strokePath (path, juce::PathStrokeType ((float) (2 * layer.mSpread + 1), juce::PathStrokeType::mitered,
                                                                juce::PathStrokeType::butt),
                                    transform);
        else
            maskContext.fillPath (path, transform);
    }

    QRVStackBlur::applyStackBlurBW (mask, (unsigned int) radius);

    // An inner layer shows only inside the shape: its mask is weighted by the shape's coverage.
    juce::Image coverage;

    if (layer.mInner)
    {
        coverage = juce::Image (juce::Image::SingleChannel, blurArea.getWidth(), blurArea.getHeight(), true);
        juce::Graphics coverageContext (coverage);
        coverageContext.setColour (juce::Colours::white);
        coverageContext.fillPath (path, juce::AffineTransform::translation ((float) -blurArea.getX(), (float) -blurArea.getY()));
    }

    compositeMask (mCachedImage, mask, coverage, blurArea.getPosition(), layer.mColour);
}
