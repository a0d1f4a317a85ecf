/*
 * Hands the dark stripe colours to the steel mini base, which does the painting.
 */
#include "ui/widgets/skins/QRVRotaryDarkSteelMiniKnob.h"

#include "definitions/QRVInterfaceDefines.h"

using namespace QRVInterfaceDefines;

QRVRotaryDarkSteelMiniKnob::QRVRotaryDarkSteelMiniKnob (QRVParameterKnob* knob)
    : QRVRotarySteelMiniKnobBase (knob, Colors::MONO_600, Colors::MONO_800)
{
}
