#pragma once

#include "core/parameters/QRVTextToValueBase.h"

/** Converts decibels to text with one decimal and typed text back, without a silence floor: read-outs
    of gains that never mean silence. */
class QRVTextToValue_DecibelNoSilence : public QRVTextToValueBase
{
public:
    explicit QRVTextToValue_DecibelNoSilence (const juce::NormalisableRange<double>& valueRange);

    /** One decimal in fixed notation ("-3.3", "-0.0"), " dB" appended when the unit is asked for. */
    juce::String operator() (float value, bool withUnit) const;
    /** "Decibels", whatever the value. */
    juce::String operator() (float value) const;
    /** The leading number, limited to the range. */
    float operator() (const juce::String& text) const;
};
