#pragma once

#include <array>
#include <juce_core/juce_core.h>

/** Keys of the machine-wide settings tree "GLOBAL_INFO" and the tables indexed by its values.

    Every key's text is the key's name. The constants are inline so that each exists once and is
    built before any static initialiser of a file that includes this header reads it.
*/
namespace QRVGlobalInfoDefines
{
    /** bool: the editor paints through OpenGL. */
    inline const juce::Identifier ENABLE_OPEN_GL { "ENABLE_OPEN_GL" };
    /** bool: the network services use the staging back-end addresses. */
    inline const juce::Identifier POINT_TO_STAGING { "POINT_TO_STAGING" };
    /** int: index into FRAME_RATES and FRAME_RATE_STRINGS. */
    inline const juce::Identifier FRAME_RATE_INDEX { "FRAME_RATE_INDEX" };
    /** double: the editor's scale, one of EDITOR_SCALE_FACTORS. */
    inline const juce::Identifier EDITOR_SCALE_FACTOR { "EDITOR_SCALE_FACTOR" };
    /** bool: tooltips shown. */
    inline const juce::Identifier TOOLTIP_STATE { "TOOLTIP_STATE" };
    /** int: the logger's level, 0 (TRACE) to 5 (FOCUS). */
    inline const juce::Identifier LOG_LEVEL { "LOG_LEVEL" };
    /** bool: crash reports are written to the log. */
    inline const juce::Identifier CRASH_LOG { "CRASH_LOG" };
    /** Developer mode switch. */
    inline const juce::Identifier DEV_FEATURES_MODE { "DEV_FEATURES_MODE" };
    /** Type of the child tree that holds the developer flags, one bool per flag identifier. */
    inline const juce::Identifier DEV_FEATURES_VALUE_TREE { "DEV_FEATURES_VALUE_TREE" };

    //==============================================================================
    /** Frames per second of every per-frame view update, indexed by FRAME_RATE_INDEX. */
    inline constexpr std::array<double, 3> FRAME_RATES { 15.0, 30.0, 60.0 };

    /** Display names of FRAME_RATES, same index. */
    inline const juce::StringArray FRAME_RATE_STRINGS { "Low", "Medium", "High" };

    /** The allowed editor scales, ascending: 0.5 to 1.1 in tenths, then 1.25 to 2.0 in quarters
        (there is no 1.2). */
    inline constexpr std::array<double, 11> EDITOR_SCALE_FACTORS { 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1,
                                                                   1.25, 1.5, 1.75, 2.0 };
}
