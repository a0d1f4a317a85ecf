#include "core/parameters/QRVTextToValue_Decibel.h"

#include "definitions/QRVSpecialCharacters.h"

#include <cmath>

QRVTextToValue_Decibel::QRVTextToValue_Decibel (const juce::NormalisableRange<double>& valueRange)
    : QRVTextToValueBase (valueRange),
      silenceThreshold (range.start <= -24.0 ? (float) std::trunc (range.start) : -60.0f)
{
}

juce::String QRVTextToValue_Decibel::operator() (float value, bool withUnit) const
{
    const juce::String unit (withUnit ? " dB" : "");

    if (value <= silenceThreshold)
        return "-" + QRVSpecialCharacters::InfinitySymbol + unit;

    juce::String text ((double) value, 1);
    if (text == "-0.0")
        text = "0.0";
    return text + unit;
}

juce::String QRVTextToValue_Decibel::operator() (float) const
{
    return "Decibels";
}

float QRVTextToValue_Decibel::operator() (const juce::String& text) const
{
    // What this converter shows for silence reads back as silence: as a number it is none, and
    // a host that hands the shown text back would otherwise jump from silence to 0 dB.
    if (text.trimStart().startsWith ("-" + QRVSpecialCharacters::InfinitySymbol))
        return (float) range.start;

    return limitToRange (readLeadingNumber (text));
}
