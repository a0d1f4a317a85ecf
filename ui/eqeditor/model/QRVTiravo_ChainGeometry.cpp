#include "ui/eqeditor/model/QRVTiravo_ChainGeometry.h"

#include <cmath>

namespace
{
    /** The tolerance of the flattening, that of juce::Path's own. */
    constexpr float flatteningTolerance = 0.6f;
    /** The hit test's reach, horizontally and vertically, in pixels. */
    constexpr float hitTestReach = 10.0f;
    /** The most one-pixel steps that keeping a segment inside may take. */
    constexpr int maxKeepInsideSteps = 10001;

    /** A quadratic segment flattened into straight pieces no farther than the tolerance from the
        curve: the second difference of a quadratic is constant, so n even pieces keep the chord
        error within |p0 - 2c + p1| / (4 n^2). Writes into a reused buffer. */
    void flattenQuadratic (juce::Point<float> p0, juce::Point<float> c, juce::Point<float> p1, std::vector<juce::Point<float>>& vertices)
    {
        const auto second = p0 - c * 2.0f + p1;
        const auto size = std::sqrt (second.x * second.x + second.y * second.y);
        const auto pieces = juce::jlimit (1, 4096, (int) std::ceil (std::sqrt (size / (4.0f * flatteningTolerance))));

        vertices.resize ((size_t) pieces + 1);
        for (int i = 0; i <= pieces; ++i)
        {
            const auto t = (float) i / (float) pieces;
            const auto u = 1.0f - t;
            vertices[(size_t) i] = p0 * (u * u) + c * (2.0f * u * t) + p1 * (t * t);
        }
    }

    /** Whether a piece crosses the horizontal line at y from x0 to x1 (a piece with one end on each
        side of it, or on it, meeting it within the span). */
    bool crossesHorizontal (juce::Point<float> a, juce::Point<float> b, float y, float x0, float x1) noexcept
    {
        if ((a.y < y && b.y < y) || (a.y > y && b.y > y))
            return false;
        const auto x = a.y == b.y ? a.x : a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
        return x >= x0 && x <= x1;
    }

    bool crossesVertical (juce::Point<float> a, juce::Point<float> b, float x, float y0, float y1) noexcept
    {
        return crossesHorizontal ({ a.y, a.x }, { b.y, b.x }, x, y0, y1);
    }

    /** The four lines one pixel outside the allowed area. */
    struct Border
    {
        float left, right, top, bottom;
    };

    /** Which border lines the flattened curve crosses: bit 0 left, 1 right, 2 top, 3 bottom. */
    int crossedLines (const std::vector<juce::Point<float>>& vertices, const Border& border) noexcept
    {
        int crossed = 0;
        for (size_t i = 1; i < vertices.size() && crossed != 15; ++i)
        {
            const auto a = vertices[i - 1];
            const auto b = vertices[i];
            if (crossesVertical (a, b, border.left, border.top, border.bottom))    crossed |= 1;
            if (crossesVertical (a, b, border.right, border.top, border.bottom))   crossed |= 2;
            if (crossesHorizontal (a, b, border.top, border.left, border.right))   crossed |= 4;
            if (crossesHorizontal (a, b, border.bottom, border.left, border.right)) crossed |= 8;
        }
        return crossed;
    }

    /** A centre limited to the area, on a whole pixel; one already inside stays as it is. */
    void limitCentre (juce::Point<float>& centre, float width, float top, float bottom) noexcept
    {
        const juce::Point<float> limited (juce::jlimit (0.0f, width, centre.x), juce::jlimit (top, bottom, centre.y));
        if (limited.roundToInt() != centre.roundToInt())
            centre = limited.roundToInt().toFloat();
    }

    bool isFinite (juce::Point<float> p) noexcept { return std::isfinite (p.x) && std::isfinite (p.y); }
}

namespace QRVTiravo_ChainGeometry
{
    int segmentAt (const Chain& chain, juce::Point<float> position)
    {
        if (chain.size() < 2)
            return -1;

        std::vector<juce::Point<float>> vertices;
        for (size_t segment = 1; segment < chain.size(); ++segment)
        {
            flattenQuadratic (chain[segment - 1].centre, chain[segment].control, chain[segment].centre, vertices);

            auto closest = vertices.front();
            auto closestDistance = closest.getDistanceSquaredFrom (position);
            for (size_t i = 1; i < vertices.size(); ++i)
            {
                const juce::Line<float> piece (vertices[i - 1], vertices[i]);
                const auto candidate = piece.getLength() > 0.0f ? piece.findNearestPointTo (position) : vertices[i];
                const auto distance = candidate.getDistanceSquaredFrom (position);
                if (distance < closestDistance)
                {
                    closest = candidate;
                    closestDistance = distance;
                }
            }

            if (std::abs (closest.x - position.x) < hitTestReach && std::abs (closest.y - position.y) < hitTestReach)
                return (int) segment;
        }

        return -1;
    }

    void keepInside (Chain& chain, float width, float top, float bottom)
    {
        if (chain.size() < 2)
            return;

        const Border border { -1.0f, width + 1.0f, (float) (int) top - 1.0f, (float) (int) bottom + 1.0f };
        std::vector<juce::Point<float>> vertices;

        for (size_t segment = 1; segment < chain.size(); ++segment)
        {
            auto& start = chain[segment - 1];
            auto& end = chain[segment];
            limitCentre (start.centre, width, top, bottom);
            limitCentre (end.centre, width, top, bottom);

            const auto p0 = start.centre;
            const auto p1 = end.centre;
            auto control = isFinite (end.control) ? end.control : (p0 + p1) * 0.5f;

            // A control point held far outside (the mouse may be anywhere on the screen) first
            // comes to the edge of a box whose every point the stepping below leaves well within
            // its limit: a curve bent further than the area's size beyond it crosses a border
            // line anyway, so only the last stretch is walked a pixel at a time.
            const auto reachX = width + 8.0f;
            const auto reachY = border.bottom - border.top + 8.0f;
            control = { juce::jlimit (border.left - reachX, border.right + reachX, control.x),
                        juce::jlimit (border.top - reachY, border.bottom + reachY, control.y) };

            for (int step = 0; step < maxKeepInsideSteps; ++step)
            {
                flattenQuadratic (p0, control, p1, vertices);
                const auto crossed = crossedLines (vertices, border);
                if (crossed == 0)
                    break;

                control.x += ((crossed & 1) != 0 ? 1.0f : 0.0f) - ((crossed & 2) != 0 ? 1.0f : 0.0f);
                control.y += ((crossed & 4) != 0 ? 1.0f : 0.0f) - ((crossed & 8) != 0 ? 1.0f : 0.0f);
            }

            end.control = control;
        }
    }
}
