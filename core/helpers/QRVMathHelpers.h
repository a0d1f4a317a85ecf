#pragma once

#include <cmath>
#include <limits>
#include <juce_core/juce_core.h>

/** Small numeric helpers shared by parameters and their managers. */
namespace QRVMathHelpers
{
    /** True when two floats stand for the same value: their difference is at most the smallest
        normal float, or at most one float epsilon times the larger of their magnitudes. Values that
        are not finite compare exactly (NaN equals nothing).

        juce::approximatelyEqual of this JUCE version scales by the larger signed value, so two equal
        negative numbers that differ in the last bit compare unequal there. */
    inline bool approximatelyEqual (float a, float b) noexcept
    {
        if (! (std::isfinite (a) && std::isfinite (b)))
            return a == b;

        const float difference = std::abs (a - b);
        return difference <= std::numeric_limits<float>::min()
            || difference <= std::numeric_limits<float>::epsilon() * std::fmax (std::abs (a), std::abs (b));
    }

    /** A parameter value in the range's units as the normalised position. The value is limited
        to the range first, so that the range's own limiting never sees a value outside it. */
    inline double normalisedFromMapped (const juce::NormalisableRange<double>& range, double mappedValue) noexcept
    {
        return range.convertTo0to1 (juce::jlimit (range.start, range.end, mappedValue));
    }

    /** A normalised position (limited to 0 to 1) in the range's units, snapped to a legal value. */
    inline double mappedFromNormalised (const juce::NormalisableRange<double>& range, double normalisedValue) noexcept
    {
        return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0, 1.0, normalisedValue)));
    }
}
