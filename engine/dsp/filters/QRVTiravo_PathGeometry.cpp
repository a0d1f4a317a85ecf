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

    mVertices.push_back (_limited (first.x, first.y));

    juce::PathFlatteningIterator pieces (curve, juce::AffineTransform(), flatteningTolerance);

    while (pieces.next())
    {
        const juce::Line<float> piece (pieces.x1, pieces.y1, pieces.x2, pieces.y2);
        const float length = piece.getLength();
        mLength += length;
        mEndDistances.push_back (mLength);
        mPieceLengths.push_back (length);
        mVertices.push_back (piece.getEnd());
    }

    _makeShareIndex();
}

void QRVTiravo_PathGeometry::_makeShareIndex()
{
    const size_t numShares = mEndDistances.size();

    if (numShares == 0 || ! (mLength > 0.0f))
        return;

    mSharesPerLength = (float) numShares / mLength;
    mFirstPieceOfShare.resize (numShares);

    for (size_t k = 0; k < numShares; ++k)
    {
        const auto first = std::lower_bound (mEndDistances.begin(), mEndDistances.end(), (float) k / mSharesPerLength);
        mFirstPieceOfShare[k] = (uint32_t) std::min ((size_t) (first - mEndDistances.begin()), numShares - 1);
    }
}

juce::Point<float> QRVTiravo_PathGeometry::getPointAtFraction (float fraction) const noexcept
{
    if (mVertices.empty())
        return {};

    if (mLength <= 0.0f || ! (fraction > 0.0f))
        return mVertices.front();

    return _getPointAtDistance (mLength * std::min (fraction, 1.0f));
}

juce::Point<float> QRVTiravo_PathGeometry::_getPointAtDistance (float distance) const noexcept
{
    // The first piece whose end lies at or beyond the distance holds the point.
    const auto index = _findPiece (distance);

    if (index == mEndDistances.size())
        return mVertices.back();

    const float pieceStart = index == 0 ? 0.0f : mEndDistances[index - 1];
    const auto from = mVertices[index], to = mVertices[index + 1];
    const float length = mPieceLengths[index];

    // juce::Line::getPointAlongLine, with the piece's length known.
    return length == 0.0f ? from : from + (to - from) * ((distance - pieceStart) / length);
}

size_t QRVTiravo_PathGeometry::_findPiece (float distance) const noexcept
{
    // Callers pass distances from 0 to the length (only they reach here, with a length above 0).
    const size_t numPieces = mEndDistances.size();
    const auto share = std::min ((size_t) (distance * mSharesPerLength), numPieces - 1);
    size_t index = mFirstPieceOfShare[share];

    // On from the share's first piece past those that end before the distance (on average one
    // piece per share), back where the rounding of the share's start put the distance before it:
    // the end distances never decrease, so this is the piece std::lower_bound finds.
    while (index > 0 && mEndDistances[index - 1] >= distance)
        --index;

    while (index < numPieces && mEndDistances[index] < distance)
        ++index;

    return index;
}
