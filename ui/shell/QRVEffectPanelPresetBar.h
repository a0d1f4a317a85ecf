#pragma once

#include "ui/widgets/QRVComponent.h"

class QRVEffectPanelBase;

/** Options of the settings menu that differ between effects; 0 in this product. */
using QRVFXGlobalOptionsConfig = int;

/** The strip along the top of an effect panel: the current sub-preset's name, previous/next,
    browse, save and random, and the editor's top-bar buttons and CPU meter. Message thread. */
class QRVEffectPanelPresetBar : public QRVComponent
{
public:
    QRVEffectPanelPresetBar (QRVProcessorInterface* processorInterface, QRVEffectPanelBase* panel, QRVFXGlobalOptionsConfig config);
    ~QRVEffectPanelPresetBar() override;

private:
    QRVEffectPanelBase* mEffectPanel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVEffectPanelPresetBar)
};
