#include "engine/node/QRVTiravo_StateTree.h"

#include "core/logging/QRVCoreLogSeam.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace
{
    using Tree = QRVTiravo_StateTree;

    constexpr int warnLevel = 3;

    juce::Identifier _indexed (const juce::String& prefix, int index)
    {
        return juce::Identifier (prefix + juce::String (index));
    }

    /** A stored number, 0 when absent; nothing when it is not finite ("nan" and "inf" parse). */
    std::optional<double> _readNumber (const juce::ValueTree& tree, const juce::Identifier& name)
    {
        const double value = tree.getProperty (name, 0.0);
        return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
    }

    /** A stored integer, limited to the range of int before the conversion. */
    std::optional<int> _readInt (const juce::ValueTree& tree, const juce::Identifier& name)
    {
        const auto value = _readNumber (tree, name);

        if (! value.has_value())
            return std::nullopt;

        constexpr auto lowest = (double) std::numeric_limits<int>::min();
        constexpr auto highest = (double) std::numeric_limits<int>::max();
        return (int) std::clamp (*value, lowest, highest);
    }

    float _limitedCoordinate (double value)
    {
        return (float) std::clamp (value, (double) QRVTiravo_DSPPath::lowestCoordinate,
                                   (double) QRVTiravo_DSPPath::highestCoordinate);
    }

    /** The points stored in a group: the leading ones whose x and y are both present, at most the
        count the group states and the cap. Missing control values read 0. */
    int _countStoredPoints (const juce::ValueTree& group, int statedCount)
    {
        const int limit = std::min (statedCount, Tree::maxPointsPerPath);
        int count = 0;

        while (count < limit
               && group.hasProperty (_indexed (Tree::POINT_X_NORM_PREFIX, count))
               && group.hasProperty (_indexed (Tree::POINT_Y_NORM_PREFIX, count)))
            ++count;

        return count;
    }

    /** One path from its group, or nothing when the group cannot give a usable path. */
    std::optional<QRVTiravo_DSPPath> _readPath (const juce::ValueTree& group, int index,
                                                QRVProcessorInterface* processorInterface)
    {
        auto reject = [&] (const juce::String& why) -> std::optional<QRVTiravo_DSPPath>
        {
            QRVCoreLogSeam::write (processorInterface, warnLevel,
                                   "Equaliser state: path " + juce::String (index) + " dropped: " + why);
            return std::nullopt;
        };

        const auto statedPoints = _readInt (group, Tree::NUM_POINTS_IDENTIFIER);
        const auto filterType = _readInt (group, Tree::FILTER_TYPE_IDENTIFIER);
        const auto routing = _readInt (group, Tree::FILTER_ROUTING_IDENTIFIER);
        const auto q = _readNumber (group, Tree::FILTER_WITH_GAIN_Q_IDENTIFIER);

        if (! statedPoints || ! filterType || ! routing || ! q)
            return reject ("a count, type, routing or Q is not a finite number");

        const int numPoints = _countStoredPoints (group, *statedPoints);

        if (numPoints <= 0)
            return reject ("it has no points");

        if (numPoints < *statedPoints)
            QRVCoreLogSeam::write (processorInterface, warnLevel,
                                   "Equaliser state: path " + juce::String (index) + " states "
                                   + juce::String (*statedPoints) + " points; " + juce::String (numPoints) + " loaded");

        QRVTiravo_DSPPath path;
        path.filterType = *filterType;
        path.routing = *routing;
        path.q = (float) std::clamp (*q, (double) Tree::lowestQ, (double) Tree::highestQ);
        path.points.ensureStorageAllocated (numPoints);

        for (int j = 0; j < numPoints; ++j)
        {
            const auto x = _readNumber (group, _indexed (Tree::POINT_X_NORM_PREFIX, j));
            const auto y = _readNumber (group, _indexed (Tree::POINT_Y_NORM_PREFIX, j));
            const auto controlX = _readNumber (group, _indexed (Tree::CONTROL_POINT_X_NORM_PREFIX, j));
            const auto controlY = _readNumber (group, _indexed (Tree::CONTROL_POINT_Y_NORM_PREFIX, j));

            if (! x || ! y || ! controlX || ! controlY)
                return reject ("point " + juce::String (j) + " is not a finite number");

            path.points.add ({ _limitedCoordinate (*x), _limitedCoordinate (*y),
                               _limitedCoordinate (*controlX), _limitedCoordinate (*controlY) });
        }

        return path;
    }

    QRVTiravo::DBYScale _readYScale (const juce::ValueTree& tiravo, QRVProcessorInterface* processorInterface)
    {
        const auto stored = _readInt (tiravo, Tree::CURRENT_Y_SCALE_IDENTIFIER);
        const int scale = std::clamp (stored.value_or (0), (int) QRVTiravo::Scale6dB, (int) QRVTiravo::Scale36dB);

        if (! stored || scale != *stored)
            QRVCoreLogSeam::write (processorInterface, warnLevel,
                                   "Equaliser state: Y scale " + tiravo[Tree::CURRENT_Y_SCALE_IDENTIFIER].toString()
                                   + " read as " + juce::String (scale));

        return static_cast<QRVTiravo::DBYScale> (scale);
    }
}

