/*
 * Turns embedded font data into typefaces and builds the sized text fonts on top of them. Each
 * accessor keeps its result in a function-local static, so the first call does the work, threads
 * that arrive meanwhile wait for it, and later calls return the same object. Asking for a sized
 * font first creates its typeface if needed, so callers need no set order.
 */
#include "definitions/QRVInterfaceDefines.h"

#include "BinaryData.h"
#include "platform/QRVFontOptions.h"
#include "platform/QRVTypefaceHelpers.h"

namespace QRVInterfaceDefines::Fonts
{
    namespace
    {
        // Every size gets about 0.2 points of extra space between characters: the kerning factor
        // is 0.2 divided by the point height, to three significant digits.
        juce::Font makeInterText (float pointHeight, float kerningFactor)
        {
            // The factor scales with the height, so a new size needs its own: 0.2 / 14 =
            // 0.01428..., passed as 0.0143.
            return QRVFontOptions (INTER_SEMIBOLD())
                .withPointHeight (pointHeight)
                .withKerningFactor (kerningFactor)
                .createFont();
        }
    }

    const juce::Typeface::Ptr& INTER_SEMIBOLD()
    {
        static const juce::Typeface::Ptr typeface = QRVTypefaceHelpers::createFromFontData (
            BinaryData::InterSemiBoldslnt0_ttf, (size_t) BinaryData::InterSemiBoldslnt0_ttfSize, "Inter SemiBold");
        return typeface;
    }

    const juce::Font& INTERTEXT_XSM()
    {
        // The typeface's static is completed while this one is being initialised, so it is
        // destroyed after the font.
        static const juce::Font font = makeInterText (8.0f, 0.025f);
        return font;
    }

    const juce::Font& INTERTEXT_SM()
    {
        static const juce::Font font = makeInterText (10.0f, 0.02f);
        return font;
    }

    const juce::Font& INTERTEXT_BASE()
    {
        static const juce::Font font = makeInterText (12.0f, 0.0167f);
        return font;
    }

    const juce::Font& INTERTEXT_LG()
    {
        static const juce::Font font = makeInterText (14.0f, 0.0143f);
        return font;
    }

    const juce::Typeface::Ptr& MPLUS_ROUNDED()
    {
        static const juce::Typeface::Ptr typeface = QRVTypefaceHelpers::createFromFontData (
            BinaryData::MPLUSRounded1cMedium_ttf, (size_t) BinaryData::MPLUSRounded1cMedium_ttfSize, "M PLUS Rounded 1c Medium");
        return typeface;
    }

    const juce::Typeface::Ptr& MUSIC_SIGNS()
    {
        // The static pointer holds a reference of its own, so the typeface stays alive even while
        // no font uses it.
        static const juce::Typeface::Ptr typeface = QRVTypefaceHelpers::createFromFontData (
            BinaryData::DejaVuSans_ttf, (size_t) BinaryData::DejaVuSans_ttfSize, "DejaVu Sans");
        return typeface;
    }

    const juce::Typeface::Ptr& MONOSPACED()
    {
        static const juce::Typeface::Ptr typeface = QRVTypefaceHelpers::createFromFontData (
            BinaryData::DejaVuSansMono_ttf, (size_t) BinaryData::DejaVuSansMono_ttfSize, "DejaVu Sans Mono");
        return typeface;
    }

    const juce::Font& MONOTEXT_BASE()
    {
        // Built directly because makeInterText always uses INTER_SEMIBOLD and sets a kerning
        // factor.
        static const juce::Font font = QRVFontOptions (MONOSPACED()).withPointHeight (12.0f).createFont();
        return font;
    }
}
