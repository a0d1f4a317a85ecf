#include "ui/eqeditor/QRVTiravoView.h"

QRVTiravoView::QRVTiravoView (QRVProcessorInterface* processorInterface)
    : QRVEffectPanelBase (processorInterface, nullptr, 0)
{
}

QRVTiravoView::~QRVTiravoView() = default;

void QRVTiravoView::connectToNode()
{
}

juce::String QRVTiravoView::getSubPresetGroupName()
{
    return "Tiravo";
}