//==============================================================================
juce::Identifier QRVTiravo_StateTree::getGroupType (int index)
{
    return _indexed (POINT_GROUP_PREFIX, index);
}

void QRVTiravo_StateTree::write (juce::ValueTree nodeTree, const std::vector<QRVTiravo_DSPPath>& paths,
                                 QRVTiravo::DBYScale yScale)
{
    auto tiravo = nodeTree.getOrCreateChildWithName (TIRAVO_IDENTIFIER, nullptr);
    tiravo.removeAllChildren (nullptr);
    tiravo.removeAllProperties (nullptr);

    tiravo.setProperty (NUM_GROUPS_IDENTIFIER, (int) paths.size(), nullptr);
    tiravo.setProperty (CURRENT_Y_SCALE_IDENTIFIER, (int) yScale, nullptr);

    for (int i = 0; i < (int) paths.size(); ++i)
    {
        const auto& path = paths[(size_t) i];
        juce::ValueTree group (getGroupType (i));

        group.setProperty (NUM_POINTS_IDENTIFIER, path.points.size(), nullptr);
        group.setProperty (FILTER_TYPE_IDENTIFIER, path.filterType, nullptr);
        group.setProperty (FILTER_ROUTING_IDENTIFIER, path.routing, nullptr);
        group.setProperty (FILTER_WITH_GAIN_Q_IDENTIFIER, (double) path.q, nullptr);

        for (int j = 0; j < path.points.size(); ++j)
        {
            const auto& point = path.points.getReference (j);
            group.setProperty (_indexed (POINT_X_NORM_PREFIX, j), (double) point.x, nullptr);
            group.setProperty (_indexed (POINT_Y_NORM_PREFIX, j), (double) point.y, nullptr);
            group.setProperty (_indexed (CONTROL_POINT_X_NORM_PREFIX, j), (double) point.controlX, nullptr);
            group.setProperty (_indexed (CONTROL_POINT_Y_NORM_PREFIX, j), (double) point.controlY, nullptr);
        }

        tiravo.addChild (group, i, nullptr);
    }
}

QRVTiravo_StateTree::Contents QRVTiravo_StateTree::read (juce::ValueTree nodeTree, QRVProcessorInterface* processorInterface)
{
    Contents contents;
    const auto tiravo = nodeTree.getOrCreateChildWithName (TIRAVO_IDENTIFIER, nullptr);

    const auto stated = _readInt (tiravo, NUM_GROUPS_IDENTIFIER);
    const int statedGroups = stated.value_or (0);
    const int numGroups = std::clamp (std::min (statedGroups, tiravo.getNumChildren()), 0, maxPaths);

    if (! stated || numGroups != statedGroups)
        QRVCoreLogSeam::write (processorInterface, warnLevel,
                               "Equaliser state: " + tiravo[NUM_GROUPS_IDENTIFIER].toString() + " paths stated, "
                               + juce::String (tiravo.getNumChildren()) + " stored; " + juce::String (numGroups) + " read");

    contents.paths.reserve ((size_t) numGroups);

    // Groups are taken by position; their names are not examined.
    for (int i = 0; i < numGroups; ++i)
        if (auto path = _readPath (tiravo.getChild (i), i, processorInterface))
            contents.paths.push_back (std::move (*path));

    contents.yScale = _readYScale (tiravo, processorInterface);
    return contents;
}
