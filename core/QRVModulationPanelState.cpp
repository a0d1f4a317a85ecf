/*
 * Asks the message bus to show the quick view of a modulator linked to a parameter, once a chain
 * of checks has passed. The panel state is only read here: the posted message carries the
 * modulator index and leaves the switch to whoever handles it.
 */
#include "core/QRVModulationPanelState.h"

#include "core/QRVMessageManagerInterface.h"
#include "core/QRVModulationConnection.h"
#include "core/QRVParameter.h"
#include "core/QRVParameterManagerInterface.h"
#include "core/QRVParameterTable.h"
#include "core/QRVProcessorInterface.h"

#include <algorithm>

QRVModulationPanelState::QRVModulationPanelState (QRVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface)
{
}

void QRVModulationPanelState::openModPanelFromConnectionIfPossible (int parameterIndex, int modulatorIndex)
{
    if (parameterIndex < 0 || modulatorIndex < 0 || mProcessorInterface == nullptr)
        return;

    auto* parameterManager = mProcessorInterface->getParameterManagerInterface();
    auto* parameter = parameterManager != nullptr ? parameterManager->getParameterForID (parameterIndex) : nullptr;
    if (parameter == nullptr || ! parameter->getParamInfo().isModulatable)
        return;

    if (! QRVModulationConnection::forAssignment (parameter->getParamInfo(), modulatorIndex).existsIn (mProcessorInterface))
        return;

    const bool hasPanel = std::find (mModulatorsWithPanel.begin(), mModulatorsWithPanel.end(), modulatorIndex)
                       != mModulatorsWithPanel.end();
    // A negative index means that no panel is open. With modulator 2 open, a request for 2 ends
    // here, while one for 3 goes on if 3 has a panel.
    if (! hasPanel || mOpenPanelModulator < 0 || mOpenPanelModulator == modulatorIndex)
        return;

    if (QRVParameters::getParameterInfo (parameterIndex).nodeID == -1
        || ! QRVModulationConnection::modulatorNodeExists (mProcessorInterface))
        return;

    if (auto* bus = mProcessorInterface->getMessageManagerInterface())
        bus->postMessage ("SHOW_MODULATOR_QUICK_VIEW", modulatorIndex);
}
