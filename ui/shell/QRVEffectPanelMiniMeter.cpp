#include "ui/shell/QRVEffectPanelMiniMeter.h"

QRVEffectPanelMiniMeter::QRVEffectPanelMiniMeter (QRVProcessorInterface* processorInterface)
    : QRVComponent (processorInterface)
{
}

QRVEffectPanelMiniMeter::~QRVEffectPanelMiniMeter() = default;

void QRVEffectPanelMiniMeter::setNodeAndIO (int, QRVMiniMeterTarget)
{
}
