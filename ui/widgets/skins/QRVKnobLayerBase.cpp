/*
 * Builds a paint layer for a non-null knob, whose processor interface the base receives.
 */
#include "ui/widgets/skins/QRVKnobLayerBase.h"

#include "ui/widgets/skins/QRVParameterKnob.h"

QRVKnobLayerBase::QRVKnobLayerBase (QRVParameterKnob* knob)
    : QRVComponent (knob->getProcessorInterface()),
      mKnob (knob)
{
    setInterceptsMouseClicks (false, false);
}
