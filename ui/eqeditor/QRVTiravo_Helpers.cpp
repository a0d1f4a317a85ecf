/*
 * Picks a filter's colour from a fixed palette by index and derives the lighter and darker tones
 * of a colour.
 */
#include "ui/eqeditor/QRVTiravo_Helpers.h"

#include "definitions/QRVInterfaceDefines.h"

#include <array>

namespace QRVTiravo_Helpers
{
    juce::Colour getColourForIndex (int index)
    {
        using namespace QRVInterfaceDefines::Colors;
        static const std::array<juce::Colour, 6> table { RED_100, GREEN_100, YELLOW_100, ORANGE_100, TEAL_200, PINK_100 };

        // Checked first because a negative remainder would cast to a huge array index.
        if (index < 0)
            return juce::Colours::transparentBlack;

        auto colour = table[(size_t) (index % 6)];
        // Index 13 takes entry 1 and brightens it twice, as 13 / 6 is 2.
        for (int cycle = 0; cycle < index / 6; ++cycle)
            colour = brighter (colour);
        return colour;
    }

    juce::Colour brighter (juce::Colour colour)
    {
        // Channel 100 gives 255 - 155 / 1.4 = 144.3, cut to 144.
        const auto channel = [] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) / 1.4f); };
        return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()), colour.getAlpha());
    }

    juce::Colour darker (juce::Colour colour)
    {
        // Channel 100 gives 71.4, cut to 71.
        const auto channel = [] (juce::uint8 v) { return (juce::uint8) ((float) v / 1.4f); };
        return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()), colour.getAlpha());
    }
}
