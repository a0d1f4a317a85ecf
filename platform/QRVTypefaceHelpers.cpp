#include "platform/QRVTypefaceHelpers.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
    /** Whether FreeType reads a face with a family name and a character map from the data.

        JUCE 7's Linux typeface dereferences the face without checking it, so data it cannot read
        crashes there: ask FreeType first, with a library of our own. */
    bool canReadFace (const void* data, size_t numBytes)
    {
        if (data == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<FT_Long>::max())
            return false;

        FT_Library library = nullptr;

        if (FT_Init_FreeType (&library) != 0)
            return false;

        FT_Face face = nullptr;
        const auto opened = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) numBytes, 0, &face) == 0;
        const auto readable = opened && face->family_name != nullptr && face->num_charmaps > 0;

        if (opened)
            FT_Done_Face (face);

        FT_Done_FreeType (library);
        return readable;
    }
}

namespace QRVTypefaceHelpers
{
    bool isUsable (const juce::Typeface::Ptr& typeface)
    {
        return typeface != nullptr && typeface->getName().isNotEmpty();
    }

    juce::Typeface::Ptr createDefaultSansSerif()
    {
        // Resolved here rather than through the look-and-feel, which may itself ask for the
        // embedded typefaces.
        const juce::Font request (juce::Font::getDefaultSansSerifFontName(), juce::Font::getDefaultStyle(), 12.0f);
        return juce::Font::getDefaultTypefaceForFont (request);
    }

    juce::Typeface::Ptr createFromFontData (const void* data, size_t numBytes, const juce::String& description)
    {
        if (canReadFace (data, numBytes))
            if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, numBytes); isUsable (typeface))
                return typeface;

        juce::Logger::writeToLog ("Typeface \"" + description + "\" could not be made from its font data ("
                                  + juce::String ((juce::int64) numBytes) + " bytes); using the default sans-serif typeface");
        return createDefaultSansSerif();
    }
}
