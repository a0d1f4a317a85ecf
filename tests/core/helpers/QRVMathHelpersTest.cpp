/*
 * Checks how close two floats must be to count as equal, and that range conversions stop at the
 * ends of the range. The comparisons run from neighbouring floats through zero to infinities and
 * NaN. Limits are compared exactly, while results of a division or interpolation are allowed a few
 * rounding steps.
 */
#include "core/helpers/QRVMathHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace QRVMathHelpersTest
{
namespace
{

TEST (MathHelpers, ApproximatelyEqualScalesByMagnitudeForBothSigns)
{
    const float a = -0.8f;
    // Stepping towards -1 gives the neighbour of slightly larger magnitude.
    const float b = std::nextafter (a, -1.0f);

    // One float step apart: equal, negative as well as positive.
    EXPECT_TRUE (QRVMathHelpers::approximatelyEqual (a, b));
    EXPECT_TRUE (QRVMathHelpers::approximatelyEqual (-a, -b));
    EXPECT_TRUE (QRVMathHelpers::approximatelyEqual (0.0f, -0.0f));
    // The smallest normal float, about 1.18e-38, counts as zero, but 1e-30 below does not: the
    // tolerance around zero is tiny, not a general-purpose epsilon.
    EXPECT_TRUE (QRVMathHelpers::approximatelyEqual (0.0f, std::numeric_limits<float>::min()));

    EXPECT_FALSE (QRVMathHelpers::approximatelyEqual (0.5f, 0.5001f));
    EXPECT_FALSE (QRVMathHelpers::approximatelyEqual (-0.5f, 0.5f));
    EXPECT_FALSE (QRVMathHelpers::approximatelyEqual (0.0f, 1.0e-30f));
}

TEST (MathHelpers, ValuesThatAreNotFiniteCompareExactly)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    EXPECT_TRUE (QRVMathHelpers::approximatelyEqual (inf, inf));
    EXPECT_FALSE (QRVMathHelpers::approximatelyEqual (inf, -inf));
    // A tolerance scaled by infinity would itself be infinite and accept any finite value.
    EXPECT_FALSE (QRVMathHelpers::approximatelyEqual (inf, std::numeric_limits<float>::max()));
    EXPECT_FALSE (QRVMathHelpers::approximatelyEqual (nan, nan));
    EXPECT_FALSE (QRVMathHelpers::approximatelyEqual (nan, 0.0f));
}

TEST (MathHelpers, RangeConversionsLimitTheirInput)
{
    const juce::NormalisableRange<double> range (-60.0, 12.0);

    EXPECT_EQ (QRVMathHelpers::normalisedFromMapped (range, 100.0), 1.0);
    EXPECT_EQ (QRVMathHelpers::normalisedFromMapped (range, -100.0), 0.0);
    // 0 lies 60 above the start of a range 72 wide, giving about 0.833.
    EXPECT_DOUBLE_EQ (QRVMathHelpers::normalisedFromMapped (range, 0.0), 60.0 / 72.0);
    EXPECT_EQ (QRVMathHelpers::mappedFromNormalised (range, 1.5), 12.0);
    EXPECT_EQ (QRVMathHelpers::mappedFromNormalised (range, -0.5), -60.0);
    // 0.26 of 0 to 10 is 2.6, which the interval of 1 snaps to 3.
    EXPECT_DOUBLE_EQ (QRVMathHelpers::mappedFromNormalised ({ 0.0, 10.0, 1.0 }, 0.26), 3.0);
}

} // namespace
} // namespace QRVMathHelpersTest
