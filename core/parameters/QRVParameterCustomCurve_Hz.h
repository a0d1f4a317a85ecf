#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The exponential curve of a frequency axis as a juce::NormalisableRange<double> takes it: with
    exponent 3 over 10..22000 a proportion p of the range is the frequency (1000^p - 1) / 999 x
    21990 + 10, so that a read-out drags evenly along the equaliser's frequency axis. A range that
    spans zero gets the curve on each half, zero sitting at proportion 0.5. The arithmetic is single
    precision. Any thread. */
class QRVParameterCustomCurve_Hz
{
public:
    using RemapFunction = std::function<double (double rangeStart, double rangeEnd, double value)>;

    explicit QRVParameterCustomCurve_Hz (float exponent) : mExponent (exponent) {}

    /** Value to proportion 0..1. */
    RemapFunction to0to1() const;
    /** Proportion 0..1 to value. */
    RemapFunction from0to1() const;

private:
    float mExponent;
};
