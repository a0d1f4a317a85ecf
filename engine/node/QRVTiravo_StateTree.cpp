/*
 * Converts the equaliser's path list and Y scale to and from a child of the node's state tree, and
 * strips stored trees down to the content the node knows. Writing rebuilds that child from
 * scratch, one group per path; reading goes through helpers that turn each stored value into a
 * finite, range-limited number or reject the path it belongs to. Pruning is a separate pass that
 * copies accepted properties and groups into a new tree and counts the rest for one log line.
 * Reader, writer and pruning share the same identifiers, prefixes and caps, so a change to the
 * stored layout has to be made in all three.
 */
#include "engine/node/QRVTiravo_StateTree.h"

#include "core/logging/QRVCoreLogSeam.h"
#include "core/parameters/QRVParameterTable.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"
#include "definitions/QRVTiravoNodeInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace
{
    using Tree = QRVTiravo_StateTree;

    constexpr int warnLevel = 3;

    // Builds names such as prefix "p" with index 3 giving "p3". Both the writer and the reader go
    // through it, which keeps their property names identical.
    juce::Identifier _indexed (const juce::String& prefix, int index)
    {
        return juce::Identifier (prefix + juce::String (index));
    }

    /** A stored number, 0 when absent; nothing when it is not finite ("nan" and "inf" parse). */
    std::optional<double> _readNumber (const juce::ValueTree& tree, const juce::Identifier& name)
    {
        const double value = tree.getProperty (name, 0.0);
        // An absent property has already become 0.0 here, so an empty result means the value was
        // present but not finite. Callers can therefore treat "missing" as a plain zero.
        return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
    }

    /** A stored integer, limited to the range of int before the conversion. */
    std::optional<int> _readInt (const juce::ValueTree& tree, const juce::Identifier& name)
    {
        const auto value = _readNumber (tree, name);

        if (! value.has_value())
            return std::nullopt;

        // Converting a double outside the range of int is undefined behaviour, so the clamp must
        // come before the cast. A stored 3000000000 becomes 2147483647, and a stored 2.9 is cut to
        // 2.
        constexpr auto lowest = (double) std::numeric_limits<int>::min();
        constexpr auto highest = (double) std::numeric_limits<int>::max();
        return (int) std::clamp (*value, lowest, highest);
    }

    // Clamps while still in double and narrows afterwards, so a huge but finite value such as
    // 1e300 ends at the highest coordinate instead of overflowing float. The input must be finite,
    // because a NaN would pass through the clamp.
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

        // Stops at the first gap: with 5 stated and x and y present for 0, 1 and 3, the result is
        // 2. A zero or negative stated count gives 0 without looking anything up. Presence is all
        // that is tested here; whether the values are finite is checked when the points are read.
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
        // Logs the reason and returns the empty result, so each failed check can leave the
        // function in one statement.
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

        // These optionals are empty only for non-finite values. A group without a point count
        // passes this test with a count of 0 and is turned away by the check for points below.
        if (! statedPoints || ! filterType || ! routing || ! q)
            return reject ("a count, type, routing or Q is not a finite number");

        const int numPoints = _countStoredPoints (group, *statedPoints);

        if (numPoints <= 0)
            return reject ("it has no points");

        // A shortfall is reported but does not cost the path: the leading points that were found
        // are still loaded.
        if (numPoints < *statedPoints)
            QRVCoreLogSeam::write (processorInterface, warnLevel,
                                   "Equaliser state: path " + juce::String (index) + " states "
                                   + juce::String (*statedPoints) + " points; " + juce::String (numPoints) + " loaded");

        QRVTiravo_DSPPath path;
        path.filterType = *filterType;
        path.routing = *routing;
        path.q = (float) std::clamp (*q, (double) Tree::lowestQ, (double) Tree::highestQ);
        // The size comes from the counted points, not the stated number, so a damaged count in the
        // millions cannot cause a large allocation.
        path.points.ensureStorageAllocated (numPoints);

        for (int j = 0; j < numPoints; ++j)
        {
            const auto x = _readNumber (group, _indexed (Tree::POINT_X_NORM_PREFIX, j));
            const auto y = _readNumber (group, _indexed (Tree::POINT_Y_NORM_PREFIX, j));
            const auto controlX = _readNumber (group, _indexed (Tree::CONTROL_POINT_X_NORM_PREFIX, j));
            const auto controlY = _readNumber (group, _indexed (Tree::CONTROL_POINT_Y_NORM_PREFIX, j));

            // One bad coordinate drops the whole path, including the points already added to it.
            // The count has established that x and y exist, so the default of 0 can apply only to
            // the control values.
            if (! x || ! y || ! controlX || ! controlY)
                return reject ("point " + juce::String (j) + " is not a finite number");

            path.points.add ({ _limitedCoordinate (*x), _limitedCoordinate (*y),
                               _limitedCoordinate (*controlX), _limitedCoordinate (*controlY) });
        }

        return path;
    }

    // Falls back to 0 when the stored value is not finite, then clamps into the range from
    // Scale6dB to Scale36dB before the cast to the enum. Unlike a bad path, a bad scale is
    // replaced and logged, and the load goes on.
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
namespace
{
    /** Whether the name is the prefix followed by a decimal number below the limit. */
    bool _isIndexed (const juce::String& name, const juce::String& prefix, int limit)
    {
        if (! name.startsWith (prefix))
            return false;

        const auto digits = name.substring (prefix.length());
        // At most four digits keeps the number far inside the range of int, and the digits-only
        // test rules out signs, spaces and longer names that merely begin with the prefix. With a
        // limit of 64, "63" after the prefix passes while "64", "-1" and "3a" fail.
        return digits.isNotEmpty() && digits.length() <= 4 && digits.containsOnly ("0123456789")
               && digits.getIntValue() < limit;
    }

