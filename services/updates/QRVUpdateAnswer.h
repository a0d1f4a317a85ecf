#pragma once

#include <juce_core/juce_core.h>
#include <optional>

/** The backend's answer about the product's latest version, checked before anything uses it:
    the version must be three dot-separated numbers before it may name a folder or a file, and the
    installer address must be an http or https address.

    A plain record; parsing never throws. */
struct QRVUpdateAnswer
{
    /** What the caller needs besides the version. */
    enum class Needs { changelog, downloadAddress };

    /** The answer when the text is a JSON object with a string "version" that is a plain version
        text and a string under the needed key ("changelog", or "download_url_mac" holding an http
        or https address); otherwise nothing. */
    static std::optional<QRVUpdateAnswer> parse (const juce::String& text, Needs needs);

    /** True for three non-empty groups of digits joined by dots ("1.5.0"), at most 32 characters:
        a text that can safely name a folder inside the updates folder. */
    static bool isPlainVersionText (const juce::String& text);

    juce::String version;
    /** "last_forced_update_version" when it is a string of at most 32 digits and dots, else
        "0.0.0". Only compared and stored, never used as a name. */
    juce::String forcedVersion;
    juce::String changelog;
    juce::String downloadAddress;
};
