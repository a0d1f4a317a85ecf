#pragma once

#include "ui/widgets/skins/QRVRotarySteelMiniKnobBase.h"

/** The body of the light steel mini knob: light grey-blue stripes. */
class QRVRotaryLightSteelMiniKnob : public QRVRotarySteelMiniKnobBase
{
public:
    explicit QRVRotaryLightSteelMiniKnob (QRVParameterKnob* knob);
};
