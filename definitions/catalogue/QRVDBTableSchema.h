#pragma once

#include <vector>
#include "definitions/catalogue/QRVDBColumnSchema.h"

/** The part of a table declaration that needs no record type: the table's name, its columns in
    order, and the CREATE TABLE statement they make. Nothing here opens or touches a database.

    Only QRVDBTable creates one; code that only inspects schemas holds it by this base.
*/
class QRVDBTableSchema
{
public:
    const std::string& getName() const noexcept { return mName; }
    const std::vector<QRVDBColumnSchema>& getColumns() const noexcept { return mColumns; }
    int getNumColumns() const noexcept { return (int) mColumns.size(); }

    /** The column of that name, or nullptr. */
    const QRVDBColumnSchema* findColumn (const std::string& name) const noexcept;

    /** CREATE TABLE "name" ("column" TYPE constraints..., ...). */
    std::string getCreateTableStatement() const;

protected:
    QRVDBTableSchema (std::string name, std::vector<QRVDBColumnSchema> columns);
    ~QRVDBTableSchema() = default;

    QRVDBTableSchema (const QRVDBTableSchema&) = default;
    QRVDBTableSchema& operator= (const QRVDBTableSchema&) = default;

private:
    std::string mName;
    std::vector<QRVDBColumnSchema> mColumns;
};
