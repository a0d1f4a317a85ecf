#include "engine/face/QRVTiravoNodeInterface.h"

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/nodes/QRVNodeInterface.h"

QRVTiravoNodeInterface* QRVTiravoNodeInterface::find (QRVProcessorInterface* processorInterface, int nodeID)
{
    auto* graphManager = processorInterface != nullptr ? processorInterface->getAudioGraphManagerInterface() : nullptr;
    auto* node = graphManager != nullptr ? graphManager->getNodeProcessor (nodeID) : nullptr;
    // The one place the generic face is turned into the equaliser's: both are faces of one node.
    return dynamic_cast<QRVTiravoNodeInterface*> (node);
}
