/*
 * Shows a fraction as whole percent and reads typed percent back as a fraction.
 */
#include "core/parameters/QRVTextToValue_Percent.h"

#include <cmath>

QRVTextToValue_Percent::QRVTextToValue_Percent (const juce::NormalisableRange<double>& valueRange)
    : QRVTextToValueBase (valueRange)
{
}

juce::String QRVTextToValue_Percent::operator() (float value, bool withUnit) const
{
    const float percent = std::round (value * 100.0f);
    const juce::String text ((double) percent, 0);
    return withUnit ? text + "%" : text;
}

juce::String QRVTextToValue_Percent::operator() (float) const
{
    return "Percent";
}

float QRVTextToValue_Percent::operator() (const juce::String& text) const
{
    const double number = readLeadingNumber (text);
    // Divided before limiting because the range holds fractions: "150" becomes 1.5, which a range
    // ending at 1 limits to 1.
    return limitToRange (std::isnan (number) ? number : (double) ((float) number / 100.0f));
}
