/*
 * Decides whether a click on an assignment may switch the open modulator panel, and if so posts a
 * request on the message bus. The two public fields are only read here, so whoever shows or closes
 * panels must keep them up to date.
 */
#include "core/modulation/QRVModulationPanelState.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/modulation/QRVModulationConnection.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/parameters/QRVParameterTable.h"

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
    // Only an already open panel is switched: with panel 2 open a request for 4 goes on, while
    // with 4 open, or none (-1), nothing happens.
    if (! hasPanel || mOpenPanelModulator < 0 || mOpenPanelModulator == modulatorIndex)
        return;

    if (QRVParameters::getParameterInfo (parameterIndex).nodeID == -1
        || ! QRVModulationConnection::modulatorNodeExists (mProcessorInterface))
        return;

    // mOpenPanelModulator is not changed by the request, so repeating the call before it is
    // updated posts again.
    if (auto* bus = mProcessorInterface->getMessageManagerInterface())
        bus->postMessage ("SHOW_MODULATOR_QUICK_VIEW", modulatorIndex);
}
