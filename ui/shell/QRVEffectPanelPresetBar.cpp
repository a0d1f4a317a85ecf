#include "ui/shell/QRVEffectPanelPresetBar.h"

#include "ui/shell/QRVEffectPanelBase.h"

QRVEffectPanelPresetBar::QRVEffectPanelPresetBar (QRVProcessorInterface* processorInterface, QRVEffectPanelBase* panel, QRVFXGlobalOptionsConfig)
    : QRVComponent (processorInterface),
      mEffectPanel (panel)
{
}

QRVEffectPanelPresetBar::~QRVEffectPanelPresetBar() = default;
