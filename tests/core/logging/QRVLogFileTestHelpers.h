#pragma once

#include "core/logging/QRVLogger.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <regex>

/** The lines of the product's log file in the current data home (empty lines dropped). */
inline juce::StringArray qrvReadLogLines()
{
    juce::StringArray lines;
    lines.addLines (QRVLogger::getLogFile().loadFileAsString());
    lines.removeEmptyStrings (false);
    return lines;
}

/** The lines of the log that contain the text. */
inline juce::StringArray qrvLogLinesContaining (const juce::String& text)
{
    juce::StringArray found;
    for (const auto& line : qrvReadLogLines())
        if (line.contains (text))
            found.add (line);
    return found;
}

/** A log line split into its parts: [time][tag][LEVEL] text, the tag optional. */
struct QRVParsedLogLine
{
    bool valid = false;
    juce::String time, tag, level, text;
};

inline QRVParsedLogLine qrvParseLogLine (const juce::String& line)
{
    static const std::regex pattern (R"(^\[(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)\](?:\[([^\]]*)\])?\[([A-Z ]{5})\](?: (.*))?$)");

    std::smatch match;
    const auto text = line.toStdString();
    if (! std::regex_match (text, match, pattern))
        return {};
    return { true, match[1].str(), match[2].str(), match[3].str(), match[4].str() };
}

namespace juce
{
    /** Readable failure messages for arrays of lines. */
    inline void PrintTo (const StringArray& lines, std::ostream* out)
    {
        *out << "{ \"" << lines.joinIntoString ("\", \"") << "\" }";
    }
}
