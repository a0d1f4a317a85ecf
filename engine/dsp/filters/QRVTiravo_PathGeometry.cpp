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
    const auto end = std::lower_bound (mEndDistances.begin(), mEndDistances.end(), distance);

    if (end == mEndDistances.end())
        return mVertices.back();

    const auto index = (size_t) (end - mEndDistances.begin());
    const float pieceStart = index == 0 ? 0.0f : mEndDistances[index - 1];
    const auto from = mVertices[index], to = mVertices[index + 1];
    const float length = mPieceLengths[index];

    // juce::Line::getPointAlongLine, with the piece's length known.
    return length == 0.0f ? from : from + (to - from) * ((distance - pieceStart) / length);
}
