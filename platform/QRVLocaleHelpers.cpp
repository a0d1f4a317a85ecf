/*
 * Derives an upper-case two-letter country code from the locale environment by cutting the
 * territory out of the first variable that has a value.
 */
#include "platform/QRVLocaleHelpers.h"

#include <cctype>
#include <cstdlib>

std::string QRVLocaleHelpers::countryCodeFromLocaleName (const std::string& localeName)
{
    // language[_territory][.codeset][@modifier]
    const auto underscore = localeName.find ('_');
    if (underscore == std::string::npos)
        return {};

    const auto end = localeName.find_first_of (".@", underscore + 1);
    // In "de_AT.UTF-8@euro" the underscore is at 2 and the end at 5, so 5 - 2 - 1 = 2 characters
    // are taken: "AT".
    auto territory = localeName.substr (underscore + 1,
                                        end == std::string::npos ? std::string::npos : end - underscore - 1);
    // A numeric region such as "419" in "es_419" gives an empty text.
    if (territory.size() != 2 || ! std::isalpha ((unsigned char) territory[0])
        || ! std::isalpha ((unsigned char) territory[1]))
        return {};

    for (auto& c : territory)
        c = (char) std::toupper ((unsigned char) c);
    return territory;
}

std::string QRVLocaleHelpers::getCountryCode()
{
    // The first variable that is set and not empty decides, as it does for the C library.
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        const char* value = std::getenv (name);
        // Returns even when this value names no country: with LC_ALL=C, a LANG of de_DE.UTF-8 is
        // not consulted.
        if (value != nullptr && *value != '\0')
            return countryCodeFromLocaleName (value);
    }
    return {};
}
