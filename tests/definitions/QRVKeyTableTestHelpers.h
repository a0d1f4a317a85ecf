#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

/** One row of a key table: the constant and the text it must hold. */
struct QRVIdentifierRow
{
    const juce::Identifier& key;
    const char* text;
};

struct QRVStringRow
{
    const juce::String& value;
    const char* text;
};

/** Checks the text and that an Identifier made anywhere else from the same text is the same pooled
    string, so that property lookups by either find the same value. */
inline void qrvExpectKeys (std::initializer_list<QRVIdentifierRow> rows)
{
    for (const auto& row : rows)
    {
        EXPECT_EQ (row.key.toString(), juce::String (row.text));
        EXPECT_EQ (row.key.getCharPointer().getAddress(), juce::Identifier (row.text).getCharPointer().getAddress())
            << row.text;
    }
}

inline void qrvExpectStrings (std::initializer_list<QRVStringRow> rows)
{
    for (const auto& row : rows)
        EXPECT_EQ (row.value, juce::String (row.text));
}

inline std::vector<juce::String> qrvToVector (const juce::StringArray& array)
{
    return { array.begin(), array.end() };
}
