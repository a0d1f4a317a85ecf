#include "ui/eqeditor/QRVTiravo_Helpers.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/eqeditor/QRVTiravoComponent.h"
#include "ui/eqeditor/QRVTiravo_UIPath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    /** The tolerance of juce::Path's own flattening, which the hit test uses. */
    constexpr float hitTestTolerance = 0.6f;
    /** The hit test's reach, horizontally and vertically, in pixels. */
    constexpr float hitTestReach = 10.0f;
    /** The most one-pixel steps that keeping a segment inside may take. */
    constexpr int maxSanitizeSteps = 10001;
    /** The gain whose rows points keep within, whatever the scale. */
    constexpr float outerGain = 36.0f;

    /** A quadratic segment flattened into straight pieces no farther than the tolerance from the
        curve: the second difference of a quadratic is constant, so n even pieces keep the chord
        error within |p0 - 2c + p1| / (4 n^2). Writes into a reused buffer: no allocation once it
        has grown. */
    void flattenQuadratic (juce::Point<float> p0, juce::Point<float> c, juce::Point<float> p1, float tolerance,
                           std::vector<juce::Point<float>>& vertices)
    {
        const auto second = p0 - c * 2.0f + p1;
        const auto size = std::sqrt (second.x * second.x + second.y * second.y);
        const auto pieces = juce::jlimit (1, 4096, (int) std::ceil (std::sqrt (size / (4.0f * tolerance))));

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
            if (crossesVertical (a, b, border.left, border.top, border.bottom))   crossed |= 1;
            if (crossesVertical (a, b, border.right, border.top, border.bottom))  crossed |= 2;
            if (crossesHorizontal (a, b, border.top, border.left, border.right))  crossed |= 4;
            if (crossesHorizontal (a, b, border.bottom, border.left, border.right)) crossed |= 8;
        }
        return crossed;
    }

    /** Limits a point's centre to the area; a point that had to move takes the limited place as
        its exact position too, so that nothing later puts it back outside. */
    void limitPoint (QRVTiravo_UIPointBase& point, float width, float top, float bottom)
    {
        const auto centre = point.getPosition().toFloat();
        const juce::Point<float> limited (juce::jlimit (0.0f, width, centre.x), juce::jlimit (top, bottom, centre.y));
        if (limited.roundToInt() != point.getPosition())
            point.placeAt (limited.roundToInt().toFloat());
    }

    bool isFinite (juce::Point<float> p) noexcept { return std::isfinite (p.x) && std::isfinite (p.y); }

}

namespace QRVTiravo_Helpers
{
    juce::Colour getColourForIndex (int index)
    {
        using namespace QRVInterfaceDefines::Colors;
        static const std::array<juce::Colour, 6> table { RED_100, GREEN_100, YELLOW_100, ORANGE_100, TEAL_200, PINK_100 };

        if (index < 0)
            return juce::Colours::transparentBlack;

        auto colour = table[(size_t) (index % 6)];
        for (int cycle = 0; cycle < index / 6; ++cycle)
            colour = brighter (colour);
        return colour;
    }

    juce::Colour brighter (juce::Colour colour)
    {
        const auto channel = [] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) / 1.4f); };
        return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()), colour.getAlpha());
    }

    juce::Colour darker (juce::Colour colour)
    {
        const auto channel = [] (juce::uint8 v) { return (juce::uint8) ((float) v / 1.4f); };
        return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()), colour.getAlpha());
    }

    void sanitizePath (QRVTiravo_UIPath* path, juce::Rectangle<int> graphBounds, float maxGain, bool visibleRangeOnly)
    {
        if (path == nullptr || path->getNumPoints() < 2 || ! (maxGain > 0.0f))
            return;

        const auto width = (float) graphBounds.getWidth();
        const auto height = (float) graphBounds.getHeight();
        const auto top = visibleRangeOnly ? 0.0f : gainToY (outerGain, maxGain, height);
        const auto bottom = visibleRangeOnly ? height : gainToY (-outerGain, maxGain, height);

        const Border border { -1.0f, width + 1.0f, (float) (int) top - 1.0f, (float) (int) bottom + 1.0f };
        std::vector<juce::Point<float>> vertices;

        for (int segment = 1; segment < path->getNumPoints(); ++segment)
        {
            auto& start = *path->getPoint (segment - 1);
            auto& end = *path->getPoint (segment);
            limitPoint (start, width, top, bottom);
            limitPoint (end, width, top, bottom);

            const auto p0 = start.getPosition().toFloat();
            const auto p1 = end.getPosition().toFloat();
            auto control = end.mControlPoint;

            if (! isFinite (control))
                control = (p0 + p1) * 0.5f;

            // A control point held far outside (the mouse may be anywhere on the screen) first
            // comes to the edge of a box whose every point the stepping below leaves well within
            // its limit: a curve bent further than the area's size beyond it crosses a border
            // line anyway, so only the last stretch is walked a pixel at a time.
            const auto reachX = width + 8.0f;
            const auto reachY = border.bottom - border.top + 8.0f;
            control = { juce::jlimit (border.left - reachX, border.right + reachX, control.x),
                        juce::jlimit (border.top - reachY, border.bottom + reachY, control.y) };

            for (int step = 0; step < maxSanitizeSteps; ++step)
            {
                flattenQuadratic (p0, control, p1, hitTestTolerance, vertices);
                const auto crossed = crossedLines (vertices, border);
                if (crossed == 0)
                    break;

                control.x += ((crossed & 1) != 0 ? 1.0f : 0.0f) - ((crossed & 2) != 0 ? 1.0f : 0.0f);
                control.y += ((crossed & 4) != 0 ? 1.0f : 0.0f) - ((crossed & 8) != 0 ? 1.0f : 0.0f);
            }

            end.mControlPoint = control;
        }
    }

    int hitTestCurve (QRVTiravo_UIPath* path, const juce::MouseEvent& event)
    {
        if (path == nullptr || path->getGraph() == nullptr)
            return -1;

        const juce::Component* graph = path->getGraph();
        return hitTestCurve (path, graph->getLocalPoint (event.eventComponent, event.position));
    }

    int hitTestCurve (QRVTiravo_UIPath* path, juce::Point<float> position)
    {
        if (path == nullptr || path->getNumPoints() < 2)
            return -1;

        std::vector<juce::Point<float>> vertices;

        for (int segment = 1; segment < path->getNumPoints(); ++segment)
        {
            const auto* end = path->getPoint (segment);
            flattenQuadratic (path->getPoint (segment - 1)->getPosition().toFloat(), end->mControlPoint,
                              end->getPosition().toFloat(), hitTestTolerance, vertices);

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
                return segment;
        }

        return -1;
    }
}
