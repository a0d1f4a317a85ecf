/*
 * Pins the literal text of the connection tree's identifiers and of the level-map keys, and checks
 * that a connection stored by node and channel name resolves to numeric ids. The round trip writes
 * a ValueTree through the identifier constants, passes it through XML text and reads it with
 * string literals, so both a changed constant and a changed name table make it fail.
 */
#include "definitions/PresetSectionStrings.h"
#include "definitions/QRVKeyTableTestHelpers.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "engine/graph/QRVAudioGraphManager.h"
#include "engine/node/QRVProcessorNodeBase.h"

#include <juce_data_structures/juce_data_structures.h>

namespace QRVEngineKeysTest
{
namespace
{

TEST (QRVAudioGraphManager, ConnectionsTreeKeys)
{
    qrvExpectKeys ({ { QRVAudioGraphManager::CONNECTION_IDENTIFIER, "Connection" },
                     { QRVAudioGraphManager::SOURCE_NODE_IDENTIFIER, "SourceNode" },
                     { QRVAudioGraphManager::SOURCE_CHANNEL_IDENTIFIER, "SourceChannel" },
                     { QRVAudioGraphManager::DESTINATION_NODE_IDENTIFIER, "DestinationNode" },
                     { QRVAudioGraphManager::DESTINATION_CHANNEL_IDENTIFIER, "DestinationChannel" } });
}

TEST (QRVAudioGraphManager, ConnectionNamedThroughTheTablesResolvesBack)
{
    // input node, left channel -> effect node, left channel: written by name, read back as ids
    // through the same tables as a preset's connections section.
    juce::ValueTree connections { juce::Identifier (PresetSectionStrings[5]) };
    juce::ValueTree connection { QRVAudioGraphManager::CONNECTION_IDENTIFIER };
    // The node names are literals while the channel names come from the id-to-name maps, so the
    // lookups below also prove that those maps and their name-to-id counterparts agree on channel
    // 0.
    connection.setProperty (QRVAudioGraphManager::SOURCE_NODE_IDENTIFIER, "AudioInputNode", nullptr);
    connection.setProperty (QRVAudioGraphManager::SOURCE_CHANNEL_IDENTIFIER, QRVTiravoNodeInfo::OutputIDToNameMap.at (0), nullptr);
    connection.setProperty (QRVAudioGraphManager::DESTINATION_NODE_IDENTIFIER, "QRVTiravoNode_Main", nullptr);
    connection.setProperty (QRVAudioGraphManager::DESTINATION_CHANNEL_IDENTIFIER, QRVTiravoNodeInfo::InputIDToNameMap.at (0), nullptr);
    connections.appendChild (connection, nullptr);

    const auto restored = juce::ValueTree::fromXml (connections.toXmlString());
    const auto child = restored.getChildWithName ("Connection");
    // Stops the test when the child is missing, because an invalid tree yields void properties and
    // at() throws on a name the map lacks instead of reporting a failed comparison.
    ASSERT_TRUE (child.isValid());

    EXPECT_EQ (QRVNodeDefines::NodeStringToIDMap.at (child["SourceNode"].toString()), 1);
    EXPECT_EQ (QRVTiravoNodeInfo::OutputNameToIDMap.at (child["SourceChannel"].toString()), 0);
    EXPECT_EQ (QRVNodeDefines::NodeStringToIDMap.at (child["DestinationNode"].toString()), 3);
    EXPECT_EQ (QRVTiravoNodeInfo::InputNameToIDMap.at (child["DestinationChannel"].toString()), 0);
}

TEST (QRVProcessorNodeBase, LevelMapKeys)
{
    qrvExpectStrings ({ { QRVProcessorNodeBase::INPUT_AMP_LEFT, "INPUT_AMP_LEFT" },
                        { QRVProcessorNodeBase::INPUT_AMP_RIGHT, "INPUT_AMP_RIGHT" },
                        { QRVProcessorNodeBase::OUTPUT_AMP_LEFT, "OUTPUT_AMP_LEFT" },
                        { QRVProcessorNodeBase::OUTPUT_AMP_RIGHT, "OUTPUT_AMP_RIGHT" } });
}

} // namespace
} // namespace QRVEngineKeysTest
