/*
 * Calls the gradient functions with points, alphas and a radial flag, then checks the returned
 * juce::ColourGradient and images filled with it. Stored colours and points are compared exactly,
 * while rendered pixels at or near an end point go through near(), because they are sampled
 * slightly inside the gradient.
 */
#include "ui/lookandfeel/QRVInterfaceGradients.h"

#include <gtest/gtest.h>

// The two named gradients: their colours, alphas, points and radial flag, read back from the
// gradient and from a rendering of it.

namespace QRVInterfaceGradientsTest
{
namespace
{

using namespace QRVInterfaceDefines;

/** Every channel within `tolerance` steps: a rendered row sits half a pixel into the gradient. */
bool near (juce::Colour actual, juce::uint32 expected, int tolerance = 3)
{
    const juce::Colour wanted (expected);
    // The steepest channel tested on a vertical gradient falls from 0x7A to 0x1D, 93 steps over
    // 100 rows, so half a row is less than half a step. The byte channels are promoted to int, so
    // a negative difference does not wrap.
    return std::abs (actual.getAlpha() - wanted.getAlpha()) <= tolerance && std::abs (actual.getRed() - wanted.getRed()) <= tolerance
        && std::abs (actual.getGreen() - wanted.getGreen()) <= tolerance && std::abs (actual.getBlue() - wanted.getBlue()) <= tolerance;
}

TEST (QRVInterfaceGradients, EachRunsBetweenItsTwoPaletteColours)
{
    // A function pointer needs fixed point types, hence the <int, int> instances; the other tests
    // let the arguments choose them.
    struct Row { Gradients::GradientFunction function; juce::uint32 start, end; const char* name; };
    const Row rows[] = { { &Gradients::BLUE_300_TO_PURPS_200<int, int>, 0xFF665CEA, 0xFF8D7AFF, "BLUE_300_TO_PURPS_200" },
                         { &Gradients::PURPS_200_TO_PURPS_400<int, int>, 0xFF8D7AFF, 0xFF541DAA, "PURPS_200_TO_PURPS_400" } };

    for (const auto& row : rows)
    {
        const auto gradient = row.function ({ 0, 0 }, { 0, 100 }, 1.0f, 1.0f, false);

        ASSERT_EQ (gradient.getNumColours(), 2) << row.name;
        EXPECT_EQ (gradient.getColourPosition (0), 0.0) << row.name;
        EXPECT_EQ (gradient.getColourPosition (1), 1.0) << row.name;
        EXPECT_EQ (gradient.getColour (0).getARGB(), row.start) << row.name;
        EXPECT_EQ (gradient.getColour (1).getARGB(), row.end) << row.name;
        EXPECT_EQ (gradient.point1, juce::Point<float> (0.0f, 0.0f)) << row.name;
        EXPECT_EQ (gradient.point2, juce::Point<float> (0.0f, 100.0f)) << row.name;
        EXPECT_FALSE (gradient.isRadial) << row.name;

        // A vertical linear gradient: the first row shows the start colour, the last the end.
        juce::Image image (juce::Image::ARGB, 4, 100, true);
        {
            // The inner scope ends the Graphics before the pixels are read.
            juce::Graphics g (image);
            g.setGradientFill (gradient);
            g.fillAll();
        }
        EXPECT_TRUE (near (image.getPixelAt (1, 0), row.start)) << row.name << " " << image.getPixelAt (1, 0).toString();
        EXPECT_TRUE (near (image.getPixelAt (1, 99), row.end)) << row.name << " " << image.getPixelAt (1, 99).toString();
        EXPECT_EQ (image.getPixelAt (0, 50), image.getPixelAt (3, 50)) << row.name;
    }
}

TEST (QRVInterfaceGradients, AlphasBecomeRoundedBytesWithinTheRange)
{
    struct Row { float alpha; juce::uint8 byte; };
    // 0.25 * 255 = 63.75 gives 64, 0.5 gives 127.5 and so 128, and 0.1 gives 25.5 and so 26.
    // Values outside 0 to 1 are clamped: -1 becomes 0 and 2 becomes 255.
    const Row rows[] = { { 0.25f, 64 }, { 0.5f, 128 }, { -1.0f, 0 }, { 0.0f, 0 }, { 2.0f, 255 }, { 1.0f, 255 }, { 0.1f, 26 } };

    for (const auto row : rows)
    {
        // The end alpha mirrors the start, so the row with -1 passes 2 for the end and the row
        // with 2 passes -1.
        const auto gradient = Gradients::PURPS_200_TO_PURPS_400 (juce::Point<int> (3, 4), juce::Point<int> (30, 40), row.alpha, 1.0f - row.alpha, false);
        EXPECT_EQ (gradient.getColour (0).getAlpha(), row.byte) << row.alpha;
        // With the alpha set back to full, the red, green and blue must equal the palette's, even
        // where the alpha was 0.
        EXPECT_EQ (gradient.getColour (0).withAlpha ((juce::uint8) 255), Colors::PURPS_200) << row.alpha;
        EXPECT_EQ (gradient.getColour (1).withAlpha ((juce::uint8) 255), Colors::PURPS_400) << row.alpha;
    }
}

TEST (QRVInterfaceGradients, ARadialGradientSpreadsFromTheStartPointToTheEndPointsDistance)
{
    // The radius is 90.5 - 50 = 40.5 pixels. An integer and a float point are mixed, and the half
    // pixel must survive.
    const auto gradient = Gradients::BLUE_300_TO_PURPS_200 (juce::Point<int> (50, 50), juce::Point<float> (90.5f, 50.0f), 1.0f, 1.0f, true);
    EXPECT_TRUE (gradient.isRadial);
    EXPECT_EQ (gradient.point2, juce::Point<float> (90.5f, 50.0f));

    juce::Image image (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (image);
        g.setGradientFill (gradient);
        g.fillAll();
    }

    EXPECT_TRUE (near (image.getPixelAt (50, 50), 0xFF665CEA)) << image.getPixelAt (50, 50).toString();
    // 45 pixels below the centre is past the radius of 40.5, where the end colour continues
    // unchanged, so an exact match is possible.
    EXPECT_EQ (image.getPixelAt (50, 95).getARGB(), 0xFF8D7AFFu);  // beyond the radius
    // Both pixels lie 20 from the centre, one to the left and one above.
    EXPECT_EQ (image.getPixelAt (30, 50), image.getPixelAt (50, 30));  // the same all round
}

} // namespace
} // namespace QRVInterfaceGradientsTest
