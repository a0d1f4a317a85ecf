#pragma once

#include "core/parameters/QRVTextToValueBase.h"

/** Shows a value of a range as a whole percentage from -100 (the start) through 0 (the middle)
    to 100 (the end), and reads typed percentages back into the range. Any thread. */
class QRVTextToValue_PercentScaledBipolar : public QRVTextToValueBase
{
public:
    explicit QRVTextToValue_PercentScaledBipolar (const juce::NormalisableRange<double>& valueRange);

    /** (value - start) x 200 / (end - start) - 100, rounded half away from zero, "%" appended when
        the unit is asked for. */
    juce::String operator() (float value, bool withUnit) const;
    /** The leading number limited to -100..100 (no number reads 0), mapped into the range. */
    float operator() (const juce::String& text) const;
};
