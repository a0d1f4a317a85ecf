/*
 * Turns the backend's JSON text into a checked record. parse reads each field through stringAt and
 * then applies that field's own test; the version and the field the caller needs are mandatory,
 * while an unusable forced version falls back to a default. isPlainVersionText is also called by
 * the jobs before a version names a folder or returns in an offer.
 */
#include "services/updates/QRVUpdateAnswer.h"

#include "core/helpers/QRVVersionHelpers.h"

#include <nlohmann/json.hpp>

namespace
{
    std::optional<juce::String> stringAt (const nlohmann::json& object, const char* key)
    {
        // A missing key and a value of another type, such as a number or null, look the same to
        // the caller.
        const auto found = object.find (key);
        if (found == object.end() || ! found->is_string())
            return std::nullopt;
        return juce::String::fromUTF8 (found->get_ref<const std::string&>().c_str());
    }

    /** Digits and dots, at most 32 characters, as a version is written: a text that the settings
        file can carry (a control character would make it a document its reader refuses). */
    bool mayBeVersionText (const juce::String& text)
    {
        // An empty text passes too, so an empty forced version is kept as it is.
        return text.length() <= 32 && text.containsOnly ("0123456789.");
    }

    bool isWebAddress (const juce::String& address)
    {
        const auto scheme = address.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
        return (scheme == "http" || scheme == "https") && address.length() > scheme.length() + 3;
    }
}

std::optional<QRVUpdateAnswer> QRVUpdateAnswer::parse (const juce::String& text, Needs needs)
{
    // Parsed without exceptions: a malformed answer is simply no answer.
    const auto json = nlohmann::json::parse (text.toStdString(), nullptr, false);
    // A failed parse gives a discarded value, which is no object either, so this one test covers
    // both.
    if (! json.is_object())
        return std::nullopt;

    QRVUpdateAnswer answer;
    const auto version = stringAt (json, "version");
    if (! version || ! isPlainVersionText (*version))
        return std::nullopt;
    answer.version = *version;
    const auto forcedVersion = stringAt (json, "last_forced_update_version");
    answer.forcedVersion = forcedVersion && mayBeVersionText (*forcedVersion) ? *forcedVersion : QRVVersionHelpers::noVersion;

    if (needs == Needs::changelog)
    {
        const auto changelog = stringAt (json, "changelog");
        if (! changelog)
            return std::nullopt;
        answer.changelog = *changelog;
    }
    else
    {
        const auto address = stringAt (json, "download_url_mac");
        if (! address || ! isWebAddress (*address))
            return std::nullopt;
        answer.downloadAddress = *address;
    }

    return answer;
}

bool QRVUpdateAnswer::isPlainVersionText (const juce::String& text)
{
    if (text.isEmpty() || text.length() > 32 || ! text.containsOnly ("0123456789."))
        return false;

    const auto parts = juce::StringArray::fromTokens (text, ".", {});
    if (parts.size() != 3)
        return false;

    // The count alone is not enough: ".." splits into three empty parts and "1..5" into "1", ""
    // and "5"; both are turned down here.
    for (const auto& part : parts)
        if (part.isEmpty())
            return false;
    return true;
}
