#pragma once

#include "ui/widgets/skins/QRVRotarySteelMiniKnobBase.h"

/** The body of the dark steel mini knob: MONO_600 and MONO_800 stripes. */
class QRVRotaryDarkSteelMiniKnob : public QRVRotarySteelMiniKnobBase
{
public:
    explicit QRVRotaryDarkSteelMiniKnob (QRVParameterKnob* knob);
};
