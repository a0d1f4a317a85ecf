#pragma once

#include <juce_graphics/juce_graphics.h>

/** One layer of a layered shadow: the shape, grown or outlined by the spread, moved by the
    offset, blurred with the radius and tinted with the colour (whose alpha scales the blurred
    mask). An outer layer falls outside the shape, an inner one inside it. A plain record. */
struct QRVStackShadow
{
    juce::Colour mColour;
    int mOffsetX = 0;
    int mOffsetY = 0;
    /** The blur radius; the layer also keeps this margin (plus one pixel) around the shape. */
    int mRadius = 0;
    /** Growth of an outer layer's shape, or inset and outline width of an inner one. */
    int mSpread = 0;
    bool mInner = false;

    bool operator== (const QRVStackShadow& other) const noexcept
    {
        return mColour == other.mColour && mOffsetX == other.mOffsetX && mOffsetY == other.mOffsetY
            && mRadius == other.mRadius && mSpread == other.mSpread && mInner == other.mInner;
    }

    bool operator!= (const QRVStackShadow& other) const noexcept { return ! (*this == other); }
};
