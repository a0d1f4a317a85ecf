/*
 * Hands its two stripe colours to the steel mini base, which does the painting.
 */
#include "ui/widgets/skins/QRVRotaryLightSteelMiniKnob.h"

#include "definitions/QRVInterfaceDefines.h"

using namespace QRVInterfaceDefines;

QRVRotaryLightSteelMiniKnob::QRVRotaryLightSteelMiniKnob (QRVParameterKnob* knob)
    : QRVRotarySteelMiniKnobBase (knob, juce::Colour (0xFF4E5766), juce::Colour (0xFFA3AEC2))
{
}
