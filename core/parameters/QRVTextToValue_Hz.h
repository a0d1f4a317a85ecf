#pragma once

#include "core/parameters/QRVTextToValueBase.h"

/** Converts frequencies to text with a precision that suits their size (9.50 Hz, 684 Hz,
    1.00 kHz, 22.0 kHz) and typed text back ("2k" and "1.5 kHz" read as thousands), limited to the
    range. Any thread. */
class QRVTextToValue_Hz : public QRVTextToValueBase
{
public:
    explicit QRVTextToValue_Hz (const juce::NormalisableRange<double>& valueRange);

    /** Below 10: two decimals; below 100: one; below 1000: a whole number (halves away from zero);
        below 10000: kHz with two decimals; above: kHz with one. " Hz" or " kHz" when the unit is
        asked for. A value that is not finite shows as 0. */
    juce::String operator() (float value, bool withUnit) const;
    /** The leading number, times 1000 when the text holds a "k" anywhere, limited to the range. */
    float operator() (const juce::String& text) const;
};
