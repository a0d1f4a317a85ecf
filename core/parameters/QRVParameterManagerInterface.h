#pragma once

#include <juce_data_structures/juce_data_structures.h>

class QRVParameter;

/** The face of an instance's parameter registry: parameters by index and identifier, their live
    values, and the "Parameters" trees through which values travel in presets, sub-presets and the
    plug-in state. Reached through the locator's getParameterManagerInterface(). */
class QRVParameterManagerInterface
{
public:
    virtual ~QRVParameterManagerInterface() = default;

    /** The parameter at a host index, or null outside the registry. */
    virtual QRVParameter* getParameterForID (int parameterIndex) = 0;
    /** The normalised value plus the modulation its node applies, limited to 0 to 1; 0 for an
        index outside the registry. */
    virtual float getLiveParameterValue (int parameterIndex) = 0;
    /** The live value in the parameter's current mapping, snapped; 0 outside the registry. */
    virtual float getLiveParameterMappedValue (int parameterIndex) = 0;
    /** The parameter with this host identifier, or null. */
    virtual QRVParameter* getParameterForIdString (juce::String parameterID) = 0;
    /** A new "Parameters" tree: one child per host parameter, in host order, named by identifier. */
    virtual juce::ValueTree getParameterValueTree() = 0;
    /** A new "Parameters" tree of one node's parameters, named by their names within the node;
        without children for a node that has none. */
    virtual juce::ValueTree getParameterSubPresetValueTree (int nodeID) = 0;
    /** Applies a whole-plug-in tree; locks are honoured unless the tree is the host's saved state.
        Each value changed by a tree that is not the host's reaches the host within a gesture. */
    virtual void setParameterValueTree (juce::ValueTree tree, bool fromHostState) = 0;
    /** Applies one node's tree, honouring locks and telling the host of every change within a
        gesture. Message thread. */
    virtual void setParameterSubPresetValueTree (juce::ValueTree tree, int nodeID) = 0;
    /** The state tree owned by a node, by reference so that listeners can attach to it; an invalid
        tree for an id without a node. */
    virtual juce::ValueTree& getNodeValueTree (int nodeID) = 0;
};
