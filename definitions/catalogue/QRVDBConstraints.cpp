/*
 * Implements the chained setters: each copies the object, changes the copy and returns it, so a
 * partly built chain can be reused for several columns. Defaults become SQL literals here, which
 * lets getDefinition() append them unchanged.
 */
#include "definitions/catalogue/QRVDBConstraints.h"
#include "definitions/catalogue/QRVDBSqlHelpers.h"

QRVDBConstraints QRVDBConstraints::withPrimaryKey() const
{
    auto copy = *this;
    copy.primaryKey = true;
    return copy;
}

QRVDBConstraints QRVDBConstraints::withAutoincrement() const
{
    auto copy = *this;
    copy.autoincrement = true;
    return copy;
}

QRVDBConstraints QRVDBConstraints::withUnique() const
{
    auto copy = *this;
    copy.unique = true;
    return copy;
}

QRVDBConstraints QRVDBConstraints::withDefault (std::int64_t value) const
{
    auto copy = *this;
    copy.defaultLiteral = std::to_string (value);
    return copy;
}

QRVDBConstraints QRVDBConstraints::withDefault (const std::string& value) const
{
    auto copy = *this;
    // The text it's is stored as 'it''s', and an empty text as '', which still counts as a
    // default.
    copy.defaultLiteral = QRVDBSqlHelpers::quoteText (value);
    return copy;
}

QRVDBConstraints QRVDBConstraints::withReference (std::string table, std::string column) const
{
    auto copy = *this;
    copy.referencedTable = std::move (table);
    copy.referencedColumn = std::move (column);
    return copy;
}
