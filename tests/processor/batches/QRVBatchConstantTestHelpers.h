#pragma once

#include <set>
#include <gtest/gtest.h>
#include "processor/batches/QRVBuildBatch.h"

/** A canonical text of a batch constant's value, whatever its kind: equal texts mean equal values.
    A regex, which cannot be compared, is described by which of a set of probes it matches. */
inline juce::String qrvDescribe (const QRVBatchConstant::Copy& copy)
{
    struct Describe
    {
        juce::String operator() (const juce::Colour* colour) const { return "colour " + colour->toString(); }
        juce::String operator() (const juce::String* text) const { return "string " + text->quoted(); }
        juce::String operator() (const juce::Identifier* id) const { return "identifier " + id->toString().quoted(); }

        juce::String operator() (const juce::StringArray* array) const
        {
            return "strings " + juce::String (array->size()) + " [" + array->joinIntoString ("|") + "]";
        }

        juce::String operator() (const juce::Array<float>* array) const
        {
            juce::StringArray texts;

            for (auto value : *array)
                texts.add (juce::String ((double) value, 9));

            return "floats " + juce::String (array->size()) + " [" + texts.joinIntoString ("|") + "]";
        }

        juce::String operator() (const juce::Array<juce::String>* array) const
        {
            return "string array " + juce::String (array->size()) + " [" + juce::StringArray (*array).joinIntoString ("|") + "]";
        }

        /** The fields, and where the mapping takes a few points each way (a conversion or
            snapping function of its own would show there). */
        juce::String operator() (const juce::NormalisableRange<float>* range) const
        {
            const auto text = [] (float value) { return juce::String ((double) value, 9); };
            juce::String description = "range " + text (range->start) + " " + text (range->end) + " "
                                     + text (range->interval) + " skew " + text (range->skew)
                                     + (range->symmetricSkew ? " symmetric" : " plain");

            for (auto proportion : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
                description << " " << text (range->convertFrom0to1 (proportion));

            for (auto value : { 1.5f, 4.0f, 32.0f })
                description << " " << text (range->convertTo0to1 (value)) << " " << text (range->snapToLegalValue (value));

            return description;
        }

        juce::String operator() (const std::map<juce::String, juce::String>* map) const
        {
            juce::String text = "map " + juce::String ((int) map->size());

            for (const auto& [key, value] : *map)
                text << " " << key << "=" << value;

            return text;
        }

        juce::String operator() (const std::vector<juce::Identifier>* identifiers) const
        {
            juce::String text = "identifiers " + juce::String ((int) identifiers->size());

            for (const auto& id : *identifiers)
                text << " " << id.toString();

            return text;
        }

        juce::String operator() (const std::regex* pattern) const
        {
            static const char* const probes[] { "C4", "C#4", "CB-1", "G+9", "A0", "B", "F#", "EB", "H4", "c4",
                                                "C10", "C##4", "Cb4", "C#", "#4", "", "C4 ", "D-" };
            juce::String text = "regex ";

            for (auto* probe : probes)
                text << (std::regex_match (probe, *pattern) ? '1' : '0');

            return text;
        }

        juce::String operator() (const QRVDBTableSchema* table) const
        {
            return "table " + juce::String (table->getCreateTableStatement());
        }
    };

    return std::visit (Describe {}, copy);
}

/** The batch's copy of the named constant, which must exist and be of kind Kind. */
template <typename Kind>
const Kind& qrvCopyOf (const QRVBuildBatch& batch, const char* name)
{
    const auto* constant = batch.find (name);

    if (constant == nullptr || ! std::holds_alternative<const Kind*> (constant->copy))
    {
        ADD_FAILURE() << "batch " << batch.getNumber() << " has no " << name << " of the expected kind";
        static const Kind empty {};
        return empty;
    }

    return *std::get<const Kind*> (constant->copy);
}

/** What every set of batches must show: a namespace-scope constant that several batches hold is a
    distinct object in each, with equal values; a class-level constant is one object, the one that
    this translation unit sees at the same address. */
template <typename Batches>
void qrvExpectOwnEqualCopies (const Batches& batches)
{
    std::map<std::string, std::vector<std::pair<const QRVBuildBatch*, const QRVBatchConstant*>>> byName;

    for (const auto* batch : batches)
        for (const auto& constant : batch->getConstants())
            byName[constant.name].push_back ({ batch, &constant });

    for (const auto& [name, holders] : byName)
    {
        std::set<const void*> addresses;

        for (const auto& [batch, constant] : holders)
        {
            addresses.insert (constant->getAddress());
            EXPECT_EQ (constant->isClassLevel, holders.front().second->isClassLevel) << name;
            EXPECT_EQ (qrvDescribe (constant->copy), qrvDescribe (holders.front().second->copy))
                << name << " in batch " << batch->getNumber();
        }

        if (holders.front().second->isClassLevel)
            EXPECT_EQ (addresses.size(), 1u) << name;
        else
            EXPECT_EQ (addresses.size(), holders.size()) << name << ": batches share a copy";
    }
}
