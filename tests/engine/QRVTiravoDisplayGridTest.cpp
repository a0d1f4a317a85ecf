/*
 * Checks the gain and frequency grid tables against the gain ranges of QRVTiravo and against a
 * double-precision copy of the graph's axes. Literal lists fix the exact values, and the other
 * tests derive properties from the same tables: mirror symmetry, outer gain lines on the edges,
 * frequency lines strictly inside, and label texts that match their lines. The axis formulas are
 * restated here and not taken from drawing code, so a change to the axes has to be repeated in
 * these helpers.
 */
#include "definitions/QRVTiravoDisplayGrid.h"

#include "engine/dsp/filters/QRVTiravo.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace QRVTiravoDisplayGridTest
{
namespace
{

namespace
{
    std::vector<float> toVector (const juce::Array<float>& array) { return { array.begin(), array.end() }; }

    const juce::Array<float>& gainLinesFor (QRVTiravo::DBYScale scale)
    {
        switch (scale)
        {
            case QRVTiravo::Scale6dB:  return mDBToDraw_6dB;
            case QRVTiravo::Scale18dB: return mDBToDraw_18dB;
            case QRVTiravo::Scale36dB: return mDBToDraw_36dB;
        }

        // Reached only by a value that matches none of the cases; it gives every path a table to
        // return.
        return mDBToDraw_18dB;
    }

    // The graph's axes, in double: 10 Hz at the left edge and 22000 Hz at the right; +s dB at the
    // top and -s dB at the bottom.
    double frequencyFraction (double hz) { return std::log10 (1.0 + 999.0 * (hz - 10.0) / 21990.0) / 3.0; }
    // Zero is the top edge and one the bottom: +6 dB with a half range of 18 gives 1 - 24 / 36, a
    // third of the way down.
    double gainFractionFromTop (double dB, double halfRange) { return 1.0 - (dB + halfRange) / (2.0 * halfRange); }
}

TEST (QRVTiravoDisplayGrid, GainLinesPerScale)
{
    EXPECT_EQ (toVector (mDBToDraw_6dB), (std::vector<float> { -6, -3, -1.5f, 0, 1.5f, 3, 6 }));
    EXPECT_EQ (toVector (mDBToDraw_18dB), (std::vector<float> { -18, -12, -6, -3, 0, 3, 6, 12, 18 }));
    EXPECT_EQ (toVector (mDBToDraw_36dB), (std::vector<float> { -36, -24, -12, -6, 0, 6, 12, 24, 36 }));

    EXPECT_EQ (std::vector<float> (std::begin (QRVTiravo::DBYScaleFloat), std::end (QRVTiravo::DBYScaleFloat)),
               (std::vector<float> { 6, 18, 36 }));
}

TEST (QRVTiravoDisplayGrid, EachGainTableIsSymmetricAndSpansItsScale)
{
    struct Row { QRVTiravo::DBYScale scale; int lines; std::vector<juce::String> labels; };

    const Row rows[] = {
        { QRVTiravo::Scale6dB, 7, { "-3", "-1.5", "0", "1.5", "3" } },
        { QRVTiravo::Scale18dB, 9, { "-12", "-6", "-3", "0", "3", "6", "12" } },
        { QRVTiravo::Scale36dB, 9, { "-24", "-12", "-6", "0", "6", "12", "24" } },
    };

    for (const auto& row : rows)
    {
        const auto& gains = gainLinesFor (row.scale);
        // The enumerator is used directly as the array index, so the enum values must follow the
        // array's order of 6, 18 and 36.
        const auto halfRange = QRVTiravo::DBYScaleFloat[row.scale];

        ASSERT_EQ (gains.size(), row.lines) << "scale " << row.scale;
        EXPECT_TRUE (std::is_sorted (gains.begin(), gains.end()));

        // Each line is compared with its mirror image. With 7 lines, index 0 pairs with 6 and
        // index 3 with itself, which only a gain of 0 can satisfy.
        for (int index = 0; index < gains.size(); ++index)
            EXPECT_EQ (gains[index], -gains[gains.size() - 1 - index]) << "scale " << row.scale;

        // The outer lines lie on the bottom and top edges.
        EXPECT_EQ (gains.getFirst(), -halfRange);
        EXPECT_EQ (gains.getLast(), halfRange);
        EXPECT_DOUBLE_EQ (gainFractionFromTop (gains.getFirst(), halfRange), 1.0);
        EXPECT_DOUBLE_EQ (gainFractionFromTop (gains.getLast(), halfRange), 0.0);

        // Every line but the two edges is labelled with the gain as a plain number.
        std::vector<juce::String> labels;
        // Skipping the first and last index leaves 5 labels for the 7 lines of the 6 dB scale and
        // 7 labels for the 9 lines of the others.
        for (int index = 1; index < gains.size() - 1; ++index)
            labels.push_back (juce::String (gains[index]));

        EXPECT_EQ (labels, row.labels) << "scale " << row.scale;
    }
}

TEST (QRVTiravoDisplayGrid, TwentyEightFrequencyLinesWithNothingBetween10kAnd20k)
{
    std::vector<float> expected;
    // The first decade starts at step 2 because 10 Hz is the left edge itself, where the fraction
    // is 0. That gives 8 + 9 + 9 lines, and the two added below bring the total to 28.
    for (int decade : { 10, 100, 1000 })
        for (int step = decade == 10 ? 2 : 1; step <= 9; ++step)
            expected.push_back ((float) (step * decade));
    expected.push_back (10000.0f);
    expected.push_back (20000.0f);

    EXPECT_EQ (toVector (mHzToDraw), expected);
    EXPECT_EQ (mHzToDraw.size(), 28);

    for (const auto hz : mHzToDraw)
        EXPECT_FALSE (hz > 10000.0f && hz < 20000.0f) << hz;
}

TEST (QRVTiravoDisplayGrid, FrequencyLinesSitInsideTheGraph)
{
    struct Row { float hz; double fraction; };

    // 20 Hz is not on the left edge and 20 kHz stops just short of the right one.
    for (const auto& row : { Row { 20.0f, 0.054 }, Row { 1000.0f, 0.554 }, Row { 20000.0f, 0.986 } })
    {
        ASSERT_TRUE (mHzToDraw.contains (row.hz));
        // For 1000 Hz the formula takes log10 of about 45.98, which is 1.6625, and a third of that
        // is 0.554.
        EXPECT_NEAR (frequencyFraction (row.hz), row.fraction, 0.0005) << row.hz;
    }

    for (const auto hz : mHzToDraw)
    {
        EXPECT_GT (frequencyFraction (hz), 0.0);
        EXPECT_LT (frequencyFraction (hz), 1.0);
    }
}

TEST (QRVTiravoDisplayGrid, LabelledFrequenciesAreGridLinesWithTheirTexts)
{
    const std::vector<juce::String> texts { "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k" };

    EXPECT_EQ (toVector (mTextHzToDrawFloat), (std::vector<float> { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 }));
    EXPECT_EQ ((std::vector<juce::String> { mTextHzToDrawString.begin(), mTextHzToDrawString.end() }), texts);

    // The float and string arrays are parallel: an entry inserted into one needs its partner at
    // the same index in the other.
    for (int index = 0; index < mTextHzToDrawFloat.size(); ++index)
    {
        const auto hz = mTextHzToDrawFloat[index];
        EXPECT_TRUE (mHzToDraw.contains (hz)) << hz;

        // Thousands are written with a "k" and no decimal part.
        const auto expectedText = hz >= 1000.0f ? juce::String (juce::roundToInt (hz / 1000.0f)) + "k"
                                                : juce::String (juce::roundToInt (hz));
        EXPECT_EQ (mTextHzToDrawString[index], expectedText);
    }
}

} // namespace
} // namespace QRVTiravoDisplayGridTest
