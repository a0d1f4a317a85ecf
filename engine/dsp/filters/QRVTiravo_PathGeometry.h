#pragma once

#include "engine/dsp/filters/QRVTiravo_DSPPath.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

/** A path's chain of quadratic segments flattened into straight pieces (tolerance 0.001, as
    juce::Path measures length), so that the point at a fraction of the chain's arc length can be
    found on the audio thread without building anything there.

    Coordinates are limited to the span a path can legitimately reach (NaN to its low end), which
    also bounds the number of pieces a strongly bent segment flattens into. */
class QRVTiravo_PathGeometry
{
public:
    static constexpr float flatteningTolerance = 0.001f;

    /** Flattens the path's points. Allocates; call it off the audio thread. */
    explicit QRVTiravo_PathGeometry (const QRVTiravo_DSPPath& path);

    /** False for a path without points; such a path has no position. */
    bool hasPoints() const noexcept       { return mHasPoints; }

    /** The arc length of the flattened chain; 0 for a single point. */
    float getLength() const noexcept      { return mLength; }

    size_t getNumPieces() const noexcept  { return mPieces.size(); }

    /** The point at the given fraction of the arc length: 0 is the first point, 1 the last one;
        fractions beyond the ends stay at the ends. A chain of length 0 sits at its first point.
        Audio thread safe: never allocates. */
    juce::Point<float> getPointAtFraction (float fraction) const noexcept;

private:
    juce::Point<float> _getPointAtDistance (float distance) const noexcept;
    /** The first piece whose end lies at or beyond the distance (std::lower_bound over the end
        distances), found from the piece its share of the length points to. */
    size_t _findPiece (float distance) const noexcept;
    void _makeShareIndex();

    /** A straight piece, with all that finding a point on it takes in half a cache line: where
        it starts and ends along the chain, its length as juce::Line measures it (so that no
        square root is taken), its start point and the way to its end point.

        The length is also cut into as many equal shares as there are pieces: share k starts at
        the distance k / mSharesPerLength, and firstOfShare of piece k is the first piece that
        ends at or beyond that distance. A point is then found a piece or two from where its
        share points, rather than by a search over all of them on every placement. */
    struct alignas (32) Piece
    {
        float start, end, length;
        juce::Point<float> from, toEnd;
        uint32_t firstOfShare;
    };

    std::vector<Piece> mPieces;
    juce::Point<float> mFirstVertex, mLastVertex;
    bool mHasPoints = false;
    float mSharesPerLength = 0.0f;
    float mLength = 0.0f;
};
