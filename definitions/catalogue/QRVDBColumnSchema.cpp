/*
 * Turns a column's declaration into its part of a CREATE TABLE statement: the quoted name and the
 * type come first, then one clause for each constraint that is set.
 */
#include "definitions/catalogue/QRVDBColumnSchema.h"
#include "definitions/catalogue/QRVDBSqlHelpers.h"

const char* qrvDBColumnTypeName (QRVDBColumnType type) noexcept
{
    switch (type)
    {
        case QRVDBColumnType::Integer: return "INTEGER";
        case QRVDBColumnType::Real:    return "REAL";
        case QRVDBColumnType::Text:    return "TEXT";
    }

    // Reached only by a value outside the enumeration, such as one made by a cast.
    return "TEXT";
}

//==============================================================================
std::string QRVDBColumnSchema::getDefinition() const
{
    auto definition = QRVDBSqlHelpers::quoteIdentifier (name) + " " + qrvDBColumnTypeName (type);

    if (constraints.primaryKey)
        definition += " PRIMARY KEY";

    // SQLite's grammar takes AUTOINCREMENT only within the PRIMARY KEY clause, so this must
    // directly follow it.
    if (constraints.autoincrement)
        definition += " AUTOINCREMENT";

    if (notNull)
        definition += " NOT NULL";

    if (constraints.unique)
        definition += " UNIQUE";

    // The default is already an SQL literal, quotes included, so it is appended as it stands.
    if (constraints.defaultLiteral.has_value())
        definition += " DEFAULT " + *constraints.defaultLiteral;

    if (! constraints.referencedTable.empty())
        definition += " REFERENCES " + QRVDBSqlHelpers::quoteIdentifier (constraints.referencedTable)
                    + " (" + QRVDBSqlHelpers::quoteIdentifier (constraints.referencedColumn) + ")";

    return definition;
}
