#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The case style that QRVStringHelpers::convertCase applies: 1 lower case, 2 upper case,
    3 capitalised and trimmed, 4 the same keeping the special words, 5 sentence case, 6 sentence
    case keeping the special words; any other value leaves the text as it is. */
using QRVTextCase = int;

/** Case styles for display texts (preset and pack names, menu items, property labels). The
    special words of QRVTextCaseSpecialWords ("dB", "Hz", "LFO", ...) keep their spelling where a
    style asks for it: 'low cut db' becomes 'Low Cut dB'. Pure functions, any thread. */
namespace QRVStringHelpers
{
    juce::String convertCase (const juce::String& text, QRVTextCase style);

    /** Lower case with the first character of every word upper-cased: the first non-punctuation
        character after a space, after the start or after punctuation ('rock'n'roll' gives
        'Rock'N'Roll', '3d sound' gives '3d Sound'). With keepSpecialWords, space-separated words
        that equal a special word ignoring case take its spelling. */
    juce::String toCapitalizedCase (const juce::String& text, bool keepSpecialWords, bool trimText);

    /** Lower case, trimmed, with the first letter upper-cased (digits and punctuation before it
        are skipped); with keepSpecialWords, special words take their spelling. */
    juce::String toSentenceCase (const juce::String& text, bool keepSpecialWords);

    /** The text as one line to draw: every control character (line and paragraph breaks, tabs and
        the other C0 and C1 codes, delete) becomes a space, since fonts draw them as boxes or break
        lines at them. Text without them comes back unchanged. */
    juce::String toDisplayLine (const juce::String& text);

    /** Hands each of the first maximumPieces pieces of a list separated by ';', trimmed, to use,
        and returns how many pieces lay beyond them. The pieces beyond are counted without being
        made into strings: a stored list may hold millions of them. */
    int forEachListPiece (const juce::String& list, int maximumPieces, const std::function<void (const juce::String&)>& use);

    /** The text with every musical sharp, flat, double-sharp and double-flat sign replaced by "#",
        "b", "##" and "bb", for places whose font has no such glyphs (host parameter text, typed
        text). Text without them comes back unchanged. Any thread. */
    juce::String getEscapedMusicNoteString (const juce::String& text);
}
