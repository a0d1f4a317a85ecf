#pragma once

#include <map>
#include <vector>
#include <juce_core/juce_core.h>

/** Names and ids of the nodes of the private processor graph. */
namespace QRVNodeDefines
{
    /** Node name to graph node id. Ids start at 1; the effect's node is "QRVTiravoNode_Main", id 3.
        A name that is not a key names no node. */
    inline const std::map<juce::String, int> NodeStringToIDMap {
        { "AudioInputNode", 1 },
        { "MidiInputNode", 2 },
        { "QRVTiravoNode_Main", 3 },
        { "AudioOutputNode", 4 },
        { "MidiOutputNode", 5 }
    };

    /** Node type names, indexed by a node's type index. A node's sub-preset tree takes this type. */
    inline const juce::StringArray NodeTypeString { "QRVTiravoNode" };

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
