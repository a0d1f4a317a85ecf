/*
 * Tests the converters between mapped values and text for percent and for the two decibel kinds. A
 * converter is built from a range and called in three ways: a value with a unit flag gives text, a
 * text gives a value, and a value alone gives the unit's name. Writing follows rounding and sign
 * rules that differ between the kinds, while reading takes the leading number and limits it to the
 * range. The tests are mostly tables of cases, and they need no parameter or message loop.
 */
#include "core/parameters/QRVTextToValue_Decibel.h"
#include "core/parameters/QRVTextToValue_DecibelNoSilence.h"
#include "core/parameters/QRVTextToValue_Percent.h"
#include "definitions/QRVSpecialCharacters.h"

#include <gtest/gtest.h>

namespace QRVTextToValueTest
{
namespace
{

namespace
{
    const juce::String minusInfinity = "-" + QRVSpecialCharacters::InfinitySymbol;

    struct ValueToTextCase
    {
        float value;
        bool withUnit;
        juce::String text;
    };

    // The range belongs to the case because it decides both the limits and what unreadable text
    // ends up as.
    struct TextToValueCase
    {
        double start, end;
        juce::String text;
        float value;
    };
}

TEST (TextToValue_Percent, WritesWholePercents)
{
    const QRVTextToValue_Percent percent ({ -2.0, 2.0 });
    // Halves round away from zero, as 0.125 is 12.5 percent and gives "13%". A small negative
    // value keeps its sign and reads "-0%".
    const ValueToTextCase cases[] {
        { 0.5f, true, "50%" },     { 0.5f, false, "50" },   { 0.125f, true, "13%" },
        { 0.004f, true, "0%" },    { -0.004f, true, "-0%" }, { 1.0f, true, "100%" },
        { -2.0f, true, "-200%" },  { -0.25f, false, "-25" }
    };

    for (const auto& c : cases)
        EXPECT_EQ (percent (c.value, c.withUnit), c.text) << c.value;

    EXPECT_EQ (percent (0.3f), "Percent");
}

TEST (TextToValue_Percent, ReadsTheLeadingNumberAsPercentLimitedToTheRange)
{
    // Text without a usable number counts as 0 and is then limited: "abc" gives 0 on 0 to 1, but
    // 0.2 on 0.2 to 1. Infinity is limited like a large number and lands on an end.
    const TextToValueCase cases[] {
        { 0, 1, "50%", 0.5f },         { 0, 1, "150%", 1.0f },       { 0, 1, "abc", 0.0f },
        { 0, 1, "25 percent", 0.25f }, { -2, 2, "250", 2.0f },       { -0.5, 0.5, "-80", -0.5f },
        { 0.2, 1, "abc", 0.2f },       { 0, 1, "  12.5", 0.125f },   { 0, 1, "-inf", 0.0f },
        { 0, 1, "inf%", 1.0f },        { -1, 1, "nan", 0.0f },       { 0.2, 1, "nan%", 0.2f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (QRVTextToValue_Percent ({ c.start, c.end }) (c.text), c.value) << c.text;
}

TEST (TextToValue_Decibel, SilenceThresholdFollowsTheRangeStart)
{
    // The threshold is a whole number near the range start, -80 for -80.5. A start as high as -12
    // does not become the threshold; -60 is used there instead.
    EXPECT_EQ (QRVTextToValue_Decibel ({ -60.0, 12.0 }).silenceThreshold, -60.0f);
    EXPECT_EQ (QRVTextToValue_Decibel ({ -12.0, 12.0 }).silenceThreshold, -60.0f);
    EXPECT_EQ (QRVTextToValue_Decibel ({ -24.0, 12.0 }).silenceThreshold, -24.0f);
    EXPECT_EQ (QRVTextToValue_Decibel ({ -80.5, 0.0 }).silenceThreshold, -80.0f);
}

TEST (TextToValue_Decibel, WritesOneDecimalOrMinusInfinity)
{
    const QRVTextToValue_Decibel decibel ({ -60.0, 12.0 });
    // The threshold itself already counts as silence, so -60 shows minus infinity and -59.9 is the
    // first tenth with a number. A value rounding to zero loses its minus sign.
    const ValueToTextCase cases[] {
        { -60.0f, true, minusInfinity + " dB" }, { -60.0f, false, minusInfinity }, { -75.0f, true, minusInfinity + " dB" },
        { -59.9f, true, "-59.9 dB" },            { -0.04f, true, "0.0 dB" },       { -0.04f, false, "0.0" },
        { 12.0f, true, "12.0 dB" },              { -3.26f, true, "-3.3 dB" },      { 0.0f, true, "0.0 dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (decibel (c.value, c.withUnit), c.text) << c.value;

    EXPECT_EQ (decibel (1.0f), "Decibels");
}

TEST (TextToValue_Decibel, ReadsTheLeadingNumberLimitedToTheRange)
{
    // The fallback of 0 is limited too, so "abc" on -60 to -10 gives -10. Silence reads back as
    // the range start, -80.5 in the last case, and not as the threshold of -80.
    const TextToValueCase cases[] {
        { -60, 12, "6 dB", 6.0f },  { -60, 12, "100", 12.0f },   { -60, 12, "-100", -60.0f },
        { -60, 12, "abc", 0.0f },   { -60, 12, "-inf", -60.0f }, { -60, 12, " -3.5dB", -3.5f },
        { -60, 12, "nan", 0.0f },   { -60, -10, "abc", -10.0f },
        // What the converter shows for silence: with and without the unit, and for a range
        // whose start lies below the whole number that the silence begins at.
        { -60, 12, minusInfinity + " dB", -60.0f }, { -60, 12, " " + minusInfinity, -60.0f },
        { -80.5, 0, minusInfinity + " dB", -80.5f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (QRVTextToValue_Decibel ({ c.start, c.end }) (c.text), c.value) << c.text;
}

TEST (TextToValue_DecibelNoSilence, KeepsTheMinusSignAndHasNoFloor)
{
    const QRVTextToValue_DecibelNoSilence decibel ({ -60.0, 12.0 });
    // This kind differs from the other decibel converter in writing: -0.04 stays "-0.0", and -70
    // is printed as a number though it lies below the range. -3.25 is an exact tie and goes to
    // "-3.2".
    const ValueToTextCase cases[] {
        { -3.26f, true, "-3.3 dB" }, { -3.25f, true, "-3.2 dB" }, { -0.04f, true, "-0.0 dB" },
        { 12.0f, true, "12.0 dB" },  { -70.0f, false, "-70.0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (decibel (c.value, c.withUnit), c.text) << c.value;

    // Reading still respects the range even though writing does not.
    EXPECT_FLOAT_EQ (decibel ("-100"), -60.0f);
    EXPECT_FLOAT_EQ (decibel ("4.5 dB"), 4.5f);
    EXPECT_EQ (decibel (0.0f), "Decibels");
}

} // namespace
} // namespace QRVTextToValueTest
