#pragma once

#include "core/parameters/Mapping.h"

#include <array>
#include <vector>
#include <juce_core/juce_core.h>

/** The table entry of one host parameter: the names the host and the editor show, where the
    parameter lives in the processor graph, its modulation bookkeeping and its mappings. A value
    type: returned by value, copied and moved; a parameter keeps its own copy. */
struct QRVParamInfo
{
    /** The five settings of one modulation connection, each a property of the node's state tree. */
    enum ModulatorPropertyType : int
    {
        ModAmount = 0,
        ModBypass = 1,
        ModBiPolar = 2,
        ModRemapSkew = 3,
        DepthModRange = 4
    };

    static constexpr int numModulatorPropertyTypes = 5;
    using ModulatorPropertyNames = std::array<juce::String, numModulatorPropertyTypes>;

    /** The name of one setting of one modulation connection: the slot's override when it has one,
        otherwise the type's stem followed by the slot number in decimal ("-2" for slot -2). Any
        thread. */
    juce::Identifier getModIdentifier (ModulatorPropertyType type, int modulatorIndex) const;

    //==============================================================================
    /** What a parameter label shows when it has no text of its own. */
    juce::String displayName;
    /** The name handed to the host. */
    juce::String name;
    /** The host identifier: node name, "_" and nodeParameterName. Also the parameter's child type
        in the preset's "Parameters" tree. */
    juce::String parameterID;
    /** The graph node that owns the parameter. */
    int nodeID = 0;
    /** Position among the node's parameters. */
    int nodeParameterIndex = 0;
    /** The name within the node; the child type in sub-preset "Parameters" trees. */
    juce::String nodeParameterName;
    int versionHint = 0;
    /** A modulation connection may target the parameter only when this is set. */
    bool isModulatable = false;
    /** Added to a modulator slot, gives the destination channel of the slot's connection on the
        parameter's node. */
    int modulationChannelOffset = -1;
    /** Stems of the per-slot modulation property names, by ModulatorPropertyType. */
    ModulatorPropertyNames modIdentifierStems;
    /** The mapping in force when a parameter is created. */
    int defaultMappingIndex = 0;
    /** The node property whose integer value selects the mapping of a parameter with several. */
    juce::String mappingSelectorProperty;
    juce::Array<Mapping> mappings;
    /** Per slot: non-empty names replace the stem-built ones. */
    std::vector<ModulatorPropertyNames> modIdentifierOverrides;
};
