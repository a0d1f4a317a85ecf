/*
 * Turns a batch constant into a text, so that constants of different kinds can be compared and
 * printed as plain strings. The pointer type held in the variant selects the overload that formats
 * the value, and the kind word at the front, such as "colour" or "map", keeps values of different
 * kinds apart.
 */
#pragma once

#include "definitions/batches/QRVBatchConstant.h"

/** A canonical text of a batch constant's value, whatever its kind: equal texts mean equal values.
    A regex, which cannot be compared, is described by which of a set of probes it matches. */
inline juce::String qrvDescribe (const QRVBatchConstant::Copy& copy)
{
    /* std::visit needs a matching overload for whichever pointer type the variant holds, so a new
       kind of constant needs one here too. */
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

            /* Nine decimals keep close floats apart: 0.1f, for instance, is written as
               0.100000001. */
            for (auto value : *array)
                texts.add (juce::String ((double) value, 9));

            return "floats " + juce::String (array->size()) + " [" + texts.joinIntoString ("|") + "]";
        }

        juce::String operator() (const juce::Array<juce::String>* array) const
        {
            return "string array " + juce::String (array->size()) + " [" + juce::StringArray (*array).joinIntoString ("|") + "]";
        }

        juce::String operator() (const std::map<juce::String, juce::String>* map) const
        {
            juce::String text = "map " + juce::String ((int) map->size());

            /* std::map iterates in key order, so the order of insertion does not show in the text. */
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

            /* regex_match must consume the whole probe, so "C4 " shows whether a trailing space is
               accepted. The digits follow probe order, so two texts can be compared only when both
               come from the same list. */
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
