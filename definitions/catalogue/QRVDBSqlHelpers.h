#pragma once

#include <string>

/** Quoting for the SQL text that table declarations produce. */
namespace QRVDBSqlHelpers
{
    /** An identifier in double quotes, embedded quotes doubled, so that any name is taken
        literally. */
    std::string quoteIdentifier (const std::string& name);

    /** A text literal in single quotes, embedded quotes doubled. */
    std::string quoteText (const std::string& text);
}
