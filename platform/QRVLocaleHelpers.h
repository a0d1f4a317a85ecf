#pragma once

#include <string>

/** The user's region, from the POSIX locale environment (LC_ALL, then LC_MESSAGES, then LANG). */
namespace QRVLocaleHelpers
{
    /** The two-letter country code of the user's locale ("US" for "en_US.UTF-8"), or an empty text
        when the locale is unset, "C", "POSIX" or names no territory. */
    std::string getCountryCode();

    /** The country code named by one locale text such as "de_AT.UTF-8@euro"; empty when it has none. */
    std::string countryCodeFromLocaleName (const std::string& localeName);
}
