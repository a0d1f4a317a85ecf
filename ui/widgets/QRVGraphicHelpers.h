#pragma once

#include <juce_core/juce_core.h>

/** Helpers of the widget kit for what views draw and show. */
namespace QRVGraphicHelpers
{
    /** The text with every musical sharp, flat, double-sharp and double-flat sign replaced by "#",
        "b", "##" and "bb", for places whose font has no such glyphs (host parameter text). Text
        without them comes back unchanged. Any thread. */
    juce::String getEscapedMusicNoteString (const juce::String& text);
}
