#pragma once

#include "ui/widgets/QRVComponent.h"

/** The effect panel's background picture. Message thread. */
class QRVEffectPanelBackplate : public QRVComponent
{
public:
    QRVEffectPanelBackplate (QRVProcessorInterface* processorInterface, const void* imageData, size_t imageSize);
    ~QRVEffectPanelBackplate() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVEffectPanelBackplate)
};
