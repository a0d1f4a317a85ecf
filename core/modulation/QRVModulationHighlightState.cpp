/*
 * Keeps two indices for the views of one instance, a highlighted and a selected modulator, and
 * tells listeners when an operation has changed or cleared them. Selecting sets both together, but
 * the clearing operations touch only the highlight, so the active modulator, which is derived from
 * the selection, outlives them. Listeners find the state through the processor's modulation
 * manager when they are built and look it up again when they are destroyed.
 */
#include "core/modulation/QRVModulationHighlightState.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/modulation/QRVModulationConnection.h"
#include "core/modulation/QRVModulationManager.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"

namespace
{
    // A null at either step gives null, so a listener built or destroyed without a manager or its
    // highlight state skips the registration.
    QRVModulationHighlightState* _getHighlightState (QRVProcessorInterface* processorInterface)
    {
        auto* manager = processorInterface != nullptr ? processorInterface->getModulationManager() : nullptr;
        return manager != nullptr ? manager->mHighlightState.get() : nullptr;
    }
}

QRVModulationHighlightState::Listener::Listener (QRVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface)
{
    if (auto* state = _getHighlightState (mProcessorInterface))
        state->addListener (this);
}

QRVModulationHighlightState::Listener::~Listener()
{
    if (auto* state = _getHighlightState (mProcessorInterface))
        state->removeListener (this);
}

//==============================================================================
QRVModulationHighlightState::QRVModulationHighlightState (QRVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface)
{
}

void QRVModulationHighlightState::setSelectedModulator (int modulatorIndex)
{
    // Both fields are compared because a clear leaves the selection behind: with 2 selected and
    // the highlight at -1, selecting 2 again must still restore the highlight and notify.
    if (mHighlightedModulator == modulatorIndex && mSelectedModulator == modulatorIndex)
        return;

    mHighlightedModulator = modulatorIndex;
    mSelectedModulator = modulatorIndex;
    _notify();
}

void QRVModulationHighlightState::unhighlightModulator (int)
{
    mHighlightedModulator = -1;
    _notify();
}

void QRVModulationHighlightState::sanitizeModulationHighlightState (int modulatorIndex)
{
    if (mHighlightedModulator == modulatorIndex)
        mHighlightedModulator = -1;

    _notify();
}

void QRVModulationHighlightState::resetToDefaultHighlight()
{
    mHighlightedModulator = -1;
    _notify();
}

int QRVModulationHighlightState::getActiveModulator() const noexcept
{
    return mSelectedModulator >= 0 ? mSelectedModulator : mDefaultModulator;
}

int QRVModulationHighlightState::getActiveModulatorForParameter (int parameterIndex) const
{
    auto* parameterManager = mProcessorInterface != nullptr ? mProcessorInterface->getParameterManagerInterface() : nullptr;
    auto* parameter = parameterManager != nullptr ? parameterManager->getParameterForID (parameterIndex) : nullptr;
    if (parameter == nullptr || ! parameter->getParamInfo().isModulatable)
        return -1;

    // With no selection this is -1, and both outcomes of the lookup below then return -1.
    const int activeModulator = getActiveModulator();
    const auto connection = QRVModulationConnection::forAssignment (parameter->getParamInfo(), activeModulator);
    return connection.existsIn (mProcessorInterface) ? activeModulator : -1;
}

void QRVModulationHighlightState::_notify()
{
    mHighlightListeners.callExcludingOnMessageThread (nullptr, [] (Listener& l) { l.modulatorsHighlightStateChanged(); }, false);
}
