#pragma once

#include <map>
#include <regex>
#include <variant>
#include <vector>
#include <juce_graphics/juce_graphics.h>
#include "definitions/catalogue/QRVDBTableSchema.h"

/** One constant that a build batch holds, seen from outside the batch: its name, the group it
    belongs to, and where the batch's own copy lives. The copy's kind is one of the kinds that
    batches construct. */
struct QRVBatchConstant
{
    using Copy = std::variant<const juce::Colour*,
                              const juce::String*,
                              const juce::Identifier*,
                              const juce::StringArray*,
                              const juce::Array<float>*,
                              const juce::Array<juce::String>*,
                              const juce::NormalisableRange<float>*,
                              const std::map<juce::String, juce::String>*,
                              const std::vector<juce::Identifier>*,
                              const std::regex*,
                              const QRVDBTableSchema*>;

    /** The group, e.g. "Note names"; "Class-level" for the class-level constants. */
    const char* group;
    /** The constant's qualified name, e.g. "QRVParameters::StringID". */
    const char* name;
    Copy copy;
    /** A class-level constant (an inline static member): one object for every batch. Every other
        constant is the batch's private copy. */
    bool isClassLevel = false;

    /** The address of the copy, whatever its kind. */
    const void* getAddress() const;
};
