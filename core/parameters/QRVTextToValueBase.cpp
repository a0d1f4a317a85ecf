#include "core/parameters/QRVTextToValueBase.h"

#include <cmath>

double QRVTextToValueBase::readLeadingNumber (const juce::String& text) noexcept
{
    return text.getDoubleValue();
}

float QRVTextToValueBase::limitToRange (double number) const noexcept
{
    // A converter's answer always lies in its range; a "nan" typed into a field counts as no number.
    const float value = std::isnan (number) ? 0.0f : (float) number;
    const float start = (float) range.start;
    const float end = (float) range.end;
    return value < start ? start : juce::jmin (value, end);
}
