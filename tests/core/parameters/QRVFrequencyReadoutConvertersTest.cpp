/*
 * Checks the read-out converters in both directions and the curve between a 0..1 position and a
 * frequency. The text tests feed tables of cases to one call operator with two overloads: a value
 * with a unit flag returns text, and a string returns a value limited to the range given at
 * construction. The curve tests take both conversion functions out of the curve object and call
 * them with start, end and value, first directly and then through a juce::NormalisableRange.
 */
#include "core/parameters/QRVParameterCustomCurve_Hz.h"
#include "core/parameters/QRVTextToValue_Hz.h"
#include "core/parameters/QRVTextToValue_PercentScaledBipolar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The converters of the equaliser's read-outs: frequency text in Hz and kHz, a bipolar range shown
// as -100..100 %, and the exponential frequency curve of the frequency read-out's drag.

namespace QRVFrequencyReadoutConvertersTest
{
    namespace
    {
        struct ValueToTextCase
        {
            float value;
            bool withUnit;
            const char* text;
        };

        struct TextToValueCase
        {
            const char* text;
            float value;
        };

        const juce::NormalisableRange<double> frequencyRange { 10.0, 22000.0 };
        const juce::NormalisableRange<double> qRange { -36.0, 36.0 };

        TEST (TextToValue_Hz, WritesEachBandWithItsPrecisionAndUnit)
        {
            const QRVTextToValue_Hz hz (frequencyRange);
            // The band is chosen before rounding: 999.6 stays in the Hz band and prints as 1000
            // Hz, and 9999 is 9.999 kHz with two decimals, hence 10.00 kHz. Halves round away from
            // zero, and NaN or negative zero must print as plain 0.00.
            const ValueToTextCase cases[] {
                { 9.5f, true, "9.50 Hz" },      { 10.0f, true, "10.0 Hz" },      { 99.94f, true, "99.9 Hz" },
                { 684.07f, true, "684 Hz" },    { 100.0f, true, "100 Hz" },      { 999.6f, true, "1000 Hz" },
                { 1000.0f, true, "1.00 kHz" },  { 9999.0f, true, "10.00 kHz" },  { 22000.0f, true, "22.0 kHz" },
                { 1000.0f, false, "1.00" },     { 440.5f, false, "441" },        { -440.5f, false, "-441" },
                { 0.0f, true, "0.00 Hz" },      { -0.0f, true, "0.00 Hz" },      { 1.0e-40f, true, "0.00 Hz" },
                { std::numeric_limits<float>::quiet_NaN(), true, "0.00 Hz" },
            };

            for (const auto& c : cases)
                EXPECT_EQ (hz (c.value, c.withUnit), juce::String (c.text)) << c.value;
        }

        TEST (TextToValue_Hz, ReadsThousandsAndLimitsToTheRange)
        {
            const QRVTextToValue_Hz hz (frequencyRange);
            // The k counts wherever it stands, in either case. Limiting follows the
            // multiplication, so -3k is -3000 and ends at 10. Text without a number and nan give
            // the start of the range.
            const TextToValueCase cases[] {
                { "2k", 2000.0f },   { "1.5 kHz", 1500.0f }, { "1.5 KHZ", 1500.0f }, { "440 Hz", 440.0f },
                { "30000", 22000.0f }, { "5", 10.0f },        { "abc", 10.0f },      { "  684.07", 684.07f },
                { "-3k", 10.0f },    { "k2", 2000.0f },       { "inf", 22000.0f },   { "nan", 10.0f },
            };

            for (const auto& c : cases)
                EXPECT_FLOAT_EQ (hz (juce::String (c.text)), c.value) << c.text;
        }

        TEST (TextToValue_PercentScaledBipolar, ShowsTheRangeAsMinusToPlusHundred)
        {
            const QRVTextToValue_PercentScaledBipolar percent (qRange);
            // 4.5 / 36 is 12.5 %, which rounds away from zero to 13%. -0.1 is about -0.28 % and
            // must lose its minus sign.
            const ValueToTextCase cases[] {
                { -36.0f, true, "-100%" }, { 0.0f, true, "0%" },  { 36.0f, true, "100%" }, { 4.5f, true, "13%" },
                { -4.5f, true, "-13%" },   { -0.1f, true, "0%" }, { 18.0f, false, "50" },
            };

            for (const auto& c : cases)
                EXPECT_EQ (percent (c.value, c.withUnit), juce::String (c.text)) << c.value;
        }

