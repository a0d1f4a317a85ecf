#pragma once

#include "definitions/catalogue/QRVDBConstraints.h"

/** The storage class a column declares; SQLite gives the column the affinity of the same name. */
enum class QRVDBColumnType
{
    Integer,
    Real,
    Text
};

/** The name a CREATE TABLE statement and PRAGMA table_info use for a column type. */
const char* qrvDBColumnTypeName (QRVDBColumnType type) noexcept;

//==============================================================================
/** What a table declares about one of its columns. */
struct QRVDBColumnSchema
{
    std::string name;
    QRVDBColumnType type = QRVDBColumnType::Text;
    bool notNull = true;
    QRVDBConstraints constraints;

    /** The column's definition inside CREATE TABLE, e.g. "id" INTEGER PRIMARY KEY NOT NULL. */
    std::string getDefinition() const;
};
