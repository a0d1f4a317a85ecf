#pragma once

#include <array>
#include <map>
#include <juce_core/juce_core.h>

/** Sort order of the preset browser, kept in the session tree under "BROWSER_SORT_TYPE". */
enum class QRVBrowserSortType : int
{
    None = 0,
    Alpha = 1,
    Recent = 2
};

/** Keys of the per-instance session tree "SessionInfo" and the values its menus offer. */
namespace QRVSessionInfoDefines
{
    /** String: the session's random identifier. */
    inline const juce::Identifier SessionID { "SESSION_ID" };
    /** double: multiplier of the host tempo. Read on the audio thread for every block. */
    inline const juce::Identifier GlobalBPMScalar { "GLOBAL_BPM_SCALAR" };
    /** bool: the session has not yet been reported as started. */
    inline const juce::Identifier IsNewSession { "IS_NEW_SESSION" };
    /** Followed by a host parameter's identifier: the bool that locks it against preset loads. */
    inline const juce::String ParameterLockPrefix { "PARAM_LOCK_" };

    /** The tempo scales that the settings menu offers. */
    inline constexpr std::array<float, 5> GlobalBPMScalars { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f };

    /** int, a QRVBrowserSortType: the preset browser's sort order. */
    inline const juce::Identifier _BROWSER_SORT_TYPE_PROP { "BROWSER_SORT_TYPE" };

    /** Names of the sort types; no sort has the empty name. */
    inline const std::map<QRVBrowserSortType, juce::String> _BROWSER_SORT_TYPE_STRINGS {
        { QRVBrowserSortType::None, juce::String() },
        { QRVBrowserSortType::Alpha, "alpha" },
        { QRVBrowserSortType::Recent, "recent" }
    };
}
