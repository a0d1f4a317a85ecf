/*
 * Fails when a settings key's text, a frame rate or an editor scale differs from the literals
 * written here. Two tests compare key constants with their texts through one shared helper; the
 * other two check lookup tables by value, size and order. The tests share no state, so they can
 * run in any order.
 */
#include "definitions/QRVGlobalInfoDefines.h"

#include "definitions/QRVKeyTableTestHelpers.h"
#include "engine/node/QRVProcessorNodePlaybackResetHelper.h"
#include "processor/QRVProcessorProfiling.h"
#include "processor/QRVProcessorTestAudio.h"

#include <algorithm>

namespace QRVGlobalInfoDefinesTest
{
namespace
{

using namespace QRVGlobalInfoDefines;

TEST (QRVGlobalInfoDefines, KeysSpellTheirOwnNames)
{
    qrvExpectKeys ({ { ENABLE_OPEN_GL, "ENABLE_OPEN_GL" },
                     { POINT_TO_STAGING, "POINT_TO_STAGING" },
                     { FRAME_RATE_INDEX, "FRAME_RATE_INDEX" },
                     { EDITOR_SCALE_FACTOR, "EDITOR_SCALE_FACTOR" },
                     { TOOLTIP_STATE, "TOOLTIP_STATE" },
                     { LOG_LEVEL, "LOG_LEVEL" },
                     { CRASH_LOG, "CRASH_LOG" },
                     { DEV_FEATURES_MODE, "DEV_FEATURES_MODE" },
                     { DEV_FEATURES_VALUE_TREE, "DEV_FEATURES_VALUE_TREE" } });
}

// PLAY_STANDALONE_TEST_SAMPLE_ID drops its "_ID" in the text while STANDALONE_TEST_SAMPLE_PATH_ID
// keeps it, so a text cannot be derived from its constant's name.
TEST (QRVGlobalInfoDefines, SettingsKeysOwnedByClassesHaveTheirTexts)
{
    // Not every one of these texts is its constant's name.
    qrvExpectKeys ({ { QRVProcessorNodePlaybackResetHelper::NODE_START_RESET_IDENTIFIER, "NODE_START_RESET" },
                     { QRVProcessorNodePlaybackResetHelper::NODE_STOP_RESET_IDENTIFIER, "NODE_STOP_RESET" },
                     { QRVProcessorTestAudio::STANDALONE_TEST_SAMPLE_PATH_ID, "STANDALONE_TEST_SAMPLE_PATH_ID" },
                     { QRVProcessorTestAudio::PLAY_STANDALONE_TEST_SAMPLE_ID, "PLAY_STANDALONE_TEST_SAMPLE" },
                     { QRVProcessorProfiling::PROCESSOR_PROFILING_ID, "PROCESSOR_PROFILING" } });
}

TEST (QRVGlobalInfoDefines, FrameRateIndexGivesRateAndName)
{
    struct Row { int index; double framesPerSecond; const char* name; };

    for (const auto& row : { Row { 0, 15.0, "Low" }, Row { 1, 30.0, "Medium" }, Row { 2, 60.0, "High" } })
    {
        // The same index reads both tables, so they must keep one order: 2 has to give 60.0 here
        // and "High" below.
        EXPECT_EQ (FRAME_RATES[(size_t) row.index], row.framesPerSecond);
        EXPECT_EQ (FRAME_RATE_STRINGS[row.index], juce::String (row.name));
    }

    // The loop covers only three rows; the sizes catch a fourth entry added to either table.
    EXPECT_EQ (FRAME_RATES.size(), 3u);
    EXPECT_EQ (FRAME_RATE_STRINGS.size(), 3);
    // One past the last name, the lookup must yield an empty string.
    EXPECT_TRUE (FRAME_RATE_STRINGS[3].isEmpty());
}

TEST (QRVGlobalInfoDefines, EditorScaleFactorsAreTheElevenAllowedScales)
{
    const std::vector<double> expected { 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0 };

    ASSERT_EQ (EDITOR_SCALE_FACTORS.size(), 11u);
    // The doubles are compared exactly, so entries computed by repeated addition could fail in the
    // last bit.
    EXPECT_EQ (std::vector<double> (EDITOR_SCALE_FACTORS.begin(), EDITOR_SCALE_FACTORS.end()), expected);
    // The binary search below depends on ascending order.
    EXPECT_TRUE (std::is_sorted (EDITOR_SCALE_FACTORS.begin(), EDITOR_SCALE_FACTORS.end()));

    // There is no 1.2: the step after 1.1 is 1.25.
    const auto after = std::upper_bound (EDITOR_SCALE_FACTORS.begin(), EDITOR_SCALE_FACTORS.end(), 1.1);
    // Stops the test before an end iterator would be dereferenced.
    ASSERT_NE (after, EDITOR_SCALE_FACTORS.end());
    EXPECT_EQ (*after, 1.25);
}

} // namespace
} // namespace QRVGlobalInfoDefinesTest
