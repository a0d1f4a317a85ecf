/*
 * Checks the colour lookup against a table of expected pairs: one round of base colours, indices
 * past its end, and a negative index. Expected brighter colours come from a local formula, so the
 * lookup is not compared with its own arithmetic.
 */
#include "definitions/QRVInterfaceDefines.h"
#include "ui/eqeditor/QRVTiravo_Helpers.h"

#include <gtest/gtest.h>

// The equaliser editor's helpers: the filter colours by index.

namespace QRVTiravo_HelpersTest
{
    namespace
    {
        namespace Colors = QRVInterfaceDefines::Colors;

        /** Brighter by 0.4, computed here on its own: 255 - (255 - v) / 1.4, cut to an integer. */
        juce::Colour brightenedOnce (juce::Colour c)
        {
            // The cut to an integer comes after the division: 0x46 is 70, 255 - 185 / 1.4 =
            // 122.86, giving 122 or 0x7A. Full channels stay at 255.
            const auto channel = [] (int v) { return (juce::uint8) (int) (255.0 - (255.0 - v) / 1.4); };
            return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
        }

        TEST (TiravoHelpers, FilterColoursCycleThroughSixAndBrightenEachRound)
        {
            // Index 12 starts the third round, so red is brightened twice, with the cut applied
            // after each pass.
            const std::pair<int, juce::Colour> cases[] {
                { 0, Colors::RED_100 },     { 1, Colors::GREEN_100 },   { 2, Colors::YELLOW_100 },
                { 3, Colors::ORANGE_100 },  { 4, Colors::TEAL_200 },    { 5, Colors::PINK_100 },
                { 6, brightenedOnce (Colors::RED_100) },                { 7, brightenedOnce (Colors::GREEN_100) },
                { 12, brightenedOnce (brightenedOnce (Colors::RED_100)) },
                { -1, juce::Colours::transparentBlack },
            };

            for (const auto& [index, colour] : cases)
                EXPECT_EQ (QRVTiravo_Helpers::getColourForIndex (index), colour) << index;

            // The known value: 0xFF4647 brightened once.
            EXPECT_EQ (QRVTiravo_Helpers::getColourForIndex (6), juce::Colour (0xFFFF7A7Bu));
        }
    }
}