    /** The most modulation slots whose settings a node tree keeps. */
    constexpr int maxModulationSlots = 64;

    /** The parameters' mapping selectors and modulation setting stems, read once from the table. */
    struct ParameterPropertyNames
    {
        juce::StringArray selectors, stems;

        ParameterPropertyNames()
        {
            for (int index = 0; index < QRVParameters::NUM_PARAMETERS; ++index)
            {
                const auto info = QRVParameters::getParameterInfo (index);
                if (info.mappingSelectorProperty.isNotEmpty())
                    selectors.add (info.mappingSelectorProperty);

                for (const auto& stem : info.modIdentifierStems)
                    if (stem.isNotEmpty())
                        stems.add (stem);
            }
        }
    };

    bool _isParameterProperty (const juce::String& name)
    {
        // Built on the first call and reused afterwards; the language makes this initialisation
        // safe when several threads arrive at once.
        static const ParameterPropertyNames names;

        if (names.selectors.contains (name))
            return true;

        for (const auto& stem : names.stems)
            if (_isIndexed (name, stem, maxModulationSlots))
                return true;

        return false;
    }

    // Accepts the four fixed names of a group and the indexed point names below the same cap the
    // reader applies, so pruning keeps no point that reading would skip.
    bool _isGroupProperty (const juce::Identifier& name)
    {
        if (name == Tree::NUM_POINTS_IDENTIFIER || name == Tree::FILTER_TYPE_IDENTIFIER
            || name == Tree::FILTER_ROUTING_IDENTIFIER || name == Tree::FILTER_WITH_GAIN_Q_IDENTIFIER)
            return true;

        const auto text = name.toString();
        for (const auto* prefix : { &Tree::POINT_X_NORM_PREFIX, &Tree::POINT_Y_NORM_PREFIX,
                                    &Tree::CONTROL_POINT_X_NORM_PREFIX, &Tree::CONTROL_POINT_Y_NORM_PREFIX })
            if (_isIndexed (text, *prefix, Tree::maxPointsPerPath))
                return true;

        return false;
    }

    /** What a pruning dropped, for its log line. */
    struct Dropped
    {
        int properties = 0;
        int children = 0;
    };

    /** A copy of the tree with the properties that pass the test, without children. */
    template <typename Test>
    juce::ValueTree _withPropertiesOnly (const juce::ValueTree& tree, Test&& isKept, Dropped& dropped)
    {
        // The copy is a new tree with no parent, so the source stays as it was. Children are
        // neither copied nor counted here; the callers account for them.
        juce::ValueTree copy (tree.getType());

        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);

