#pragma once

#include <vector>
#include <juce_core/juce_core.h>

class QRVProcessorInterface;

/** Which modulator panel is open, and the request to switch it to the modulator of an assignment.
    Owned by the modulation manager; message thread. */
class QRVModulationPanelState
{
public:
    explicit QRVModulationPanelState (QRVProcessorInterface* processorInterface);

    /** Posts "SHOW_MODULATOR_QUICK_VIEW" (value 1: the modulator) when the assignment exists, its
        modulator has a panel, another modulator's panel is open and the modulator node exists;
        otherwise does nothing. */
    void openModPanelFromConnectionIfPossible (int parameterIndex, int modulatorIndex);

    /** The modulators that have a panel. */
    std::vector<int> mModulatorsWithPanel;
    /** The modulator whose panel is open, -1 for none. */
    int mOpenPanelModulator = -1;

private:
    QRVProcessorInterface* const mProcessorInterface;

    JUCE_DECLARE_NON_COPYABLE (QRVModulationPanelState)
};
