#include "ui/shell/QRVEffectPanelBackplate.h"

QRVEffectPanelBackplate::QRVEffectPanelBackplate (QRVProcessorInterface* processorInterface, const void*, size_t)
    : QRVComponent (processorInterface)
{
}

QRVEffectPanelBackplate::~QRVEffectPanelBackplate() = default;
