/*
 * Pins small tables of text: special characters, words with a fixed spelling, time mapping
 * identifiers and file extensions. The characters are checked against an encoder written here, so
 * the expected bytes do not come from the JUCE code under comparison. The other tables are
 * compared with literal lists, followed by lookups that show how case and order count.
 */
#include "definitions/QRVKeyTableTestHelpers.h"
#include "definitions/QRVSpecialCharacters.h"
#include "definitions/QRVTextCaseSpecialWords.h"
#include "definitions/QRVVarnelFileExtensions.h"
#include "definitions/TimeMappingIDs.h"

namespace QRVTextTablesTest
{
namespace
{

namespace
{
    /** The UTF-8 encoding of one code point, written out by hand. */
    std::string utf8Of (uint32_t codePoint)
    {
        // Takes the shortest form that fits: up to 7 bits in one byte, 11 in two, 16 in three, and
        // four bytes beyond that. The lead byte holds the top bits and each later byte six more.
        // 0x221E gives E2 88 9E, and 0x1D12A gives F0 9D 84 AA. The argument must be a valid code
        // point, as surrogates and values above 0x10FFFF are not rejected.
        std::string bytes;

        if (codePoint < 0x80)
            bytes += (char) codePoint;
        else if (codePoint < 0x800)
            bytes += { (char) (0xC0 | (codePoint >> 6)), (char) (0x80 | (codePoint & 0x3F)) };
        else if (codePoint < 0x10000)
            bytes += { (char) (0xE0 | (codePoint >> 12)), (char) (0x80 | ((codePoint >> 6) & 0x3F)),
                       (char) (0x80 | (codePoint & 0x3F)) };
        else
            bytes += { (char) (0xF0 | (codePoint >> 18)), (char) (0x80 | ((codePoint >> 12) & 0x3F)),
                       (char) (0x80 | ((codePoint >> 6) & 0x3F)), (char) (0x80 | (codePoint & 0x3F)) };

        return bytes;
    }
}

TEST (QRVSpecialCharacters, EachHoldsOneGlyphAsUtf8)
{
    using namespace QRVSpecialCharacters;
    // The byte count is stated separately from the code point, so it checks the encoder's choice
    // of length as well as the string.
    struct Row { const juce::String& glyph; uint32_t codePoint; size_t utf8Bytes; };

    // Rows below 0x800, such as the degree sign 0x00B0, take two bytes. The double sharp and
    // double flat lie above 0xFFFF and take four.
    const Row rows[] = {
        { BulletPoint, 0x2022, 3 },    { EmDash, 0x2014, 3 },           { LightIcon, 0x2600, 3 },
        { WarningIcon, 0xE131, 3 },    { SolidStar, 0x2605, 3 },        { SolidHeart, 0x2665, 3 },
        { DegreesSymbol, 0x00B0, 2 },  { MultiplySymbol, 0x00D7, 2 },   { InfinitySymbol, 0x221E, 3 },
        { PlusMinusSign, 0x00B1, 2 },  { LeftArrow, 0x2190, 3 },        { UpArrow, 0x2191, 3 },
        { RightArrow, 0x2192, 3 },     { DownArrow, 0x2193, 3 },        { UpRightArrow, 0x2197, 3 },
        { RightLongArrow, 0x27F6, 3 }, { LeftLongArrow, 0x27F5, 3 },    { RightLeftArrow, 0x2194, 3 },
        { RightLeftLongArrow, 0x27F7, 3 }, { UpDownArrow, 0x2195, 3 },  { SharpSymbol, 0x266F, 3 },
        { DoubleSharpSymbol, 0x1D12A, 4 }, { FlatSymbol, 0x266D, 3 },   { DoubleFlatSymbol, 0x1D12B, 4 },
    };

    for (const auto& row : rows)
    {
        // length() counts characters, not bytes, so even the four-byte signs must give 1. A string
        // decoded with the wrong encoding would come out longer.
        EXPECT_EQ (row.glyph.length(), 1) << std::hex << row.codePoint;
        EXPECT_EQ ((uint32_t) row.glyph[0], row.codePoint);
        EXPECT_EQ (row.glyph.toStdString(), utf8Of (row.codePoint)) << std::hex << row.codePoint;
        // The terminating zero is not part of this count.
        EXPECT_EQ (row.glyph.getNumBytesAsUTF8(), row.utf8Bytes);
    }

    EXPECT_EQ (Indent, "   ");
}

TEST (QRVSpecialCharacters, MinusInfinityReadsMinusThenTheInfinitySign)
{
    // The minus is the plain ASCII hyphen, so the whole text is four bytes: 2D E2 88 9E.
    EXPECT_EQ (("-" + QRVSpecialCharacters::InfinitySymbol).toStdString(), "-" + utf8Of (0x221E));
}

TEST (QRVTextCaseSpecialWords, ThirtyWordsInTheirFixedSpelling)
{
    // The comparison includes the order, so a new word has to be added at the same position in
    // both lists.
    const std::vector<juce::String> expected { "dB", "Hz", "kHz", "ADSR", "LFO", "SFX", "FX", "FM", "EQ", "AM",
                                               "EFX", "HP", "BP", "LP", "HPF", "BPF", "LPF", "WT", "MP3", "OTT",
                                               "MIDI", "BPM", "KBD", "PB", "MW", "PWM", "LR", "MS", "UI", "DC" };

    EXPECT_EQ (qrvToVector (QRVTextCaseSpecialWords), expected);
    EXPECT_EQ (QRVTextCaseSpecialWords.size(), 30);

    // A word found ignoring case is written as listed, mixed case included.
    EXPECT_EQ (QRVTextCaseSpecialWords[QRVTextCaseSpecialWords.indexOf ("KHZ", true)], "kHz");
    // The true argument makes the search ignore case. A word not found would give index -1 and so
    // an empty string, which fails the comparison.
    EXPECT_EQ (QRVTextCaseSpecialWords[QRVTextCaseSpecialWords.indexOf ("db", true)], "dB");
    EXPECT_EQ (QRVTextCaseSpecialWords[QRVTextCaseSpecialWords.indexOf ("mp3", true)], "MP3");
}

TEST (TimeMappingIDs, FourteenIdentifiersSpellTheirNames)
{
    using namespace TimeMappingIDs;

    // Each identifier must spell its own constant's name, and the helper also checks that it
    // shares the pooled string with an identifier made from the same text.
    qrvExpectKeys ({ { NoteToMS, "NoteToMS" },
                     { Hz, "Hz" },
                     { Time, "Time" },
                     { TimeInverted, "TimeInverted" },
                     { NoteNameToMidiNote, "NoteNameToMidiNote" },
                     { SyncRate, "SyncRate" },
                     { SyncRateZeroStart, "SyncRateZeroStart" },
                     { SyncRateWhole, "SyncRateWhole" },
                     { SyncRateTriplet, "SyncRateTriplet" },
                     { SyncRateDotted, "SyncRateDotted" },
                     { SyncRateInverted, "SyncRateInverted" },
                     { SyncRateWholeInverted, "SyncRateWholeInverted" },
                     { SyncRateTripletInverted, "SyncRateTripletInverted" },
                     { SyncRateDottedInverted, "SyncRateDottedInverted" } });

    // Compared with case.
    EXPECT_NE (Hz, juce::Identifier ("hz"));
    // Differs from the constant only in the case of its last letter, which is enough to make it
    // another identifier.
    EXPECT_NE (NoteToMS, juce::Identifier ("NoteToMs"));
}

TEST (QRVVarnelFileExtensions, WavFormatClaimsTablesToo)
{
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    // The single-element list on the next line has no comma and needs none.
    EXPECT_EQ (qrvToVector (kVarnelWavFileExtensions), (std::vector<juce::String> { ".va_wav", ".va_table" }));
    EXPECT_EQ (qrvToVector (kVarnelMp3FileExtensions), std::vector<juce::String> { ".va_mp3" });

    for (const auto* list : { &kVarnelWavFileExtensions, &kVarnelMp3FileExtensions })
        for (const auto& extension : *list)
        {
            // getFileExtension() returns the dot as part of the extension, and contains() minds
            // case unless told otherwise, so the entries need a dot and one agreed case.
            EXPECT_TRUE (extension.startsWithChar ('.')) << extension;
            EXPECT_EQ (extension, extension.toLowerCase());
        }

    // A file's extension, as JUCE reads it, finds its one format.
    const juce::File table ("/tmp/Saw.va_table");
    // Only the path text is examined, so the file does not have to exist. The extension read from
    // it is .va_table, which must be found in the first list and not in the second.
    EXPECT_TRUE (kVarnelWavFileExtensions.contains (table.getFileExtension()));
    EXPECT_FALSE (kVarnelMp3FileExtensions.contains (table.getFileExtension()));
}

} // namespace
} // namespace QRVTextTablesTest
