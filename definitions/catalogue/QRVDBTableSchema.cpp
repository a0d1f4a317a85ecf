/*
 * Keeps a table's declaration: the constructor takes over the columns and checks them with debug
 * assertions, and the other methods read them in declared order.
 */
#include "definitions/catalogue/QRVDBTableSchema.h"
#include "definitions/catalogue/QRVDBSqlHelpers.h"
#include <juce_core/juce_core.h>

QRVDBTableSchema::QRVDBTableSchema (std::string name, std::vector<QRVDBColumnSchema> columns)
    : mName (std::move (name)), mColumns (std::move (columns))
{
    // SQLite refuses these only when the table is created; catch them where they are declared.
    int numPrimaryKeys = 0;

    for (const auto& column : mColumns)
    {
        numPrimaryKeys += column.constraints.primaryKey ? 1 : 0;
        jassert (! column.constraints.autoincrement
                 || (column.constraints.primaryKey && column.type == QRVDBColumnType::Integer));
        jassert (column.constraints.referencedTable.empty() == column.constraints.referencedColumn.empty());
    }

    // Release builds skip the assertions, so a wrong declaration then surfaces only when SQLite
    // runs the statement.
    jassert (numPrimaryKeys <= 1);
    juce::ignoreUnused (numPrimaryKeys);
}

// Compares names exactly, with case. The pointer leads into mColumns, so it is valid only while
// this schema lives and is not assigned to.
const QRVDBColumnSchema* QRVDBTableSchema::findColumn (const std::string& name) const noexcept
{
    for (const auto& column : mColumns)
        if (column.name == name)
            return &column;

    return nullptr;
}

std::string QRVDBTableSchema::getCreateTableStatement() const
{
    std::string statement = "CREATE TABLE " + QRVDBSqlHelpers::quoteIdentifier (mName) + " (";

    // The separator goes before each column but the first, so two columns give "a" TEXT, "b" TEXT
    // with no trailing comma.
    for (size_t i = 0; i < mColumns.size(); ++i)
        statement += (i > 0 ? ", " : "") + mColumns[i].getDefinition();

    return statement + ")";
}
