#include "core/helpers/QRVXmlHelpers.h"

#include <algorithm>
#include <cstring>

namespace
{
    /** The scan reads bytes: every character of XML's syntax is ASCII, and no byte of a multi-byte
        UTF-8 sequence is. */
    struct Bytes
    {
        const char* p;
        const char* const end;

        bool atEnd() const noexcept { return p >= end; }

        bool startsWith (const char* prefix) const noexcept
        {
            const auto length = std::strlen (prefix);
            return (size_t) (end - p) >= length && std::memcmp (p, prefix, length) == 0;
        }

        /** Moves past the first occurrence of the terminator, or to the end. */
        void skipPast (const char* terminator) noexcept
        {
            const auto length = std::strlen (terminator);
            for (; ! atEnd(); ++p)
            {
                if (startsWith (terminator))
                {
                    p += length;
                    return;
                }
            }
        }

        /** A declaration ("<!DOCTYPE ...>") may hold an internal subset in brackets, itself
            holding declarations that end in '>'. */
        void skipDeclaration() noexcept
        {
            int brackets = 0;

            while (! atEnd())
            {
                const char c = *p++;

                if (c == '[')
                    ++brackets;
                else if (c == ']')
                    brackets = std::max (0, brackets - 1);
                else if (c == '>' && brackets == 0)
                    return;
            }
        }

        /** Moves past the end of a start tag (p stands after its '<'); true when the tag closes
            itself ("<a/>"). Quoted attribute values may hold '>' and '/'. */
        bool skipStartTag() noexcept
        {
            char previous = 0;

            while (! atEnd())
            {
                const char c = *p++;

                if (c == '"' || c == '\'')
                {
                    while (! atEnd() && *p != c)
                        ++p;
                    if (! atEnd())
                        ++p;
                    previous = c;
                    continue;
                }

                if (c == '>')
                    return previous == '/';

                if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                    previous = c;
            }

            return false;
        }
    };
}

int QRVXmlHelpers::getElementDepth (const juce::String& text, int limit)
{
    const char* const start = text.toRawUTF8();
    Bytes bytes { start, start + text.getNumBytesAsUTF8() };
    int depth = 0, deepest = 0;

    while (! bytes.atEnd())
    {
        if (*bytes.p++ != '<')
            continue;

        if (bytes.startsWith ("!--"))
            bytes.skipPast ("-->");
        else if (bytes.startsWith ("![CDATA["))
            bytes.skipPast ("]]>");
        else if (bytes.startsWith ("!"))
            bytes.skipDeclaration();
        else if (bytes.startsWith ("?"))
            bytes.skipPast ("?>");
        else if (bytes.startsWith ("/"))
        {
            bytes.skipPast (">");
            depth = std::max (0, depth - 1);
        }
        else
        {
            // An element that closes itself is a level too, one that holds nothing.
            const bool closesItself = bytes.skipStartTag();
            deepest = std::max (deepest, depth + 1);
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
    // JUCE reads text character by character and trusts a multi-byte sequence's first byte: a
    // truncated sequence at the end would let it read past the text.
    if (! juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()))
    {
        error = "it is not valid UTF-8";
        return nullptr;
    }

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
