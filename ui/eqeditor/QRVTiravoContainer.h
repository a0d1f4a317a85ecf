#pragma once

#include "ui/widgets/bases/QRVComponent.h"

#include <memory>

class QRVTiravoComponent;
class QRVTiravo_UIControlBar;

/** The equaliser of the product panel: the graph above the control bar of its selected filter,
    734 x 282 on the panel. It draws nothing itself, so the panel's backplate shows around them.
    Message thread. */
class QRVTiravoContainer : public QRVComponent
{
public:
    /** Builds the graph for the node under `nodeID` and its control bar, and takes the size
        734 x 282; sizing the graph makes it read the node's filters for the first time. */
    QRVTiravoContainer (QRVProcessorInterface* processorInterface, int nodeID);
    ~QRVTiravoContainer() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    static constexpr int width = 734;
    static constexpr int height = 282;

    std::unique_ptr<QRVTiravoComponent> mGraph;
    std::unique_ptr<QRVTiravo_UIControlBar> mControlBar;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTiravoContainer)
};
