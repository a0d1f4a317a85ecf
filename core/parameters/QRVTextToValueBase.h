#pragma once

#include <juce_core/juce_core.h>

/** Common part of the value-and-text converters that parameters, read-outs and editors keep in
    std::function objects: the range of the value they serve.

    A converter is immutable after construction; copies are independent and any thread may call
    one. */
class QRVTextToValueBase
{
public:
    explicit QRVTextToValueBase (const juce::NormalisableRange<double>& valueRange) : range (valueRange) {}

    /** The leading number of a text as juce::String::getDoubleValue reads it: blanks skipped,
        whatever follows the number ignored, 0 when there is no number. "nan" and "inf" read as
        themselves, so callers decide what a non-finite number means. */
    static double readLeadingNumber (const juce::String& text) noexcept;

    /** A number read from text, limited to the range: below the start gives the start, otherwise
        the smaller of the number and the end (both narrowed to float). Text that reads as
        not-a-number gives what text without a number gives: 0, limited the same way. */
    float limitToRange (double number) const noexcept;

    juce::NormalisableRange<double> range;
};
