#include "core/helpers/QRVStringHelpers.h"

#include "definitions/QRVSpecialCharacters.h"
#include "definitions/QRVTextCaseSpecialWords.h"

#include <cwctype>
#include <vector>

namespace
{
    // Character classes of the C library in the locale in force.
    bool _isSpace (juce::juce_wchar c)        { return std::iswspace ((wint_t) c) != 0; }
    bool _isPunctuation (juce::juce_wchar c)  { return std::iswpunct ((wint_t) c) != 0; }
    bool _isLetter (juce::juce_wchar c)       { return std::iswalpha ((wint_t) c) != 0; }
    juce::juce_wchar _toUpper (juce::juce_wchar c)  { return (juce::juce_wchar) std::towupper ((wint_t) c); }

    /** The text with its character at `index` replaced. */
    juce::String _withCharacter (const juce::String& text, int index, juce::juce_wchar c)
    {
        return text.substring (0, index) + juce::String::charToString (c) + text.substring (index + 1);
    }

    /** Every word between single spaces that equals a special word (ignoring case) takes the
        special word's spelling; the spacing stays as it was. */
    juce::String _restoreSpecialWords (const juce::String& text)
    {
        auto words = juce::StringArray::fromTokens (text, " ", "");

        for (auto& word : words)
            for (const auto& special : QRVTextCaseSpecialWords)
                if (word.equalsIgnoreCase (special))
                {
                    word = special;
                    break;
                }

        return words.joinIntoString (" ");
    }
}

juce::String QRVStringHelpers::convertCase (const juce::String& text, QRVTextCase style)
{
    switch (style)
    {
        case 1: return text.toLowerCase();
        case 2: return text.toUpperCase();
        case 3: return toCapitalizedCase (text, false, true);
        case 4: return toCapitalizedCase (text, true, true);
        case 5: return toSentenceCase (text, false);
        case 6: return toSentenceCase (text, true);
        default: return text;
    }
}

juce::String QRVStringHelpers::toCapitalizedCase (const juce::String& text, bool keepSpecialWords, bool trimText)
{
    auto lower = text.toLowerCase();
    if (trimText)
        lower = lower.trim();

    // One pass over the characters into a buffer: a name comes from stored content and may be
    // megabytes long, and indexing or replacing a character of a UTF-8 string walks it from the start.
    std::vector<juce::juce_wchar> characters;
    characters.reserve ((size_t) lower.getNumBytesAsUTF8() + 1);
    bool capitaliseNext = true;

    for (auto p = lower.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();

        if (_isSpace (c))
        {
            capitaliseNext = true;
        }
        else if (capitaliseNext && ! _isPunctuation (c))
        {
            c = _toUpper (c);
            capitaliseNext = false;
        }
        else
        {
            capitaliseNext = capitaliseNext || _isPunctuation (c);
        }

        characters.push_back (c);
    }

    characters.push_back (0);
    auto result = juce::String (juce::CharPointer_UTF32 (characters.data()));

    if (keepSpecialWords)
        result = _restoreSpecialWords (trimText ? result.trim() : result);

    return trimText ? result.trim() : result;
}

juce::String QRVStringHelpers::toDisplayLine (const juce::String& text)
{
    const auto isControl = [] (juce::juce_wchar c)
    { return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029; };

    bool hasControl = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && ! hasControl;)
        hasControl = isControl (p.getAndAdvance());
    if (! hasControl)
        return text;

    // One pass into a buffer, as above: a stored name may be megabytes long.
    std::vector<juce::juce_wchar> characters;
    characters.reserve ((size_t) text.length() + 1);
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        characters.push_back (isControl (c) ? (juce::juce_wchar) ' ' : c);
    }

    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

int QRVStringHelpers::forEachListPiece (const juce::String& list, int maximumPieces, const std::function<void (const juce::String&)>& use)
{
    int pieces = 0;

    for (auto start = list.getCharPointer();; ++pieces)
    {
        auto end = start;
        while (! end.isEmpty() && *end != ';')
            ++end;

        if (pieces < maximumPieces)
            use (juce::String (start, end).trim());

        if (end.isEmpty())
            return std::max (0, pieces + 1 - maximumPieces);
        start = end + 1;
    }
}

juce::String QRVStringHelpers::toSentenceCase (const juce::String& text, bool keepSpecialWords)
{
    auto result = text.toLowerCase().trim();
    if (result.isEmpty())
        return result;

    for (int i = 0; i < result.length(); ++i)
    {
        if (_isLetter (result[i]))
        {
            result = _withCharacter (result, i, _toUpper (result[i]));
            break;
        }
    }

    if (keepSpecialWords)
        result = _restoreSpecialWords (result.trim());

    return result.trim();
}

juce::String QRVStringHelpers::getEscapedMusicNoteString (const juce::String& text)
{
    using namespace QRVSpecialCharacters;

    // Most texts (every value text of this product) hold none of the signs: skip the copies.
    const bool hasSign = text.containsChar (SharpSymbol[0]) || text.containsChar (FlatSymbol[0])
                      || text.containsChar (DoubleSharpSymbol[0]) || text.containsChar (DoubleFlatSymbol[0]);
    if (! hasSign)
        return text;

    return text.replace (DoubleSharpSymbol, "##")
               .replace (DoubleFlatSymbol, "bb")
               .replace (SharpSymbol, "#")
               .replace (FlatSymbol, "b");
}
