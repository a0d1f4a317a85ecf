#pragma once

#include "engine/dsp/filters/QRVTiravo.h"
#include "engine/dsp/filters/QRVTiravo_DSPPath.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class QRVProcessorInterface;

/** The equaliser's paths as presets and the plug-in state carry them: a child "TIRAVO" of the
    node's state tree with the path count and the Y scale, holding one child per path
    ("POINT_GROUP_" + index) with its type, routing, Q and points.

        <TIRAVO NUM_GROUPS="2" CURRENT_Y_SCALE="1">
          <POINT_GROUP_0 NUM_POINTS="1" FILTER_TYPE="4" FILTER_ROUTING="3" FILTER_WITH_GAIN_Q="0.7071..."
                         POINT_X_NORM_0="0.5" POINT_Y_NORM_0="0.5" CONTROL_POINT_X_NORM_0="0" CONTROL_POINT_Y_NORM_0="0"/>
          ...

    Floats are stored as doubles, so a written state reads back to the same floats.

    A stored state comes from a preset file or a host and is not trusted: the reader caps the
    path and point counts, reads only the groups and points present, drops paths without points
    and paths holding a value that is not a finite number, and limits the Y scale, the
    coordinates and Q to their spans. Every such repair is logged.

    Message thread only: the node calls write from prepareStateInformation and read from
    stateInformationUpdated (while its processing is suspended). */
class QRVTiravo_StateTree
{
public:
    inline static const juce::Identifier TIRAVO_IDENTIFIER { "TIRAVO" };
    inline static const juce::Identifier NUM_GROUPS_IDENTIFIER { "NUM_GROUPS" };
    inline static const juce::Identifier CURRENT_Y_SCALE_IDENTIFIER { "CURRENT_Y_SCALE" };
    inline static const juce::Identifier NUM_POINTS_IDENTIFIER { "NUM_POINTS" };
    inline static const juce::Identifier FILTER_TYPE_IDENTIFIER { "FILTER_TYPE" };
    inline static const juce::Identifier FILTER_ROUTING_IDENTIFIER { "FILTER_ROUTING" };
    inline static const juce::Identifier FILTER_WITH_GAIN_Q_IDENTIFIER { "FILTER_WITH_GAIN_Q" };

    /** Prefixes followed by a decimal index: the type of a path's child and its point names. */
    inline static const juce::String POINT_GROUP_PREFIX { "POINT_GROUP_" };
    inline static const juce::String POINT_X_NORM_PREFIX { "POINT_X_NORM_" };
    inline static const juce::String POINT_Y_NORM_PREFIX { "POINT_Y_NORM_" };
    inline static const juce::String CONTROL_POINT_X_NORM_PREFIX { "CONTROL_POINT_X_NORM_" };
    inline static const juce::String CONTROL_POINT_Y_NORM_PREFIX { "CONTROL_POINT_Y_NORM_" };

    /** The most paths, and points per path, that a stored state loads. */
    static constexpr int maxPaths = QRVTiravo_DSPPath::maxPaths;
    static constexpr int maxPointsPerPath = QRVTiravo_DSPPath::maxPoints;

    /** The span of Q that a stored state loads: ±60 dB, beyond any Q the editor's gestures reach. */
    static constexpr float lowestQ = 0.001f;
    static constexpr float highestQ = 1000.0f;

    /** What a stored state holds. */
    struct Contents
    {
        std::vector<QRVTiravo_DSPPath> paths;
        QRVTiravo::DBYScale yScale = QRVTiravo::Scale6dB;
    };

    /** Replaces the node tree's "TIRAVO" child's content (creating the child when absent) with the
        paths and the Y scale. */
    static void write (juce::ValueTree nodeTree, const std::vector<QRVTiravo_DSPPath>& paths, QRVTiravo::DBYScale yScale);

    /** Reads the paths and the Y scale from the node tree's "TIRAVO" child. A tree without one
        gives no paths and Y scale 0, and gets an empty "TIRAVO" child appended. Repairs are logged
        through the instance's logger when a locator is given. */
    static Contents read (juce::ValueTree nodeTree, QRVProcessorInterface* processorInterface = nullptr);

    /** A copy of a stored node tree (from a state, a preset or a sub-preset) holding only what the
        effect's node owns: its properties ("Bypassed", "SubPresetName", the five user properties,
        and the mapping selectors and modulation settings of its parameters) and one "TIRAVO" child
        with its two properties and its first maxPaths path groups, each with its own properties
        (points up to maxPointsPerPath) and no children. Everything else is dropped and logged: kept,
        it would be saved into every later state and slow every later save and load. */
    static juce::ValueTree keepKnownContent (const juce::ValueTree& nodeTree, QRVProcessorInterface* processorInterface = nullptr);

    /** Whether a node tree property belongs to the effect's node. */
    static bool isNodeProperty (const juce::Identifier& name);

    /** The type of the child of path index. */
    static juce::Identifier getGroupType (int index);
};
