/*
 * Stretches the range linearly onto -100 to 100 for display and reverses that for typed text.
 */
#include "core/parameters/QRVTextToValue_PercentScaledBipolar.h"

#include <cmath>

QRVTextToValue_PercentScaledBipolar::QRVTextToValue_PercentScaledBipolar (const juce::NormalisableRange<double>& valueRange)
    : QRVTextToValueBase (valueRange)
{
}

juce::String QRVTextToValue_PercentScaledBipolar::operator() (float value, bool withUnit) const
{
    const auto span = range.end - range.start;
    // In a range from 0 to 10, 7.5 gives 7.5 x 200 / 10 - 100 = 50.
    const auto percent = std::isfinite (value) ? std::round (((double) value - range.start) * 200.0 / span - 100.0) : 0.0;
    // Adding zero turns a rounded -0 into 0.
    const juce::String text (percent + 0.0, 0);
    return withUnit ? text + "%" : text;
}

float QRVTextToValue_PercentScaledBipolar::operator() (const juce::String& text) const
{
    auto percent = readLeadingNumber (text);
    // Limiting the percentage already keeps the result within the range, so limitToRange is not
    // needed.
    percent = std::isnan (percent) ? 0.0 : juce::jlimit (-100.0, 100.0, percent);
    return (float) ((percent + 100.0) * (range.end - range.start) / 200.0 + range.start);
}
