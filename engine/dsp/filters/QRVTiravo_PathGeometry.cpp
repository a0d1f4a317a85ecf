/*
 * Flattens a path's points into straight pieces that carry their running start and end distances,
 * then builds a table leading from equal shares of the total length to pieces. The order matters:
 * coordinates are limited before flattening, and the table needs the final length and piece count.
 */
#include "engine/dsp/filters/QRVTiravo_PathGeometry.h"

#include <algorithm>

namespace
{
    float _limitCoordinate (float value) noexcept
    {
        // Written so that NaN lands on the low end too.
        if (! (value >= QRVTiravo_DSPPath::lowestCoordinate))
            return QRVTiravo_DSPPath::lowestCoordinate;

        return std::min (value, QRVTiravo_DSPPath::highestCoordinate);
    }

    juce::Point<float> _limited (float x, float y) noexcept
    {
        return { _limitCoordinate (x), _limitCoordinate (y) };
    }
}

QRVTiravo_PathGeometry::QRVTiravo_PathGeometry (const QRVTiravo_DSPPath& path)
{
    if (path.points.isEmpty())
        return;

    juce::Path curve;
    const auto& first = path.points.getReference (0);
    curve.startNewSubPath (_limited (first.x, first.y));

    for (int k = 1; k < path.points.size(); ++k)
    {
        const auto& point = path.points.getReference (k);
        curve.quadraticTo (_limited (point.controlX, point.controlY), _limited (point.x, point.y));
    }

    mFirstVertex = mLastVertex = _limited (first.x, first.y);
    mHasPoints = true;

    juce::PathFlatteningIterator iterator (curve, juce::AffineTransform(), flatteningTolerance);

    while (iterator.next())
    {
        const juce::Line<float> line (iterator.x1, iterator.y1, iterator.x2, iterator.y2);
        const float length = line.getLength();
        const float start = mLength;
        // The last piece's end is this same running sum, so it equals mLength exactly and a
        // fraction of 1 still finds a piece.
        mLength += length;

        // From where the last piece ended, so that the chain has no gaps.
        const auto end = line.getEnd();
        mPieces.push_back ({ start, mLength, length, mLastVertex, end - mLastVertex });
        mLastVertex = end;
    }

    _makeShareIndex();
}

// Pieces of length 1, 1 and 2 give 12 shares, 3 per unit of length: share 3 starts at 1.0 and
// keeps piece 0, which ends there; share 4 starts at about 1.33 and gets piece 1.
void QRVTiravo_PathGeometry::_makeShareIndex()
{
    const size_t numPieces = mPieces.size();
    const size_t numShares = numPieces * sharesPerPiece;

    // The table can stay empty: getPointAtFraction answers a zero length before looking for a
    // piece.
    if (numShares == 0 || ! (mLength > 0.0f))
        return;

    mFirstOfShare.resize (numShares);

    mSharesPerLength = (float) numShares / mLength;

    // The shares' starts grow, and so do the pieces' ends: one pass over both.
    size_t first = 0;

    for (size_t k = 0; k < numShares; ++k)
    {
        const float shareStart = (float) k / mSharesPerLength;

        while (first < numPieces && mPieces[first].end < shareStart)
            ++first;

        mFirstOfShare[k] = (uint32_t) std::min (first, numPieces - 1);
    }
}

