/*
 * Checks the conversion of names to the numbered case styles and to single display lines, mostly
 * through tables of input and expected text. The style numbers select between the capitalising
 * functions, which are also called directly for their trimming and special-word switches. Two
 * tests use text of a megabyte or more to cover very long names.
 */
#include "core/helpers/QRVStringHelpers.h"

#include <gtest/gtest.h>

namespace QRVStringHelpersTest
{
namespace
{

using namespace QRVStringHelpers;

namespace
{
    struct Case
    {
        juce::String text;
        QRVTextCase style;
        juce::String result;
    };
}

TEST (StringHelpers, ConvertCaseInEveryStyle)
{
    // Styles 1 and 2 give lower and upper case, 3 and 4 capitalise each word, 5 and 6 just the
    // first; 4 and 6 also restore special words such as dB. The numbers outside 1 to 6 tried here
    // return the text untouched, outer spaces included. A special word must match whole: "db."
    // includes its full stop, so it becomes "Db.".
    const Case cases[] {
        { "low cut db", 3, "Low Cut Db" },         { "low cut db", 4, "Low Cut dB" },
        { "  lfo rate  ", 4, "LFO Rate" },         { "mp3 bpm", 4, "MP3 BPM" },
        { "hz", 4, "Hz" },                         { "khz", 4, "kHz" },
        { "db.", 4, "Db." },                       { "rock'n'roll", 3, "Rock'N'Roll" },
        { "e-mail", 3, "E-Mail" },                 { "(hello)", 3, "(Hello)" },
        { "3d sound", 3, "3d Sound" },             { "two  spaces eq", 4, "Two  Spaces EQ" },
        { "Mixed CASE", 1, "mixed case" },         { "Mixed case", 2, "MIXED CASE" },
        { "THE LFO SPEED", 5, "The lfo speed" },   { "THE LFO SPEED", 6, "The LFO speed" },
        { "3 band eq", 6, "3 Band EQ" },           { "  'quoted' text ", 5, "'Quoted' text" },
        { "  Keep As Is ", 0, "  Keep As Is " },   { "  Keep As Is ", 7, "  Keep As Is " },
        { "  Keep As Is ", -1, "  Keep As Is " },
    };

    for (const auto& c : cases)
        EXPECT_EQ (convertCase (c.text, c.style), c.result) << "'" << c.text << "' style " << c.style;
}

TEST (StringHelpers, EmptyTextStaysEmptyInEveryStyle)
{
    for (QRVTextCase style = -1; style <= 7; ++style)
        EXPECT_EQ (convertCase ({}, style), juce::String()) << style;
}

TEST (StringHelpers, CapitalisingWithoutTrimmingKeepsTheOuterSpaces)
{
    // The second argument turns special words on (LFO against Lfo), the third turns trimming on.
    EXPECT_EQ (toCapitalizedCase ("  lfo rate  ", true, false), "  LFO Rate  ");
    EXPECT_EQ (toCapitalizedCase ("  lfo rate  ", false, false), "  Lfo Rate  ");
}

TEST (StringHelpers, AMegabyteOfWordsIsCapitalisedWholeWithItsSpecialWords)
{
    // A name that stored content carries may be this long; every word is capitalised.
    const auto repeated = [] (const char* words) { return juce::String::repeatedString (juce::CharPointer_UTF8 (words), 70000); };
    // 21 bytes repeated 70000 times, about 1.47 million bytes. The two-byte accented letter makes
    // byte and character positions differ.
    const auto text = repeated ("tonalit\xc3\xa9 eq low-cut ");
    // Compared inside EXPECT_TRUE, so a failure does not print both long texts. Trimming removes
    // just the space after the last repetition.
    EXPECT_TRUE (toCapitalizedCase (text, true, true) == repeated ("Tonalit\xc3\xa9 EQ Low-Cut ").trimEnd());
    EXPECT_TRUE (toCapitalizedCase (text, false, false) == repeated ("Tonalit\xc3\xa9 Eq Low-Cut "));
}

TEST (StringHelpers, SentenceCaseCapitalisesOnlyTheFirstLetter)
{
    EXPECT_EQ (toSentenceCase ("123", true), "123");
    EXPECT_EQ (toSentenceCase ("   ", false), "");
    EXPECT_EQ (toSentenceCase ("eq. and more", true), "Eq. and more");
}

TEST (StringHelpers, ADisplayLineHasASpaceForEveryControlCharacter)
{
    // Replacement is one for one, so "\r\n" becomes two spaces. The rows cover the controls below
    // 0x20, 0x7f, the range from 0x80 and the Unicode line and paragraph separators. The literal
    // is split before A and B because both are hex digits and would otherwise join the escape.
    const std::pair<juce::String, juce::String> cases[] {
        { "Dark Room", "Dark Room" },
        { "", "" },
        { "Dark\nRoom", "Dark Room" },
        { "Dark\r\nRoom\t", "Dark  Room " },
        { juce::String::fromUTF8 ("\x01\x1f" "A\x7f" "B"), "  A B" },
        { juce::String::charToString (0x85) + "C" + juce::String::charToString (0x9f), " C " },
        { "L" + juce::String::charToString (0x2028) + "P" + juce::String::charToString (0x2029), "L P " },
        { juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x99\xaf"), juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x99\xaf") },
    };
    for (const auto& [text, line] : cases)
        EXPECT_EQ (toDisplayLine (text), line) << text.quoted();

    // A megabyte of lines in one pass.
    juce::String lines;
    // 2^17 lines of 8 characters make 2^20 bytes, so the text need not grow while it is filled.
    lines.preallocateBytes (1 << 20);
    for (int i = 0; i < (1 << 17); ++i)
        lines << "abcdefg\n";
    const auto line = toDisplayLine (lines);
    EXPECT_EQ (line.length(), lines.length());
    EXPECT_FALSE (line.containsChar ('\n'));
}

} // namespace
} // namespace QRVStringHelpersTest
