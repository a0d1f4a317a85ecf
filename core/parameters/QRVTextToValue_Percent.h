#pragma once

#include "core/parameters/QRVTextToValueBase.h"

/** Converts fractions (1 stands for 100 %) to whole-percent text and typed text back. */
class QRVTextToValue_Percent : public QRVTextToValueBase
{
public:
    explicit QRVTextToValue_Percent (const juce::NormalisableRange<double>& valueRange);

    /** round(value x 100), halves away from zero, as a whole number ("50", "-0"), "%" appended with
        no space when the unit is asked for. */
    juce::String operator() (float value, bool withUnit) const;
    /** "Percent", whatever the value. */
    juce::String operator() (float value) const;
    /** The leading number divided by 100 ("50%" reads 0.5), limited to the range. */
    float operator() (const juce::String& text) const;
};
