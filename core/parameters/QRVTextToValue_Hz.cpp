/*
 * Picks unit and precision from the size of a frequency, and turns typed hertz or kilohertz back
 * into hertz.
 */
#include "core/parameters/QRVTextToValue_Hz.h"

#include <cmath>
#include <limits>

QRVTextToValue_Hz::QRVTextToValue_Hz (const juce::NormalisableRange<double>& valueRange)
    : QRVTextToValueBase (valueRange)
{
}

juce::String QRVTextToValue_Hz::operator() (float value, bool withUnit) const
{
    // Zero, minus zero and denormals all read 0.
    const double v = std::isfinite (value) && std::abs (value) > std::numeric_limits<float>::min() ? (double) value : 0.0;
    // The steps below compare the size without its sign, so -1500 reads "-1.50 kHz".
    const double magnitude = std::abs (v);

    const auto hertz = [withUnit] (const juce::String& number) { return withUnit ? number + " Hz" : number; };
    const auto kilohertz = [withUnit] (const juce::String& number) { return withUnit ? number + " kHz" : number; };

    // The steps test the unrounded value: 999.6 still counts as below 1000 and shows "1000 Hz".
    if (magnitude < 10.0)     return hertz (juce::String (v, 2));
    if (magnitude < 100.0)    return hertz (juce::String (v, 1));
    if (magnitude < 1000.0)   return hertz (juce::String (std::round (v), 0));
    if (magnitude < 10000.0)  return kilohertz (juce::String (v / 1000.0, 2));
    return kilohertz (juce::String (v / 1000.0, 1));
}

float QRVTextToValue_Hz::operator() (const juce::String& text) const
{
    // Scaled before limiting because the range is in hertz: "1.5 kHz" reads 1.5 and gives 1500.
    if (text.containsIgnoreCase ("k"))
        return limitToRange (readLeadingNumber (text.removeCharacters ("kK")) * 1000.0);

    return limitToRange (readLeadingNumber (text));
}