        TEST (TextToValue_PercentScaledBipolar, ReadsPercentagesIntoTheRange)
        {
            const QRVTextToValue_PercentScaledBipolar percent (qRange);
            // Reading back is as coarse as the text: 4.5 shows as 13%, which reads as 0.13 x 36 =
            // 4.68. Unreadable text gives 0, the middle of this range and not its start.
            const TextToValueCase cases[] {
                { "50", 18.0f }, { "-150", -36.0f }, { "200", 36.0f }, { "abc", 0.0f }, { "-100%", -36.0f }, { "13%", 4.68f },
                { "nan", 0.0f }, { "inf", 36.0f },
            };

            for (const auto& c : cases)
                EXPECT_NEAR (percent (juce::String (c.text)), c.value, 1.0e-5f) << c.text;
        }

        /** The equaliser's frequency axis, computed here in double precision. */
        double axisFrequency (double p) { return (std::pow (1000.0, p) - 1.0) / 999.0 * 21990.0 + 10.0; }

        TEST (ParameterCustomCurve_Hz, IsTheEqualisersFrequencyAxisOver10To22000)
        {
            // The argument 3 makes the curve follow 1000^p, so the middle is (31.62 - 1) / 999 x
            // 21990 + 10 = 684.07 Hz.
            const QRVParameterCustomCurve_Hz curve (3.0f);
            const auto to = curve.to0to1();
            const auto from = curve.from0to1();

            EXPECT_DOUBLE_EQ (from (10.0, 22000.0, 0.0), 10.0);
            EXPECT_DOUBLE_EQ (from (10.0, 22000.0, 1.0), 22000.0);
            EXPECT_NEAR (from (10.0, 22000.0, 0.5), 684.07, 0.01);

            // A step of 1/16 is exact in binary, so p reaches 1.0 and the end point is tested too.
            for (double p = 0.0; p <= 1.0; p += 0.0625)
            {
                EXPECT_NEAR (from (10.0, 22000.0, p), axisFrequency (p), axisFrequency (p) * 1.0e-5) << p;
                EXPECT_NEAR (to (10.0, 22000.0, axisFrequency (p)), p, 1.0e-5) << p;
                EXPECT_NEAR (from (10.0, 22000.0, to (10.0, 22000.0, axisFrequency (p))), axisFrequency (p), axisFrequency (p) * 1.0e-5);
            }
        }

        TEST (ParameterCustomCurve_Hz, ABipolarRangeCurvesEachHalfAroundZero)
        {
            const QRVParameterCustomCurve_Hz curve (2.0f);
            const auto to = curve.to0to1();
            const auto from = curve.from0to1();

            // Zero sits at 0.5 although it lies a third of the way from -50 to 100, because the
            // halves are scaled separately.
            EXPECT_DOUBLE_EQ (to (-50.0, 100.0, 0.0), 0.5);
            EXPECT_DOUBLE_EQ (to (-50.0, 100.0, 100.0), 1.0);
            EXPECT_DOUBLE_EQ (to (-50.0, 100.0, -50.0), 0.0);
            // A quarter of the way up: 100 x (100^0.5 - 1) / 99 on the upper half, mirrored below.
            EXPECT_NEAR (from (-50.0, 100.0, 0.75), 100.0 * 9.0 / 99.0, 1.0e-4);
            EXPECT_NEAR (from (-50.0, 100.0, 0.25), -50.0 * 9.0 / 99.0, 1.0e-4);
            EXPECT_NEAR (to (-50.0, 100.0, -50.0 * 9.0 / 99.0), 0.25, 1.0e-6);

            EXPECT_DOUBLE_EQ (to (-50.0, -10.0, -20.0), 0.0) << "a range below zero has no curve";
            EXPECT_DOUBLE_EQ (from (-50.0, 0.0, 0.7), 0.0);
        }

        TEST (ParameterCustomCurve_Hz, DrivesANormalisableRange)
        {
            const QRVParameterCustomCurve_Hz curve (3.0f);
            // The range takes the function from 0..1 first. Both functions have the same type, so
            // swapped arguments would still compile.
            const juce::NormalisableRange<double> range (10.0, 22000.0, curve.from0to1(), curve.to0to1());

            EXPECT_NEAR (range.convertFrom0to1 (0.5), 684.07, 0.01);
            EXPECT_NEAR (range.convertTo0to1 (1000.0), std::log10 ((1000.0 - 10.0) / 21990.0 * 999.0 + 1.0) / 3.0, 1.0e-6);
        }
    }
}
