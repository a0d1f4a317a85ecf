#pragma once

#include "core/parameters/QRVTextToValueBase.h"

/** Converts gains in decibels to text and typed text back; values at or below the silence threshold
    read as minus infinity. */
class QRVTextToValue_Decibel : public QRVTextToValueBase
{
public:
    /** The threshold is -60 dB, or the range's start truncated to a whole number when the range
        starts at -24 dB or lower (-80.5 gives -80; a start of -12 keeps -60). */
    explicit QRVTextToValue_Decibel (const juce::NormalisableRange<double>& valueRange);

    /** "-" and the infinity sign at or below the threshold; otherwise one decimal in fixed notation,
        with "-0.0" written "0.0". " dB" appended when the unit is asked for. */
    juce::String operator() (float value, bool withUnit) const;
    /** "Decibels", whatever the value. */
    juce::String operator() (float value) const;
    /** The leading number ("6 dB" reads 6, "-inf" the range's start), limited to the range. */
    float operator() (const juce::String& text) const;

    float silenceThreshold;
};
