#pragma once

#include <juce_graphics/juce_graphics.h>

/** The one-channel Stack Blur that the shadow renderer softens its masks with.

    Each output pixel is the mean of its row (then column) neighbours within the radius, weighted
    as a triangle (1, 2, ..., r + 1, ..., 2, 1); pixels beyond an edge repeat the edge pixel. The
    division by the sum of weights, (r + 1)^2, is a multiply by `stackblur_mul[r]` and a right shift
    by `stackblur_shr[r]`, so everything runs in unsigned 32-bit integers.
*/
namespace QRVStackBlur
{
    /** The published multipliers, indexed by the radius (0 to 254). */
    extern const unsigned short stackblur_mul[255];
    /** The published shifts that go with them. */
    extern const unsigned char stackblur_shr[255];

    /** Blurs a single-channel image in place: every row, then every column. The radius is limited
        to 254, and radii below 3 blur as 2. An empty image, or one of another format, is left as
        it is. Message thread (any thread that owns the image); allocates a little working memory
        for the column pass. */
    void applyStackBlurBW (juce::Image& image, unsigned int radius);
}
