#include "engine/dsp/filters/QRVTiravo_PathGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace QRVTiravo_PathGeometryTest
{
namespace
{

using Path = QRVTiravo_DSPPath;

namespace
{
    Path makePath (std::initializer_list<Path::Point> points)
    {
        Path path;
        for (const auto& point : points)
            path.points.add (point);
        return path;
    }

    /** The pieces of the path as JUCE flattens it, with their end distances summed in order. */
    struct Pieces
    {
        std::vector<juce::Line<float>> lines;
        std::vector<float> ends;
        float length = 0.0f;
    };

    Pieces flatten (const Path& path)
    {
        juce::Path curve;
        curve.startNewSubPath (path.points[0].x, path.points[0].y);

        for (int k = 1; k < path.points.size(); ++k)
            curve.quadraticTo (path.points[k].controlX, path.points[k].controlY, path.points[k].x, path.points[k].y);

        Pieces pieces;
        juce::PathFlatteningIterator iterator (curve, juce::AffineTransform(), QRVTiravo_PathGeometry::flatteningTolerance);

        while (iterator.next())
        {
            pieces.lines.emplace_back (iterator.x1, iterator.y1, iterator.x2, iterator.y2);
            pieces.length += pieces.lines.back().getLength();
            pieces.ends.push_back (pieces.length);
        }

        return pieces;
    }

    /** The point at a fraction by a search over all the pieces' ends, with the same arithmetic. */
    juce::Point<float> pointBySearch (const Pieces& pieces, float fraction)
    {
        const float distance = pieces.length * std::min (fraction, 1.0f);
        const auto index = (size_t) (std::lower_bound (pieces.ends.begin(), pieces.ends.end(), distance) - pieces.ends.begin());

        if (index == pieces.ends.size())
            return pieces.lines.back().getEnd();

        const auto& line = pieces.lines[index];
        const float start = index == 0 ? 0.0f : pieces.ends[index - 1];
        const float length = line.getLength();
        return length == 0.0f ? line.getStart() : line.getStart() + (line.getEnd() - line.getStart()) * ((distance - start) / length);
    }
}

//==============================================================================
// The point at a fraction is found from an index of the length rather than by a search over all
// pieces; it must be the very point the search gives, above all where a fraction falls on a
// piece's end or a share's start or a few float steps to either side of them, and over pieces of
// no length (a point repeated mid-path) and pieces of very different lengths (a sharp bend next
// to a long straight).
TEST (QRVTiravo_PathGeometry, PointsAreThoseOfASearchOverAllPieces)
{
    const Path paths[] = {
        makePath ({ { 0.1f, 0.9f, 0.0f, 0.0f }, { 0.9f, 0.8f, 0.12f, 0.0f } }),
        makePath ({ { 0.2f, 0.35f, 0.0f, 0.0f }, { 0.3f, 0.65f, 0.0f, 0.0f }, { 0.3f, 0.65f, 0.3f, 0.65f }, { 3.0f, 0.6f, 1.6f, 0.62f } }),
        makePath ({ { 0.5f, 0.5f, 0.0f, 0.0f }, { 0.52f, 0.5f, 0.51f, -2.4f }, { 0.6f, 0.1f, 0.56f, 0.3f } }),
    };

    for (const auto& path : paths)
    {
        const QRVTiravo_PathGeometry geometry (path);
        const auto pieces = flatten (path);
        ASSERT_EQ (geometry.getNumPieces(), pieces.ends.size());
        ASSERT_GT (pieces.ends.size(), 8u);

        std::vector<float> fractions;
        for (int k = 0; k <= 4000; ++k)
            fractions.push_back ((float) k / 4000.0f);

        // Each piece's end, and the fractions where an index of sharesPerPiece equal shares per
        // piece would start its shares, with their float neighbours.
        const auto numShares = pieces.ends.size() * QRVTiravo_PathGeometry::sharesPerPiece;
        std::vector<float> edges;
        for (const float end : pieces.ends)
            edges.push_back (end / pieces.length);
        for (size_t k = 0; k < numShares; ++k)
            edges.push_back ((float) k / (float) numShares);

        for (const float fraction : edges)
            for (float step = fraction, below = fraction, n = 0; n < 4; ++n)
            {
                fractions.insert (fractions.end(), { step, below });
                step = std::nextafter (step, 2.0f);
                below = std::nextafter (below, 0.0f);
            }

        for (const float fraction : fractions)
        {
            const auto expected = pointBySearch (pieces, fraction);
            const auto point = geometry.getPointAtFraction (fraction);
            ASSERT_EQ (point.x, expected.x) << "fraction " << fraction;
            ASSERT_EQ (point.y, expected.y) << "fraction " << fraction;
        }
    }
}

} // namespace
} // namespace QRVTiravo_PathGeometryTest
