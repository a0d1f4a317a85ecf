#pragma once

#include <juce_core/juce_core.h>

class QRVProcessorInterface;

/** Comparing dotted version texts ("1.4.0"), and the three versions kept in the machine-wide
    settings for the update check. "0.0.0" stands for "none".

    The setting functions run on the thread that calls them (message thread, the update check's
    pool thread); without machine-wide settings they store nothing and read "0.0.0". */
namespace QRVVersionHelpers
{
    /** True only when both texts are three dot-separated numbers (digits only; an empty part reads
        as 0) and the candidate is newer than the current version. With majorOnly only the first
        numbers count, and equal ones give false. Parts compare as numbers of any length. */
    bool _newVersionGreater (const juce::String& current, const juce::String& candidate, bool majorOnly);

    /** The version whose update offer the user chose to ignore ("LAST_IGNORED_VERSION"). */
    void setLastIgnoredVersion (QRVProcessorInterface* processorInterface, const juce::String& version);
    juce::String getLastIgnoredVersion (QRVProcessorInterface* processorInterface);
    /** Stores "0.0.0". */
    void resetLastIgnoredVersion (QRVProcessorInterface* processorInterface);

    /** The latest version named by the last successful update check ("LAST_KNOWN_VERSION"). */
    juce::String getLastKnownVersion (QRVProcessorInterface* processorInterface);

    /** The last forced-update version named by the update check ("LAST_FORCED_VERSION"). */
    void setLastForcedVersion (QRVProcessorInterface* processorInterface, const juce::String& version);
    juce::String getLastForcedVersion (QRVProcessorInterface* processorInterface);

    /** Keys of the three versions in the machine-wide settings. */
    inline const juce::Identifier LAST_IGNORED_VERSION { "LAST_IGNORED_VERSION" };
    inline const juce::Identifier LAST_KNOWN_VERSION { "LAST_KNOWN_VERSION" };
    inline const juce::Identifier LAST_FORCED_VERSION { "LAST_FORCED_VERSION" };

    /** The version text that means "none". */
    inline const juce::String noVersion { "0.0.0" };
}
