/*
 * Builds the special-character texts first, then the scale, note, enharmonic and voicing tables,
 * and registers them all with a batch. The order of the definitions matters: the note tables and
 * both enharmonic maps join letters with the sharp and flat texts while they are being
 * constructed, and constants in one translation unit are constructed from top to bottom. The
 * constants have internal linkage, so each translation unit that includes this header has its own
 * set. The arrows are also used by the grain direction and playhead mode texts.
 */
#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    /** One-glyph texts, each built from its code point. */
    namespace QRVSpecialCharacters
    {
        // Code points above 0x7F are passed as numbers, so the texts don't depend on the encoding
        // in which the source is saved or compiled.
        const juce::String BulletPoint        = juce::String::charToString (0x2022);
        // The exception among these constants: three plain ASCII spaces, written as a literal.
        const juce::String Indent             { "   " };
        const juce::String EmDash             = juce::String::charToString (0x2014);
        const juce::String LightIcon          = juce::String::charToString (0x2600);
        // 0xE131 lies in Unicode's private use area (0xE000 to 0xF8FF), so it has no standard
        // meaning and shows as intended only in a font that assigns a glyph to it.
        const juce::String WarningIcon        = juce::String::charToString (0xE131);
        const juce::String SolidStar          = juce::String::charToString (0x2605);
        const juce::String SolidHeart         = juce::String::charToString (0x2665);
        const juce::String DegreesSymbol      = juce::String::charToString (0x00B0);
        // The multiplication sign, which does not compare equal to the letter "x" used in the
        // playback speed texts.
        const juce::String MultiplySymbol     = juce::String::charToString (0x00D7);
        const juce::String InfinitySymbol     = juce::String::charToString (0x221E);
        const juce::String PlusMinusSign      = juce::String::charToString (0x00B1);
        const juce::String LeftArrow          = juce::String::charToString (0x2190);
        const juce::String UpArrow            = juce::String::charToString (0x2191);
        // Joined into the "Loop" playhead texts and used as the forward grain direction, so a
        // change here alters those registered texts too.
        const juce::String RightArrow         = juce::String::charToString (0x2192);
        const juce::String DownArrow          = juce::String::charToString (0x2193);
        const juce::String UpRightArrow       = juce::String::charToString (0x2197);
        const juce::String RightLongArrow     = juce::String::charToString (0x27F6);
        const juce::String LeftLongArrow      = juce::String::charToString (0x27F5);
        // One character with a head at each end, unlike the third playhead mode, which joins a
        // right arrow, a space and a left arrow.
        const juce::String RightLeftArrow     = juce::String::charToString (0x2194);
        const juce::String RightLeftLongArrow = juce::String::charToString (0x27F7);
        const juce::String UpDownArrow        = juce::String::charToString (0x2195);
        // This is the musical sharp sign, not the ASCII "#" (0x23). The note name patterns accept
        // only "#" and "B" as accidentals, so a name built with this text doesn't match them until
        // the sign is replaced.
        const juce::String SharpSymbol        = juce::String::charToString (0x266F);
        // Lies above 0xFFFF, so it needs a full 32-bit character value; a 16-bit one would cut
        // 0x1D12A to 0xD12A, a different character. It is still a single code point, not two sharp
        // signs, which matters when enharmonic names are compared or measured.
        const juce::String DoubleSharpSymbol  = juce::String::charToString (0x1D12A);
        const juce::String FlatSymbol         = juce::String::charToString (0x266D);
        // Above 0xFFFF like the double sharp. In the flat map it lowers a letter by two semitones:
        // D with this sign is the same pitch as C.
        const juce::String DoubleFlatSymbol   = juce::String::charToString (0x1D12B);
    }

    /** Scale names, by scale index. */
    const juce::StringArray QRVScaleTypeStrings {
        "Major", "Minor", "Harmonic Minor", "Melodic Minor", "Dorian", "Phrygian", "Lydian",
        "Mixolydian", "Locrian", "Major Pentatonic", "Minor Pentatonic", "Blues", "Whole Tone",
        "Diminished", "Phrygian Dominant", "Hungarian Minor", "Double Harmonic", "Hirajoshi", "Chromatic"
    };

    // The note names below join letters with this batch's own sharp and flat signs, constructed
    // above in the same translation unit, so they never wait on another batch.

    /** One octave from C, raised notes with the sharp sign. */
    const juce::StringArray QRVNoteStringsSharp {
        "C", "C" + QRVSpecialCharacters::SharpSymbol, "D", "D" + QRVSpecialCharacters::SharpSymbol, "E",
        "F", "F" + QRVSpecialCharacters::SharpSymbol, "G", "G" + QRVSpecialCharacters::SharpSymbol,
        "A", "A" + QRVSpecialCharacters::SharpSymbol, "B"
    };

    /** One octave from C, lowered notes with the flat sign. */
    const juce::StringArray QRVNoteStringsFlat {
        "C", "D" + QRVSpecialCharacters::FlatSymbol, "D", "E" + QRVSpecialCharacters::FlatSymbol, "E",
        "F", "G" + QRVSpecialCharacters::FlatSymbol, "G", "A" + QRVSpecialCharacters::FlatSymbol,
        "A", "B" + QRVSpecialCharacters::FlatSymbol, "B"
    };

    /** One octave from C, each black key with both its names. */
    const juce::StringArray QRVNoteStringsMix {
        "C", "C" + QRVSpecialCharacters::SharpSymbol + "/D" + QRVSpecialCharacters::FlatSymbol,
        "D", "D" + QRVSpecialCharacters::SharpSymbol + "/E" + QRVSpecialCharacters::FlatSymbol,
        "E", "F", "F" + QRVSpecialCharacters::SharpSymbol + "/G" + QRVSpecialCharacters::FlatSymbol,
        "G", "G" + QRVSpecialCharacters::SharpSymbol + "/A" + QRVSpecialCharacters::FlatSymbol,
        "A", "A" + QRVSpecialCharacters::SharpSymbol + "/B" + QRVSpecialCharacters::FlatSymbol, "B"
    };

    /** A note name to its spelling with sharps or double sharps (the three black keys whose
        sharp spelling is the name itself map to their flat spelling). A repeated key would keep
        its first value. */
    const std::map<juce::String, juce::String> QRVSharpEnharmonics {
        { "C", "B" + QRVSpecialCharacters::SharpSymbol },
        { "C" + QRVSpecialCharacters::SharpSymbol, "B" + QRVSpecialCharacters::DoubleSharpSymbol },
        { "D", "C" + QRVSpecialCharacters::DoubleSharpSymbol },
        { "E", "D" + QRVSpecialCharacters::DoubleSharpSymbol },
        { "F", "E" + QRVSpecialCharacters::SharpSymbol },
        { "F" + QRVSpecialCharacters::SharpSymbol, "E" + QRVSpecialCharacters::DoubleSharpSymbol },
        { "G", "F" + QRVSpecialCharacters::DoubleSharpSymbol },
        { "A", "G" + QRVSpecialCharacters::DoubleSharpSymbol },
        { "B", "A" + QRVSpecialCharacters::DoubleSharpSymbol },
        { "A" + QRVSpecialCharacters::SharpSymbol, "B" + QRVSpecialCharacters::FlatSymbol },
        { "D" + QRVSpecialCharacters::SharpSymbol, "E" + QRVSpecialCharacters::FlatSymbol },
        { "G" + QRVSpecialCharacters::SharpSymbol, "A" + QRVSpecialCharacters::FlatSymbol }
    };

    /** A note name to its spelling with flats or double flats (the three flat names whose flat
        spelling is the name itself map to their sharp spelling). */
    const std::map<juce::String, juce::String> QRVFlatEnharmonics {
        { "C", "D" + QRVSpecialCharacters::DoubleFlatSymbol },
        { "D", "E" + QRVSpecialCharacters::DoubleFlatSymbol },
        { "E" + QRVSpecialCharacters::FlatSymbol, "F" + QRVSpecialCharacters::DoubleFlatSymbol },
        { "E", "F" + QRVSpecialCharacters::FlatSymbol },
        { "F", "G" + QRVSpecialCharacters::DoubleFlatSymbol },
        { "G", "A" + QRVSpecialCharacters::DoubleFlatSymbol },
        { "A", "B" + QRVSpecialCharacters::DoubleFlatSymbol },
        { "B" + QRVSpecialCharacters::FlatSymbol, "C" + QRVSpecialCharacters::DoubleFlatSymbol },
        { "B", "C" + QRVSpecialCharacters::FlatSymbol },
        { "G" + QRVSpecialCharacters::FlatSymbol, "F" + QRVSpecialCharacters::SharpSymbol },
        { "D" + QRVSpecialCharacters::FlatSymbol, "C" + QRVSpecialCharacters::SharpSymbol },
        { "A" + QRVSpecialCharacters::FlatSymbol, "G" + QRVSpecialCharacters::SharpSymbol }
    };

    /** Chord voicings. */
    const juce::StringArray QRVVoicingTypesString {
        "Root", "First Inversion", "Second Inversion", "Third Inversion", "Drop 2",
        "Drop 3", "Spread", "Open", "Power", "Low Power"
    };

    // Registers the glyphs first and then the seven tables, all under "Note names". It reads the
    // namespace constants directly, so they must already be constructed when it is called.
    static inline void addNoteNames (QRVBuildBatch& batch)
    {
        // Pairs a registered name with its text. The reference avoids copying the string and stays
        // valid because it is bound to a namespace constant that outlives this call.
        struct Named { const char* name; const juce::String& glyph; };

        // The names are typed by hand and include the namespace, as nothing derives them from the
        // constants. A new glyph needs a row here as well as its definition above, otherwise it
        // exists but is never registered; a renamed one needs both halves of its row changed.
        const Named specialCharacters[] {
            { "QRVSpecialCharacters::BulletPoint", QRVSpecialCharacters::BulletPoint },
            { "QRVSpecialCharacters::Indent", QRVSpecialCharacters::Indent },
            { "QRVSpecialCharacters::EmDash", QRVSpecialCharacters::EmDash },
            { "QRVSpecialCharacters::LightIcon", QRVSpecialCharacters::LightIcon },
            { "QRVSpecialCharacters::WarningIcon", QRVSpecialCharacters::WarningIcon },
            { "QRVSpecialCharacters::SolidStar", QRVSpecialCharacters::SolidStar },
            { "QRVSpecialCharacters::SolidHeart", QRVSpecialCharacters::SolidHeart },
            { "QRVSpecialCharacters::DegreesSymbol", QRVSpecialCharacters::DegreesSymbol },
            { "QRVSpecialCharacters::MultiplySymbol", QRVSpecialCharacters::MultiplySymbol },
            { "QRVSpecialCharacters::InfinitySymbol", QRVSpecialCharacters::InfinitySymbol },
            { "QRVSpecialCharacters::PlusMinusSign", QRVSpecialCharacters::PlusMinusSign },
            { "QRVSpecialCharacters::LeftArrow", QRVSpecialCharacters::LeftArrow },
            { "QRVSpecialCharacters::UpArrow", QRVSpecialCharacters::UpArrow },
            { "QRVSpecialCharacters::RightArrow", QRVSpecialCharacters::RightArrow },
            { "QRVSpecialCharacters::DownArrow", QRVSpecialCharacters::DownArrow },
            { "QRVSpecialCharacters::UpRightArrow", QRVSpecialCharacters::UpRightArrow },
            { "QRVSpecialCharacters::RightLongArrow", QRVSpecialCharacters::RightLongArrow },
            { "QRVSpecialCharacters::LeftLongArrow", QRVSpecialCharacters::LeftLongArrow },
            { "QRVSpecialCharacters::RightLeftArrow", QRVSpecialCharacters::RightLeftArrow },
            { "QRVSpecialCharacters::RightLeftLongArrow", QRVSpecialCharacters::RightLeftLongArrow },
            { "QRVSpecialCharacters::UpDownArrow", QRVSpecialCharacters::UpDownArrow },
            { "QRVSpecialCharacters::SharpSymbol", QRVSpecialCharacters::SharpSymbol },
            { "QRVSpecialCharacters::DoubleSharpSymbol", QRVSpecialCharacters::DoubleSharpSymbol },
            { "QRVSpecialCharacters::FlatSymbol", QRVSpecialCharacters::FlatSymbol },
            { "QRVSpecialCharacters::DoubleFlatSymbol", QRVSpecialCharacters::DoubleFlatSymbol },
        };

        // Registers the rows in array order, which is also the order of the definitions above.
        for (const auto& character : specialCharacters)
            batch.add ("Note names", character.name, character.glyph);

        // The position in the table is the scale index: "Major" is 0 and "Chromatic" is 18.
        // Inserting a name anywhere but at the end shifts the index of those after it.
        batch.add ("Note names", "QRVScaleTypeStrings", QRVScaleTypeStrings);
        batch.add ("Note names", "QRVNoteStringsSharp", QRVNoteStringsSharp);
        batch.add ("Note names", "QRVNoteStringsFlat", QRVNoteStringsFlat);
        // The sharp, flat and mixed tables each have twelve entries, indexed by semitones above C,
        // so one index names the same pitch in all three: index 10 is A sharp, B flat, and the two
        // joined by a slash.
        batch.add ("Note names", "QRVNoteStringsMix", QRVNoteStringsMix);
        // Its twelve keys are the sharp-table names, so a lookup with a flat name such as D flat
        // finds nothing. C sharp, for example, maps to B double sharp, two semitones above B.
        // Being a std::map, it iterates in key order, not in the order written.
        batch.add ("Note names", "QRVSharpEnharmonics", QRVSharpEnharmonics);
        // Its twelve keys are the flat-table names, so a sharp name finds nothing here. E flat,
        // for example, maps to F double flat, two semitones below F.
        batch.add ("Note names", "QRVFlatEnharmonics", QRVFlatEnharmonics);
        batch.add ("Note names", "QRVVoicingTypesString", QRVVoicingTypesString);
    }
}
