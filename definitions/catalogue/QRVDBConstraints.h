#pragma once

#include <cstdint>
#include <optional>
#include <string>

/** Column constraints beyond the column's type. NOT NULL is not among them: it follows from the
    member's type (a std::optional member makes a nullable column, every other member a NOT NULL
    one).

    Built by chaining, each call returning a changed copy:
    @code
    QRVDBConstraints().withPrimaryKey().withAutoincrement()
    QRVDBConstraints().withDefault (false)
    QRVDBConstraints().withReference ("tags", "id")
    @endcode
*/
class QRVDBConstraints
{
public:
    /** The column is the table's primary key. A table has at most one such column. */
    QRVDBConstraints withPrimaryKey() const;
    /** Row ids are never reused; only for an INTEGER primary key. */
    QRVDBConstraints withAutoincrement() const;
    /** No two rows hold the same value. */
    QRVDBConstraints withUnique() const;

    /** The value an INSERT that leaves the column out stores. */
    QRVDBConstraints withDefault (std::int64_t value) const;
    QRVDBConstraints withDefault (int value) const { return withDefault ((std::int64_t) value); }
    QRVDBConstraints withDefault (bool value) const { return withDefault ((std::int64_t) (value ? 1 : 0)); }
    QRVDBConstraints withDefault (const std::string& value) const;
    QRVDBConstraints withDefault (const char* value) const { return withDefault (std::string (value)); }

    /** The column holds a key of another table's column (a foreign key). */
    QRVDBConstraints withReference (std::string table, std::string column) const;

    bool primaryKey = false;
    bool autoincrement = false;
    bool unique = false;
    /** The default as an SQL literal ("0", "'text'"), empty when there is none. */
    std::optional<std::string> defaultLiteral;
    /** The referenced table and column, both empty when the column references nothing. */
    std::string referencedTable, referencedColumn;
};
