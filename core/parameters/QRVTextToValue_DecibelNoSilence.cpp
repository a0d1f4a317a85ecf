/*
 * Writes decibels with one decimal at every level, so that a value at the start of the range still
 * reads as a number, and limits typed numbers to that range.
 */
#include "core/parameters/QRVTextToValue_DecibelNoSilence.h"

QRVTextToValue_DecibelNoSilence::QRVTextToValue_DecibelNoSilence (const juce::NormalisableRange<double>& valueRange)
    : QRVTextToValueBase (valueRange)
{
}

juce::String QRVTextToValue_DecibelNoSilence::operator() (float value, bool withUnit) const
{
    const juce::String text ((double) value, 1);
    return withUnit ? text + " dB" : text;
}

juce::String QRVTextToValue_DecibelNoSilence::operator() (float) const
{
    return "Decibels";
}

float QRVTextToValue_DecibelNoSilence::operator() (const juce::String& text) const
{
    return limitToRange (readLeadingNumber (text));
}
