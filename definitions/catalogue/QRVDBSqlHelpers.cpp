/*
 * Puts names and texts into SQL quotes; both public functions share one routine and differ only in
 * the quote character.
 */
#include "definitions/catalogue/QRVDBSqlHelpers.h"

namespace
{
    std::string quoted (const std::string& text, char quote)
    {
        std::string result (1, quote);

        for (auto c : text)
        {
            // Only the enclosing kind is doubled: as an identifier, a"b becomes "a""b", while a
            // single quote stays as it is.
            if (c == quote)
                result += quote;

            result += c;
        }

        return result + quote;
    }
}

std::string QRVDBSqlHelpers::quoteIdentifier (const std::string& name)
{
    return quoted (name, '"');
}

std::string QRVDBSqlHelpers::quoteText (const std::string& text)
{
    return quoted (text, '\'');
}
