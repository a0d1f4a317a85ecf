#include "ui/eqeditor/QRVTiravoContainer.h"

#include "ui/eqeditor/QRVTiravoComponent.h"
#include "ui/eqeditor/QRVTiravo_UIControlBar.h"

QRVTiravoContainer::QRVTiravoContainer (QRVProcessorInterface* processorInterface, int nodeID)
    : QRVComponent (processorInterface)
{
    mGraph = std::make_unique<QRVTiravoComponent> (processorInterface, nodeID);
    addAndMakeVisible (*mGraph);

    // The bar first, so the graph shows its selection there from its first reading of the node.
    mControlBar = std::make_unique<QRVTiravo_UIControlBar> (processorInterface, mGraph.get());
    addAndMakeVisible (*mControlBar);
    mGraph->setControlBar (mControlBar.get());

    setSize (width, height);
}

// The bar, declared last, goes first: it holds a plain pointer to the graph.
QRVTiravoContainer::~QRVTiravoContainer() = default;

void QRVTiravoContainer::resized()
{
    mGraph->setBounds (5, 5, getWidth() - 10, 238);
    mControlBar->setBounds (5, mGraph->getBottom() + 2, getWidth() - 10, 20);
}
