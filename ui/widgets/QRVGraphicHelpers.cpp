#include "ui/widgets/QRVGraphicHelpers.h"

#include "definitions/QRVSpecialCharacters.h"

juce::String QRVGraphicHelpers::getEscapedMusicNoteString (const juce::String& text)
{
    using namespace QRVSpecialCharacters;

    // Most texts (every value text of this product) hold none of the signs: skip the copies.
    const bool hasSign = text.containsChar (SharpSymbol[0]) || text.containsChar (FlatSymbol[0])
                      || text.containsChar (DoubleSharpSymbol[0]) || text.containsChar (DoubleFlatSymbol[0]);
    if (! hasSign)
        return text;

    return text.replace (DoubleSharpSymbol, "##")
               .replace (DoubleFlatSymbol, "bb")
               .replace (SharpSymbol, "#")
               .replace (FlatSymbol, "b");
}
