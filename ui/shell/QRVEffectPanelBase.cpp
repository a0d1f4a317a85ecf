#include "ui/shell/QRVEffectPanelBase.h"

#include "ui/shell/QRVEffectPanelBackplate.h"
#include "ui/shell/QRVEffectPanelMiniMeter.h"
#include "ui/shell/QRVEffectPanelPresetBar.h"

#include "ui/widgets/QRVButton.h"
#include "ui/widgets/QRVKnobContainer.h"
#include "ui/widgets/QRVThreeStateButton.h"

QRVEffectPanelBase::QRVEffectPanelBase (QRVProcessorInterface* processorInterface, const void*, size_t)
    : QRVComponent (processorInterface)
{
}

QRVEffectPanelBase::~QRVEffectPanelBase() = default;

void QRVEffectPanelBase::verifyEnablementStates()
{
    for (auto* child : getChildren())
        child->setEnabled (true);
}

void QRVEffectPanelBase::resized()
{
}
