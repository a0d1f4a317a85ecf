#pragma once

#include <functional>
#include <juce_core/juce_core.h>

/** One way of reading a parameter's normalised value: a range in some unit, a default, and the
    functions between a mapped value and its text. A copyable value; a parameter holds its mappings
    in its copy of the table entry and uses one at a time.

    A mapping held by a parameter has mValueToText and mTextToValue set. */
struct Mapping
{
    /** A mapping whose three functions are copies of one converter built from the range, such as
        QRVTextToValue_Decibel or QRVTextToValue_Percent. */
    template <typename ConverterType>
    static Mapping withConverter (const juce::Identifier& mappingType,
                                  float defaultValue,
                                  const juce::NormalisableRange<double>& range)
    {
        const ConverterType converter (range);

        Mapping mapping;
        mapping.mMappingType = mappingType;
        mapping.mFloatRange = { (float) range.start, (float) range.end, (float) range.interval, (float) range.skew };
        mapping.mDefaultValue = defaultValue;
        mapping.mRange = range;
        mapping.mValueToText = [converter] (float value, bool withUnit) { return converter (value, withUnit); };
        mapping.mUnitName = [converter] (float value) { return converter (value); };
        mapping.mTextToValue = [converter] (const juce::String& text) { return converter (text); };
        return mapping;
    }

    /** The kind of mapping: "Decibel", "Percent" or one of TimeMappingIDs. Only the time kinds
        change behaviour, when a parameter converts its value on a change of mapping. */
    juce::Identifier mMappingType;
    /** mRange in single precision. */
    juce::NormalisableRange<float> mFloatRange;
    /** The default in mapped units. */
    float mDefaultValue = 0.0f;
    /** Every normalised-to-mapped conversion of a parameter goes through this range. */
    juce::NormalisableRange<double> mRange;
    /** Mapped value and whether to append the unit, to text. */
    std::function<juce::String (float, bool)> mValueToText;
    /** The unit's name; the converters of the framework ignore the value. */
    std::function<juce::String (float)> mUnitName;
    /** Text to mapped value. */
    std::function<float (const juce::String&)> mTextToValue;
};
