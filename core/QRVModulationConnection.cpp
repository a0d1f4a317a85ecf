#include "core/QRVModulationConnection.h"

#include "core/QRVParamInfo.h"

QRVModulationConnection QRVModulationConnection::forAssignment (const QRVParamInfo& paramInfo, int modulatorIndex)
{
    return { MODULATOR_NODE_ID, ASSIGNMENT_SOURCE_CHANNEL, paramInfo.nodeID,
             paramInfo.modulationChannelOffset + modulatorIndex };
}

QRVModulationConnection QRVModulationConnection::forDepthModulation (const QRVParamInfo& paramInfo, int modulatorIndex)
{
    return { MODULATOR_NODE_ID, DEPTH_SOURCE_CHANNEL, paramInfo.nodeID,
             paramInfo.modulationChannelOffset + modulatorIndex };
}

//==============================================================================
// The links live in the processor graph, reached through the locator's graph manager. This build
// has no graph manager yet, so no instance holds a link: nothing is added or removed, and every
// query answers that there is no such link and no modulator node. The graph manager's calls of the
// same names go here (createAndAddConnection and findAndRemoveConnection with the second pair off,
// connectionExists, sourceHasConnectionToDestination, getNodeProcessor and getProcessorGroup).

void QRVModulationConnection::addTo (QRVProcessorInterface*) const
{
}

void QRVModulationConnection::removeFrom (QRVProcessorInterface*) const
{
}

bool QRVModulationConnection::existsIn (QRVProcessorInterface*) const
{
    return false;
}

bool QRVModulationConnection::nodeFeedsModulatorNode (QRVProcessorInterface*, int)
{
    return false;
}

bool QRVModulationConnection::modulatorNodeExists (QRVProcessorInterface*)
{
    return false;
}

bool QRVModulationConnection::modulatorNodeTakesAssignments (QRVProcessorInterface*)
{
    return false;
}
