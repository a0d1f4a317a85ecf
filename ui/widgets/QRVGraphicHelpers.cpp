#include "ui/widgets/QRVGraphicHelpers.h"

#include "core/helpers/QRVStringHelpers.h"

juce::String QRVGraphicHelpers::getEscapedMusicNoteString (const juce::String& text)
{
    // The framework's parameters escape their texts too, below the widget kit: one implementation.
    return QRVStringHelpers::getEscapedMusicNoteString (text);
}
