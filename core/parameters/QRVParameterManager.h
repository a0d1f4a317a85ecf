#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "core/parameters/QRVParameterManagerInterface.h"

#include <map>
#include <optional>
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>

class QRVNodeInterface;

/** The parameter registry of one plug-in instance and the "Parameters" trees.

    A tree child carries "unmapped_value" (the normalised value) and "mapped_value" (the value in
    the parameter's current mapping, the one that decides). Applying a tree refuses values that are
    not numbers (the parameter keeps its value) and limits the others to the parameter's range; a
    saved normalised value that stands for the mapped one is taken with it, so that a state saved,
    restored and saved again gives the same numbers. The host hears of every value a tree changes.

    The registries are filled once, by registerParameters, and only read afterwards, so any thread
    may look parameters up. The tree operations run on the message thread, or on the thread on
    which the host restores the state. */
class QRVParameterManager : public QRVParameterManagerInterface,
                            public QRVProcessorAccess
{
public:
    explicit QRVParameterManager (QRVProcessorInterface* processorInterface);
    ~QRVParameterManager() override;

    /** Creates the table's host parameters, index 0 upwards, adds each to the processor (which
        owns them and takes their order as the host order) and enters it under its identifier.
        Once, during the instance's construction. */
    void registerParameters (juce::AudioProcessor& processor);

    //==============================================================================
    QRVParameter* getParameterForID (int parameterIndex) override;
    float getLiveParameterValue (int parameterIndex) override;
    float getLiveParameterMappedValue (int parameterIndex) override;
    QRVParameter* getParameterForIdString (juce::String parameterID) override;
    juce::ValueTree getParameterValueTree() override;
    juce::ValueTree getParameterSubPresetValueTree (int nodeID) override;
    void setParameterValueTree (juce::ValueTree tree, bool fromHostState) override;
    void setParameterSubPresetValueTree (juce::ValueTree tree, int nodeID) override;
    juce::ValueTree& getNodeValueTree (int nodeID) override;

    //==============================================================================
    /** Attribute of a parameter in the parameter tree: its normalised value. */
    inline static const juce::Identifier unmapped_value_identifier { "unmapped_value" };
    /** Attribute of a parameter in the parameter tree: its value in its own range. */
    inline static const juce::Identifier mapped_value_identifier { "mapped_value" };

private:
    /** The parameters of one node, in the node's order; empty for an id without parameters. */
    std::vector<QRVParameter*> _getNodeParameters (int nodeID) const;
    /** The normalised offset that the parameter's node applies for it. */
    float _getModulationOffset (const QRVParameter& parameter) const;
    /** The node's processor through the graph manager; null without a graph or such a node. */
    QRVNodeInterface* _getNodeProcessor (int nodeID) const;
    bool _isParameterLocked (const juce::String& parameterID) const;
    /** A child with the parameter's two values, of the given type. */
    static juce::ValueTree _makeParameterChild (const juce::Identifier& type, const QRVParameter& parameter);
    /** The child's "mapped_value" (0 when absent) limited to the parameter's range and normalised;
        nothing when it is not a number. */
    static std::optional<float> _readNormalisedValue (const juce::ValueTree& child, const QRVParameter& parameter);
    /** A saved value: the position to take and the mapped value that goes with it. */
    struct SavedValue
    {
        float normalised;
        float mapped;
    };

    /** The child's mapped value limited to the range, with the saved position when it maps to that
        value within samePositionTolerance of the range's span (both as floats, as the parameter
        keeps them), else the mapped value's position; nothing when the mapped value is not a
        number. */
    static std::optional<SavedValue> _readSavedValue (const juce::ValueTree& child, const QRVParameter& parameter);
    /** How far apart (as a share of the range's span) a saved position's value and the saved
        mapped value may lie to be the same value: single-precision rounding of either. */
    static constexpr double samePositionTolerance = 1.0e-6;
    /** Sets the value and tells the host when it differs from the present one, within a
        gesture. Message thread. */
    static void _applyNotifyingHost (QRVParameter& parameter, float normalisedValue);
    /** Tells the host of a value that a load of the user's (not the host's) has set, within a
        gesture of its own: a VST3 host takes an edit outside a gesture for stray automation, or
        drops it. Message thread. */
    static void _notifyHostWithinGesture (QRVParameter& parameter, float normalisedValue);

    std::vector<QRVParameter*> mParameters;
    std::map<juce::String, QRVParameter*> mParametersByID;
    /** What getNodeValueTree hands out for an id without a node. */
    juce::ValueTree mNoNodeTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVParameterManager)
};
