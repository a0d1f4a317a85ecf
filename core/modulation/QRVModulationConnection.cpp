/*
 * Translates modulation links into calls on the instance's audio graph and answers questions about
 * the modulator node. The two factories compute the four numbers of a link from a parameter and a
 * modulator index; addTo, removeFrom and existsIn pass those numbers to the graph unchanged. A
 * link keeps no state of its own about whether it is connected, so the graph is the single source
 * of truth. The static queries need no link and look up the graph through the same helper.
 */
#include "core/modulation/QRVModulationConnection.h"

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/nodes/QRVNodeInterface.h"
#include "core/nodes/QRVProcessorGroup.h"
#include "core/parameters/QRVParamInfo.h"

// With a modulationChannelOffset of 8, modulator 3 arrives on destination channel 11, so each
// modulator index has its own input on the parameter's node.
QRVModulationConnection QRVModulationConnection::forAssignment (const QRVParamInfo& paramInfo, int modulatorIndex)
{
    return { MODULATOR_NODE_ID, ASSIGNMENT_SOURCE_CHANNEL, paramInfo.nodeID,
             paramInfo.modulationChannelOffset + modulatorIndex };
}

// Differs from the assignment of the same pair in the source channel alone, so the destination
// arithmetic in both factories must stay the same.
QRVModulationConnection QRVModulationConnection::forDepthModulation (const QRVParamInfo& paramInfo, int modulatorIndex)
{
    return { MODULATOR_NODE_ID, DEPTH_SOURCE_CHANNEL, paramInfo.nodeID,
             paramInfo.modulationChannelOffset + modulatorIndex };
}

//==============================================================================
namespace
{
    // Folds a missing instance and a missing graph into one null, so callers need a single test.
    QRVAudioGraphManagerInterface* _getGraph (QRVProcessorInterface* processorInterface)
    {
        return processorInterface != nullptr ? processorInterface->getAudioGraphManagerInterface() : nullptr;
    }

    /** The group whose slots hold the processor; null when it belongs to none. */
    QRVProcessorGroup* _findGroupOf (QRVAudioGraphManagerInterface& graph, QRVNodeInterface* processor)
    {
        // The walk ends at the first null group, so it relies on group indices running from 0
        // without gaps.
        for (int index = 0; auto* group = graph.getProcessorGroup (index); ++index)
            if (group->getSlotProcessors().contains (processor))
                return group;

        return nullptr;
    }
}

void QRVModulationConnection::addTo (QRVProcessorInterface* processorInterface) const
{
    if (auto* graph = _getGraph (processorInterface))
        graph->createAndAddConnection (sourceNode, sourceChannel, destinationNode, destinationChannel, false);
}

void QRVModulationConnection::removeFrom (QRVProcessorInterface* processorInterface) const
{
    // All four values go into the match, so removing an assignment leaves the depth link to the
    // same input in place.
    if (auto* graph = _getGraph (processorInterface))
        graph->findAndRemoveConnection (sourceNode, sourceChannel, destinationNode, destinationChannel, false);
}

bool QRVModulationConnection::existsIn (QRVProcessorInterface* processorInterface) const
{
    auto* graph = _getGraph (processorInterface);
    return graph != nullptr && graph->connectionExists (sourceNode, sourceChannel, destinationNode, destinationChannel);
}

bool QRVModulationConnection::nodeFeedsModulatorNode (QRVProcessorInterface* processorInterface, int nodeID)
{
    auto* graph = _getGraph (processorInterface);
    return graph != nullptr && graph->sourceHasConnectionToDestination (nodeID, MODULATOR_NODE_ID);
}

bool QRVModulationConnection::modulatorNodeExists (QRVProcessorInterface* processorInterface)
{
    auto* graph = _getGraph (processorInterface);
    // Tests presence alone: a modulator in an inactive group slot still counts here, unlike in
    // modulatorNodeTakesAssignments.
    return graph != nullptr && graph->getNodeProcessor (MODULATOR_NODE_ID) != nullptr;
}

bool QRVModulationConnection::modulatorNodeTakesAssignments (QRVProcessorInterface* processorInterface)
{
    auto* graph = _getGraph (processorInterface);
    // A missing graph also yields a null modulator, so the one check below covers both cases and
    // graph can be dereferenced after it.
    auto* modulator = graph != nullptr ? graph->getNodeProcessor (MODULATOR_NODE_ID) : nullptr;
    if (modulator == nullptr)
        return false;

    // A modulator in a group takes assignments only while its slot is the active one.
    auto* group = _findGroupOf (*graph, modulator);
    // A modulator outside every group has no slot to be inactive in, so it takes assignments as
    // soon as it exists.
    return group == nullptr || group->getActiveProcessorSlotNodeID() == MODULATOR_NODE_ID;
}
