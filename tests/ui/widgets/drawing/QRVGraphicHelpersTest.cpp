/*
 * Checks that sharp and flat signs in note names become # and b, with the double signs giving ##
 * and bb. Text without these signs has to come back as it went in.
 */
#include "ui/widgets/drawing/QRVGraphicHelpers.h"

#include "definitions/QRVSpecialCharacters.h"

#include <gtest/gtest.h>

namespace QRVGraphicHelpersTest
{
namespace
{

TEST (GraphicHelpers, MusicSignsBecomePlainLetters)
{
    using namespace QRVSpecialCharacters;

    EXPECT_EQ (QRVGraphicHelpers::getEscapedMusicNoteString ("C" + SharpSymbol), "C#");
    EXPECT_EQ (QRVGraphicHelpers::getEscapedMusicNoteString ("B" + FlatSymbol + "3"), "Bb3");
    EXPECT_EQ (QRVGraphicHelpers::getEscapedMusicNoteString ("F" + DoubleSharpSymbol + " G" + DoubleFlatSymbol), "F## Gbb");
    // Neighbouring signs are replaced one by one, in order.
    EXPECT_EQ (QRVGraphicHelpers::getEscapedMusicNoteString (SharpSymbol + FlatSymbol + SharpSymbol), "#b#");
}

TEST (GraphicHelpers, OtherTextComesBackUnchanged)
{
    // Degree and infinity signs show that only the music signs are replaced.
    const juce::String degrees = "90" + QRVSpecialCharacters::DegreesSymbol + " -" + QRVSpecialCharacters::InfinitySymbol + " dB";

    for (const auto& text : { juce::String(), juce::String ("C#4"), juce::String ("-12.0 dB"), degrees })
        EXPECT_EQ (QRVGraphicHelpers::getEscapedMusicNoteString (text), text);
}

} // namespace
} // namespace QRVGraphicHelpersTest
