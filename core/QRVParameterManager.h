#pragma once

#include <juce_core/juce_core.h>

/** Owns the instance's host parameters and their "Parameters" tree. */
class QRVParameterManager
{
public:
    /** Attribute of a parameter in the parameter tree: its normalised value. */
    inline static const juce::Identifier unmapped_value_identifier { "unmapped_value" };
    /** Attribute of a parameter in the parameter tree: its value in its own range. */
    inline static const juce::Identifier mapped_value_identifier { "mapped_value" };
};
