#include "core/helpers/QRVXmlHelpers.h"

#include <cstring>

namespace
{
    using Pointer = juce::String::CharPointerType;

    bool _startsWith (Pointer p, const char* prefix) noexcept
    {
        for (; *prefix != 0; ++prefix, ++p)
            if (p.isEmpty() || *p != (juce::juce_wchar) (unsigned char) *prefix)
                return false;

        return true;
    }

    /** Moves p past the first occurrence of the terminator, or to the end of the text. */
    void _skipPast (Pointer& p, const char* terminator) noexcept
    {
        const auto length = (int) std::strlen (terminator);

        while (! p.isEmpty())
        {
            if (_startsWith (p, terminator))
            {
                p += length;
                return;
            }
            ++p;
        }
    }

    /** A declaration ("<!DOCTYPE ...>") may hold an internal subset in brackets, itself holding
        declarations that end in '>'. */
    void _skipDeclaration (Pointer& p) noexcept
    {
        int brackets = 0;

        while (! p.isEmpty())
        {
            const auto c = *p;
            ++p;

            if (c == '[')
                ++brackets;
            else if (c == ']')
                brackets = juce::jmax (0, brackets - 1);
            else if (c == '>' && brackets == 0)
                return;
        }
    }

    /** Moves p past the end of a start tag (p stands after its '<'); true when the tag closes
        itself ("<a/>"). Quoted attribute values may hold '>' and '/'. */
    bool _skipStartTag (Pointer& p) noexcept
    {
        juce::juce_wchar previous = 0;

        while (! p.isEmpty())
        {
            const auto c = *p;
            ++p;

            if (c == '"' || c == '\'')
            {
                while (! p.isEmpty() && *p != c)
                    ++p;
                if (! p.isEmpty())
                    ++p;
                previous = c;
                continue;
            }

            if (c == '>')
                return previous == '/';

            if (! juce::CharacterFunctions::isWhitespace (c))
                previous = c;
        }

        return false;
    }
}

int QRVXmlHelpers::getElementDepth (const juce::String& text, int limit)
{
    auto p = text.getCharPointer();
    int depth = 0, deepest = 0;

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        ++p;

        if (_startsWith (p, "!--"))
            _skipPast (p, "-->");
        else if (_startsWith (p, "![CDATA["))
            _skipPast (p, "]]>");
        else if (_startsWith (p, "!"))
            _skipDeclaration (p);
        else if (_startsWith (p, "?"))
            _skipPast (p, "?>");
        else if (_startsWith (p, "/"))
        {
            _skipPast (p, ">");
            depth = juce::jmax (0, depth - 1);
        }
        else
        {
            // An element that closes itself is a level too, one that holds nothing.
            const bool closesItself = _skipStartTag (p);
            deepest = juce::jmax (deepest, depth + 1);
            if (! closesItself)
                ++depth;

            if (deepest > limit)
                return limit + 1;
        }
    }

    return deepest;
}

std::unique_ptr<juce::XmlElement> QRVXmlHelpers::parseUntrusted (const juce::String& text, juce::String& error)
{
    if (getElementDepth (text) > maximumElementDepth)
    {
        error = "its elements nest deeper than " + juce::String (maximumElementDepth) + " levels";
        return nullptr;
    }

    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();

    if (element == nullptr)
        error = document.getLastParseError().isNotEmpty() ? "it is not XML (" + document.getLastParseError() + ")"
                                                           : "it is not XML";
    return element;
}

std::unique_ptr<juce::XmlElement> QRVXmlHelpers::parseUntrusted (const juce::File& file, juce::String& error)
{
    juce::String text;

    if (! file.existsAsFile() || (text = file.loadFileAsString()).isEmpty())
    {
        error = "it cannot be read or is empty";
        return nullptr;
    }

    return parseUntrusted (text, error);
}
