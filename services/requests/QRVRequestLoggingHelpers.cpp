/*
 * Builds the prefix of request log lines and a printable, filtered dump of query parameters; both
 * are pure functions of their arguments.
 */
#include "services/requests/QRVRequestLoggingHelpers.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace QRVRequestLoggingHelpers
{
    juce::String getLogLinePreamble (const juce::String& requestId, const juce::String& name)
    {
        // A 5-character name gets 17 dashes, so the id starts in the same column for names up to
        // this width.
        constexpr int nameWidth = 22;
        return "[" + name.paddedRight ('-', nameWidth) + requestId.substring (0, 8) + "] ";
    }

    juce::String getFilteredQueryParameters (const juce::StringPairArray& parameters)
    {
        static const juce::StringArray secretParts { "password", "passw", "secret", "token", "_key",
                                                     "crypt", "salt", "certificate", "otp", "ssn" };

        auto object = nlohmann::json::object();
        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto key = parameters.getAllKeys()[i];
            // Matches anywhere in the key: "accessToken" is filtered because it contains "token".
            const bool isSecret = std::any_of (secretParts.begin(), secretParts.end(), [&key] (const auto& part)
                                               { return key.containsIgnoreCase (part); });
            object[key.toStdString()] = isSecret ? std::string ("[FILTERED]") : parameters.getAllValues()[i].toStdString();
        }

        // The replace handler substitutes invalid UTF-8, where the default one would throw.
        return juce::String (object.dump (2, ' ', false, nlohmann::json::error_handler_t::replace)).replace ("\\n", "\n");
    }
}
