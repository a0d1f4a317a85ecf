#pragma once

#include <juce_graphics/juce_graphics.h>

/** What the interface needs of a font-options value, for a JUCE that has no juce::FontOptions: a
    typeface, a point height and an extra kerning factor, turned into a juce::Font.

    A value type; any thread.
*/
class QRVFontOptions
{
public:
    explicit QRVFontOptions (juce::Typeface::Ptr typeface);

    /** The size in points. The pixel height follows from the typeface's metrics. */
    [[nodiscard]] QRVFontOptions withPointHeight (float pointHeight) const;

    /** Extra space between characters, as a proportion of the font height. */
    [[nodiscard]] QRVFontOptions withKerningFactor (float kerningFactor) const;

    /** A font with the typeface's family and style names and the typeface itself, the point
        height and the kerning factor; horizontal scale 1, no underline.

        A typeface without a family name (font data that FreeType could not read) is never used:
        the font then takes the default sans-serif typeface by name. Allocates. */
    juce::Font createFont() const;

private:
    juce::Typeface::Ptr mTypeface;
    float mPointHeight = 12.0f;
    float mKerningFactor = 0.0f;
};
