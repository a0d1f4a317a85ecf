#pragma once

#include "ui/shell/QRVEffectPanelBase.h"

/** The product's effect panel: the frame with the five macro knobs, the series/parallel switch,
    filter solo, adaptive Q, the Y-scale option and, once connected, the equaliser (graph above
    control bar), every control bound to the effect's node. Message thread. */
class QRVTiravoView : public QRVEffectPanelBase
{
public:
    explicit QRVTiravoView (QRVProcessorInterface* processorInterface);
    ~QRVTiravoView() override;

    void resetNode() override {}
    void connectToNode() override;
    juce::String getSubPresetGroupName() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTiravoView)
};
