#pragma once

#include <juce_core/juce_core.h>

/** One-glyph texts that help texts, value texts and note names insert by name. Each is built from
    its code point, so the source stays plain ASCII; the strings hold UTF-8 (the double sharp and
    the double flat take four bytes each). */
namespace QRVSpecialCharacters
{
    inline const juce::String BulletPoint        = juce::String::charToString (0x2022);
    inline const juce::String Indent             { "   " };
    inline const juce::String EmDash             = juce::String::charToString (0x2014);
    inline const juce::String LightIcon          = juce::String::charToString (0x2600);
    /** A private-use code point: the glyph is whatever the help texts' font draws for it. */
    inline const juce::String WarningIcon        = juce::String::charToString (0xE131);
    inline const juce::String SolidStar          = juce::String::charToString (0x2605);
    inline const juce::String SolidHeart         = juce::String::charToString (0x2665);
    inline const juce::String DegreesSymbol      = juce::String::charToString (0x00B0);
    inline const juce::String MultiplySymbol     = juce::String::charToString (0x00D7);
    /** Minus infinity in decibels reads "-" followed by this. */
    inline const juce::String InfinitySymbol     = juce::String::charToString (0x221E);
    inline const juce::String PlusMinusSign      = juce::String::charToString (0x00B1);
    inline const juce::String LeftArrow          = juce::String::charToString (0x2190);
    inline const juce::String UpArrow            = juce::String::charToString (0x2191);
    inline const juce::String RightArrow         = juce::String::charToString (0x2192);
    inline const juce::String DownArrow          = juce::String::charToString (0x2193);
    inline const juce::String UpRightArrow       = juce::String::charToString (0x2197);
    inline const juce::String RightLongArrow     = juce::String::charToString (0x27F6);
    inline const juce::String LeftLongArrow      = juce::String::charToString (0x27F5);
    inline const juce::String RightLeftArrow     = juce::String::charToString (0x2194);
    inline const juce::String RightLeftLongArrow = juce::String::charToString (0x27F7);
    inline const juce::String UpDownArrow        = juce::String::charToString (0x2195);

    // Musical signs: note names show them in the rounded typeface; plain text replaces them with
    // "#", "##", "b" and "bb".
    inline const juce::String SharpSymbol        = juce::String::charToString (0x266F);
    inline const juce::String DoubleSharpSymbol  = juce::String::charToString (0x1D12A);
    inline const juce::String FlatSymbol         = juce::String::charToString (0x266D);
    inline const juce::String DoubleFlatSymbol   = juce::String::charToString (0x1D12B);
}
