#pragma once

#include <map>
#include <vector>
#include <juce_core/juce_core.h>

/** Names and ids of the nodes of the private processor graph. */
namespace QRVNodeDefines
{
    /** Graph node ids, in the order the instance adds the nodes (ids start at 1). */
    inline constexpr int AUDIO_INPUT_NODE_ID = 1;
    inline constexpr int MIDI_INPUT_NODE_ID = 2;
    inline constexpr int EFFECT_NODE_ID = 3;
    inline constexpr int AUDIO_OUTPUT_NODE_ID = 4;
    inline constexpr int MIDI_OUTPUT_NODE_ID = 5;

    /** Node names: the connections tree's node attributes, and the effect node's state tree type. */
    inline const juce::String AUDIO_INPUT_NODE_NAME { "AudioInputNode" };
    inline const juce::String MIDI_INPUT_NODE_NAME { "MidiInputNode" };
    inline const juce::String EFFECT_NODE_NAME { "QRVTiravoNode_Main" };
    inline const juce::String AUDIO_OUTPUT_NODE_NAME { "AudioOutputNode" };
    inline const juce::String MIDI_OUTPUT_NODE_NAME { "MidiOutputNode" };

    /** Node name to graph node id. A name that is not a key names no node. */
    inline const std::map<juce::String, int> NodeStringToIDMap {
        { AUDIO_INPUT_NODE_NAME, AUDIO_INPUT_NODE_ID },
        { MIDI_INPUT_NODE_NAME, MIDI_INPUT_NODE_ID },
        { EFFECT_NODE_NAME, EFFECT_NODE_ID },
        { AUDIO_OUTPUT_NODE_NAME, AUDIO_OUTPUT_NODE_ID },
        { MIDI_OUTPUT_NODE_NAME, MIDI_OUTPUT_NODE_ID }
    };

    /** One audio connection of the default wiring; `stereo` adds the same one channel up. */
    struct DefaultConnection
    {
        int sourceNode;
        int sourceChannel;
        int destinationNode;
        int destinationChannel;
        bool stereo;
    };

    /** The one wiring this product has: input to the effect's node to output, in stereo. */
    inline constexpr DefaultConnection DEFAULT_STEREO_WIRING[] {
        { AUDIO_INPUT_NODE_ID, 0, EFFECT_NODE_ID, 0, true },
        { EFFECT_NODE_ID, 0, AUDIO_OUTPUT_NODE_ID, 0, true }
    };

    /** Node type names, indexed by a node's type index. A node's sub-preset tree takes this type. */
    inline const juce::StringArray NodeTypeString { "QRVTiravoNode" };

    /** Ids that no graph node takes: a control bound with one of them binds to the instance's
        session tree or to the machine-wide settings tree instead of a node's tree. */
    inline constexpr int SESSION_INFO_NODE_ID = 101010101;
    inline constexpr int GLOBAL_INFO_NODE_ID = 2130440;

    /** What a node id that names no node reads as, in connections trees and preset sections. */
    inline const juce::String UNKNOWN_NODE_NAME { "ERROR" };

    /** The name of a graph node id; UNKNOWN_NODE_NAME for an id that names no node. Any thread. */
    inline juce::String getNodeName (int nodeId)
    {
        for (const auto& [name, id] : NodeStringToIDMap)
            if (id == nodeId)
                return name;

        return UNKNOWN_NODE_NAME;
    }

    /** The graph node id of a node name (exact, case-sensitive), or -1 for a name that names no
        node. Any thread. */
    inline int getNodeID (const juce::String& name)
    {
        const auto found = NodeStringToIDMap.find (name);
        return found != NodeStringToIDMap.end() ? found->second : -1;
    }
}

/** Properties that every processor node's state tree may carry, in this order: "Bypassed" (bool)
    and "SubPresetName" (the sub-preset last loaded into or saved from the node). */
inline const std::vector<juce::Identifier> QRVNodeBasePropertyIdentifiers { "Bypassed", "SubPresetName" };
