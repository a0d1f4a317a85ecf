#pragma once

#include <juce_graphics/juce_graphics.h>

/** Making typefaces from font data, with a safe fallback. Any thread, but creating a typeface
    parses the font file: do it once, never while painting. */
namespace QRVTypefaceHelpers
{
    /** True for a typeface that FreeType could read: it has a family name. */
    bool isUsable (const juce::Typeface::Ptr& typeface);

    /** The system's default sans-serif typeface. */
    juce::Typeface::Ptr createDefaultSansSerif();

    /** A typeface made from the bytes of a font file. When the bytes give no usable typeface,
        writes a log line naming `description` and returns the default sans-serif typeface. */
    juce::Typeface::Ptr createFromFontData (const void* data, size_t numBytes, const juce::String& description);
}
