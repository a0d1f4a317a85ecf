/*
 * Compares an in-place blur of single-channel JUCE images with a separate reference, checks its
 * scaling tables, and checks the shape of one blurred point. randomImage writes each random byte
 * both to the image and to a packed copy without padding; the reference works from the copy, the
 * blur overwrites the image, and the two results are then compared pixel by pixel. The padding is
 * compared too, so a write past the end of a row shows up even when the pixels are right.
 */
#include "ui/widgets/drawing/QRVStackBlur.h"

#include "QRVStackBlurReference.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

// The blur against the plain convolution of QRVStackBlurReference, on random images whose rows
// carry padding, over radii from 0 to beyond the limit.

namespace QRVStackBlurTest
{
namespace
{

using namespace QRVStackBlurReference;

/** A single-channel image of random bytes; the padding at the end of each row holds 0xA5. */
juce::Image randomImage (int width, int height, std::mt19937& random, Pixels& packed)
{
    juce::Image image (juce::Image::SingleChannel, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
    // The draw is made as int because the standard does not provide this distribution for
    // byte-sized types; 0 to 255 survives the cast when stored.
    std::uniform_int_distribution<int> byte (0, 255);
    packed.assign ((size_t) (width * height), 0);

    for (int y = 0; y < height; ++y)
    {
        auto* row = bitmap.getLinePointer (y);

        for (int x = 0; x < width; ++x)
            row[x] = packed[(size_t) (y * width + x)] = (juce::uint8) byte (random);

        // Runs zero times when the stride equals the width, so such a size has no padding to
        // check.
        for (int x = width; x < bitmap.lineStride; ++x)
            row[x] = 0xA5;
    }

    return image;
}

TEST (QRVStackBlur, MatchesThePlainTriangleConvolutionByteForByte)
{
    struct Size { int width, height; };
    const Size sizes[] = { { 1, 1 }, { 1, 37 }, { 29, 1 }, { 5, 3 }, { 7, 9 }, { 33, 17 }, { 64, 64 }, { 65, 31 },
                           { 130, 7 }, { 3, 300 }, { 203, 151 } };
    // The tables end at index 254, so 255 and 1000 ask for more than they hold. Many radii also
    // exceed the whole width or height of the smaller images.
    const unsigned int radii[] = { 0, 1, 2, 3, 4, 5, 8, 11, 17, 32, 63, 100, 254, 255, 1000 };
    std::mt19937 random (19);

    for (const auto size : sizes)
    {
        for (const auto radius : radii)
        {
            // A new image is made for each radius, since the blur overwrites its input.
            Pixels original;
            auto image = randomImage (size.width, size.height, random, original);
            const auto expected = referenceBlur (original, size.width, size.height, radius);

            QRVStackBlur::applyStackBlurBW (image, radius);

            const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
            // Counts wrong pixels and wrong padding bytes together. The increment stands behind
            // &&, so it runs for mismatches only, and just the first three are printed.
            int mismatches = 0;

            for (int y = 0; y < size.height; ++y)
            {
                const auto* row = bitmap.getLinePointer (y);

                for (int x = 0; x < size.width; ++x)
                    if (row[x] != expected[(size_t) (y * size.width + x)] && mismatches++ < 3)
                        ADD_FAILURE() << size.width << " x " << size.height << ", radius " << radius << ": pixel (" << x
                                      << ", " << y << ") is " << (int) row[x] << ", expected "
                                      << (int) expected[(size_t) (y * size.width + x)];

                for (int x = size.width; x < bitmap.lineStride; ++x)
                    if (row[x] != 0xA5 && mismatches++ < 3)
                        ADD_FAILURE() << size.width << " x " << size.height << ", radius " << radius
                                      << ": padding byte " << x << " of row " << y << " was written";
            }

            EXPECT_EQ (mismatches, 0) << size.width << " x " << size.height << ", radius " << radius;
        }
    }
}

TEST (QRVStackBlur, TablesAreThePublishedOnes)
{
    using namespace QRVStackBlur;

    const unsigned short firstMultipliers[] = { 512, 512, 456, 512, 328, 456 };
    const unsigned char firstShifts[] = { 9, 11, 12, 13, 13, 14 };

    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (stackblur_mul[i], firstMultipliers[i]) << "radius " << i;
        EXPECT_EQ (stackblur_shr[i], firstShifts[i]) << "radius " << i;
    }

    EXPECT_EQ (stackblur_mul[253], 261);
    EXPECT_EQ (stackblur_mul[254], 259);
    EXPECT_EQ (stackblur_shr[254], 24);

    // Multiplying and then shifting right stands in for dividing by the weight sum (r + 1)
    // squared: radius 2 gives 456 / 4096 = 0.1113 for 1 / 9. The 32-bit bound is tight at radius
    // 254, where 255 * 65025 * 259 = 4294576125 against 4294967296.
    for (int r = 0; r < 255; ++r)
    {
        const auto [multiplier, shift] = scaleFor (r);
        EXPECT_EQ (stackblur_mul[r], multiplier) << "radius " << r;
        EXPECT_EQ (stackblur_shr[r], shift) << "radius " << r;
        // The largest weighted sum times the multiplier fits in 32 bits.
        EXPECT_LT (255ull * (juce::uint64) ((r + 1) * (r + 1)) * stackblur_mul[r], 1ull << 32) << "radius " << r;
    }
}

TEST (QRVStackBlur, ASinglePointSpreadsAsTheTriangleSquared)
{
    // One white pixel in the middle of black: the result is the product of two triangles, the
    // same in all four directions and zero beyond the radius.
    juce::Image image (juce::Image::SingleChannel, 41, 41, true, juce::SoftwareImageType());
    image.setPixelAt (20, 20, juce::Colours::white);

    QRVStackBlur::applyStackBlurBW (image, 8);

    const auto alpha = [&image] (int x, int y) { return image.getPixelAt (x, y).getAlpha(); };
    // Little is left at the centre: a weight of 9 in 81 for each direction leaves 255 * 81 / 6561,
    // about 3.
    EXPECT_GT (alpha (20, 20), 0);
    EXPECT_EQ (alpha (20 - 9, 20), 0);
    EXPECT_EQ (alpha (20, 20 + 9), 0);
    EXPECT_EQ (alpha (20 + 8, 20 + 8), alpha (20 - 8, 20 - 8));

    for (int d = 1; d <= 8; ++d)
    {
        EXPECT_EQ (alpha (20 + d, 20), alpha (20 - d, 20)) << d;
        EXPECT_EQ (alpha (20, 20 + d), alpha (20 + d, 20)) << d;
        // Neighbours may be equal once rounded to bytes: 255 * 72 / 6561 is 2.8 at distance 1 and
        // 255 * 63 / 6561 is 2.4 at distance 2.
        EXPECT_LE (alpha (20 + d, 20), alpha (20 + d - 1, 20)) << d;
    }
}

TEST (QRVStackBlur, LeavesImagesOfOtherFormatsAndNullImagesAlone)
{
    juce::Image argb (juce::Image::ARGB, 8, 8, true);
    argb.setPixelAt (4, 4, juce::Colours::red);

    QRVStackBlur::applyStackBlurBW (argb, 4);

    EXPECT_EQ (argb.getPixelAt (4, 4), juce::Colours::red);
    // Zero here means that the red of the neighbouring pixel did not spread.
    EXPECT_EQ (argb.getPixelAt (3, 4).getARGB(), 0u);

    juce::Image none;
    QRVStackBlur::applyStackBlurBW (none, 4);
    EXPECT_FALSE (none.isValid());
}

} // namespace
} // namespace QRVStackBlurTest
