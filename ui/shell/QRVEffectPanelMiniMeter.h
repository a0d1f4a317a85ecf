#pragma once

#include "ui/widgets/QRVComponent.h"

/** Which of a node's levels a mini meter shows. */
enum class QRVMiniMeterTarget
{
    Input = 0,
    Output = 1
};

/** A small stereo level meter of the effect panel's bottom edge. Message thread. */
class QRVEffectPanelMiniMeter : public QRVComponent
{
public:
    explicit QRVEffectPanelMiniMeter (QRVProcessorInterface* processorInterface);
    ~QRVEffectPanelMiniMeter() override;

    /** Binds the meter to the input or output levels of the node under `nodeID`. */
    void setNodeAndIO (int nodeID, QRVMiniMeterTarget target);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVEffectPanelMiniMeter)
};