            // Duplicated attributes of a damaged document give a name twice; the first one counts.
            if (isKept (name) && ! copy.hasProperty (name))
                copy.setProperty (name, tree[name], nullptr);
            else
                ++dropped.properties;
        }

        return copy;
    }

    // Keeps groups in their stored order, which matters because reading takes them by position.
    // The stated group count is copied unchanged even when groups are dropped; reading then limits
    // it to the groups present.
    juce::ValueTree _prunedTiravo (const juce::ValueTree& tiravo, Dropped& dropped)
    {
        auto copy = _withPropertiesOnly (tiravo, [] (const juce::Identifier& name)
        {
            return name == Tree::NUM_GROUPS_IDENTIFIER || name == Tree::CURRENT_Y_SCALE_IDENTIFIER;
        }, dropped);

        for (const auto& group : tiravo)
        {
            // The cap is compared with the groups kept so far, so an unrelated child in between
            // does not use up a place.
            if (copy.getNumChildren() >= Tree::maxPaths || ! group.getType().toString().startsWith (Tree::POINT_GROUP_PREFIX))
            {
                ++dropped.children;
                continue;
            }

            copy.appendChild (_withPropertiesOnly (group, _isGroupProperty, dropped), nullptr);
            // A group's own children are left behind by the property copy, so they are added to
            // the count here, direct children only.
            dropped.children += group.getNumChildren();
        }

        return copy;
    }
}

// Serves as the filter for the node's top-level properties: the base class's names, the node's own
// five, and the parameters' selectors and modulation settings. A new node property has to be
// accepted here, or pruning drops it from stored states.
bool QRVTiravo_StateTree::isNodeProperty (const juce::Identifier& name)
{
    using namespace QRVTiravoNodeInfo;

    for (const auto& base : QRVNodeBasePropertyIdentifiers)
        if (name == base)
            return true;

    for (const auto& own : { ParallelModePropertyIdentifier, SoloFilterDifferencePropertyIdentifier, AdaptiveQModePropertyIdentifier,
                             InputSendModePropertyIdentifier, LimitingOptionPropertyIdentifier })
        if (name == own)
            return true;

    return _isParameterProperty (name.toString());
}

// Returns a pruned copy and leaves the given tree untouched; an invalid tree is handed straight
// back.
juce::ValueTree QRVTiravo_StateTree::keepKnownContent (const juce::ValueTree& nodeTree, QRVProcessorInterface* processorInterface)
{
    if (! nodeTree.isValid())
        return nodeTree;

    Dropped dropped;
    auto copy = _withPropertiesOnly (nodeTree, isNodeProperty, dropped);

    for (const auto& child : nodeTree)
    {
        // The first equaliser child wins. A second one counts as dropped, like a child of any
        // other type.
        if (child.hasType (TIRAVO_IDENTIFIER) && ! copy.getChildWithName (TIRAVO_IDENTIFIER).isValid())
            copy.appendChild (_prunedTiravo (child, dropped), nullptr);
        else
            ++dropped.children;
    }

    if (dropped.properties > 0 || dropped.children > 0)
        QRVCoreLogSeam::write (processorInterface, warnLevel,
                               "Node state: dropped " + juce::String (dropped.properties) + " unknown properties and "
                               + juce::String (dropped.children) + " unknown children");

    return copy;
}

juce::Identifier QRVTiravo_StateTree::getGroupType (int index)
{
    return _indexed (POINT_GROUP_PREFIX, index);
}

void QRVTiravo_StateTree::write (juce::ValueTree nodeTree, const std::vector<QRVTiravo_DSPPath>& paths,
                                 QRVTiravo::DBYScale yScale)
{
    auto tiravo = nodeTree.getOrCreateChildWithName (TIRAVO_IDENTIFIER, nullptr);
    // The child itself stays and its contents are cleared first. Without this, saving 2 paths over
    // 4 would leave two old groups behind the new ones.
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

        // The group is attached once it is complete, so listeners on the node tree see one added
        // child rather than each property. Inserting at i makes the position equal the path's
        // index, which reading depends on.
        tiravo.addChild (group, i, nullptr);
    }
}

QRVTiravo_StateTree::Contents QRVTiravo_StateTree::read (juce::ValueTree nodeTree, QRVProcessorInterface* processorInterface)
{
    Contents contents;
    // Creates an empty equaliser child when there is none. A ValueTree is a handle to shared data,
    // so the caller's tree gains that child even though it was passed by value.
    const auto tiravo = nodeTree.getOrCreateChildWithName (TIRAVO_IDENTIFIER, nullptr);

    const auto stated = _readInt (tiravo, NUM_GROUPS_IDENTIFIER);
    const int statedGroups = stated.value_or (0);
    // The smaller of the stated and stored counts applies, held between 0 and the cap: 5 stated
    // with 3 children reads 3, and a negative count reads none.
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
