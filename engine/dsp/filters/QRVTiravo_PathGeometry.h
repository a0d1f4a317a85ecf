#pragma once

#include "engine/dsp/filters/QRVTiravo_DSPPath.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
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

    /** Equal shares the length is cut into per piece, for finding a point (see Piece). */
    static constexpr size_t sharesPerPiece = 4;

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

        The length is also cut into sharesPerPiece equal shares per piece: share k starts at the
        distance k / mSharesPerLength, and mFirstOfShare[k] is the first piece that ends at or
        beyond that distance. A point is then found at or a piece from where its share points,
        rather than by a search over all of them on every placement. Shares as long as a piece on
        average left several short pieces (a sharp bend) in one share, each a step further on a
        chain of dependent loads; a quarter of that mostly holds one piece's end at most. */
    struct alignas (32) Piece
    {
        float start, end, length;
        juce::Point<float> from, toEnd;
    };

    std::vector<Piece> mPieces;
    std::vector<uint32_t> mFirstOfShare;
    juce::Point<float> mFirstVertex, mLastVertex;
    bool mHasPoints = false;
    float mSharesPerLength = 0.0f;
    float mLength = 0.0f;
};

//==============================================================================
// Inline: a placement asks every path for its point on every block.
inline juce::Point<float> QRVTiravo_PathGeometry::getPointAtFraction (float fraction) const noexcept
{
    if (! mHasPoints)
        return {};

    if (mLength <= 0.0f || ! (fraction > 0.0f))
        return mFirstVertex;

    return _getPointAtDistance (mLength * std::min (fraction, 1.0f));
}

inline juce::Point<float> QRVTiravo_PathGeometry::_getPointAtDistance (float distance) const noexcept
{
    // The first piece whose end lies at or beyond the distance holds the point.
    const auto index = _findPiece (distance);

    if (index == mPieces.size())
        return mLastVertex;

    const auto& piece = mPieces[index];

    // juce::Line::getPointAlongLine, with the piece's length known.
    return piece.length == 0.0f ? piece.from : piece.from + piece.toEnd * ((distance - piece.start) / piece.length);
}

inline size_t QRVTiravo_PathGeometry::_findPiece (float distance) const noexcept
{
    // Callers pass distances from 0 to the length (only they reach here, with a length above 0).
    const size_t numPieces = mPieces.size();
    const auto share = std::min ((size_t) (distance * mSharesPerLength), mFirstOfShare.size() - 1);
    size_t index = mFirstOfShare[share];

    // On from the share's first piece past those that end before the distance (mostly none or
    // one), back where the rounding of the share's start put the distance before it:
    // the end distances never decrease, so this is the piece std::lower_bound finds.
    while (index > 0 && mPieces[index].start >= distance)
        --index;

    while (index < numPieces && mPieces[index].end < distance)
        ++index;

    return index;
}
