#pragma once

#include <juce_graphics/juce_graphics.h>

/** The interface's look: the palette and the fonts. Every colour and font of the views comes from
    here. */
namespace QRVInterfaceDefines
{
    /** 39 opaque colours: an eleven-step grey ramp with a slight blue tint (MONO_000 near white to
        MONO_1000 near black, every channel falling step by step), eight accent families, black
        and white. Readers copy a colour and derive other alphas from the copy. */
    namespace Colors
    {
        inline const juce::Colour MONO_000   { 0xFFF2F2F5u };
        inline const juce::Colour MONO_100   { 0xFFE4E4EBu };
        inline const juce::Colour MONO_200   { 0xFFC9C9D2u };
        inline const juce::Colour MONO_300   { 0xFFA6AEC0u };
        inline const juce::Colour MONO_400   { 0xFF6F788Au };
        inline const juce::Colour MONO_500   { 0xFF4E5765u };
        inline const juce::Colour MONO_600   { 0xFF434C5Au };
        inline const juce::Colour MONO_700   { 0xFF353D47u };
        inline const juce::Colour MONO_800   { 0xFF282C33u };
        inline const juce::Colour MONO_900   { 0xFF1C1F24u };
        inline const juce::Colour MONO_1000  { 0xFF131619u };

        inline const juce::Colour PURPS_100  { 0xFFA68BFAu };
        inline const juce::Colour PURPS_200  { 0xFF8D7AFFu };
        inline const juce::Colour PURPS_300  { 0xFF6D29D9u };
        inline const juce::Colour PURPS_400  { 0xFF541DAAu };

        inline const juce::Colour YELLOW_100 { 0xFFFBCB15u };
        inline const juce::Colour YELLOW_200 { 0xFFA78500u };

        inline const juce::Colour ORANGE_100 { 0xFFFFA42Eu };
        inline const juce::Colour ORANGE_200 { 0xFFE9680Au };
        inline const juce::Colour ORANGE_300 { 0xFFB67520u };
        inline const juce::Colour ORANGE_400 { 0xFF885818u };

        inline const juce::Colour BLUE_100   { 0xFF57A7E1u };
        inline const juce::Colour BLUE_200   { 0xFF3676D4u };
        inline const juce::Colour BLUE_300   { 0xFF665CEAu };
        inline const juce::Colour BLUE_400   { 0xFF3A4D97u };

        inline const juce::Colour TEAL_100   { 0xFF72E0E7u };
        inline const juce::Colour TEAL_200   { 0xFF0DCBE0u };
        inline const juce::Colour TEAL_300   { 0xFF00939Eu };
        inline const juce::Colour TEAL_400   { 0xFF01666Eu };

        inline const juce::Colour PINK_100   { 0xFFE69EFFu };
        inline const juce::Colour PINK_200   { 0xFFBF85D5u };
        inline const juce::Colour PINK_300   { 0xFF9D55B6u };
        inline const juce::Colour PINK_400   { 0xFF6B3B7Bu };

        inline const juce::Colour RED_100    { 0xFFFF4647u };
        inline const juce::Colour RED_200    { 0xFFB63232u };

        inline const juce::Colour GREEN_100  { 0xFF22D47Eu };
        inline const juce::Colour GREEN_200  { 0xFF359566u };

        inline const juce::Colour BLACK      { 0xFF000000u };
        inline const juce::Colour WHITE      { 0xFFFFFFFFu };
    }

    /** Typefaces made from the embedded font files and the sized text fonts made from them.

        Each is created on first use, once per process, and shared by every instance and editor.
        (A typeface made while the plug-in library is loaded would come before the font machinery
        it needs.) Any thread may ask; the first call parses the font file. Readers copy a font and
        change only their copy.

        An embedded typeface that cannot be made is logged and replaced by the default sans-serif
        typeface.
    */
    namespace Fonts
    {
        /** Inter SemiBold. The look-and-feel returns it for the typeface name "Inter". */
        const juce::Typeface::Ptr& INTER_SEMIBOLD();

        /** INTER_SEMIBOLD at 8 points, kerning 0.025. */
        const juce::Font& INTERTEXT_XSM();
        /** INTER_SEMIBOLD at 10 points, kerning 0.02. */
        const juce::Font& INTERTEXT_SM();
        /** INTER_SEMIBOLD at 12 points, kerning 0.0167. */
        const juce::Font& INTERTEXT_BASE();
        /** INTER_SEMIBOLD at 14 points, kerning 0.0143. */
        const juce::Font& INTERTEXT_LG();

        /** The rounded typeface (M+ 1 Medium). */
        const juce::Typeface::Ptr& MPLUS_ROUNDED();

        /** DejaVu Sans, in which note names set their sharp and flat signs: neither Inter nor M+
            has those glyphs. */
        const juce::Typeface::Ptr& MUSIC_SIGNS();

        /** DejaVu Sans Mono. */
        const juce::Typeface::Ptr& MONOSPACED();
        /** MONOSPACED at 12 points, no extra kerning: the text of the flat monospaced buttons. */
        const juce::Font& MONOTEXT_BASE();
    }
}
