#pragma once

#include <tuple>
#include <utility>
#include "definitions/catalogue/QRVDBColumn.h"
#include "definitions/catalogue/QRVDBTableSchema.h"

/** A table of the content catalogue declared against its record type: the schema (name, columns,
    types, constraints, CREATE TABLE text) together with the record member that each column is
    bound to. The column types and the record type are deduced from the columns:

    @code
    const QRVDBTable tag_table { "tags",
        QRVDBColumn { "id", &QRVDBTag::id, QRVDBConstraints().withPrimaryKey().withAutoincrement() },
        QRVDBColumn { "name", &QRVDBTag::name, QRVDBConstraints().withUnique() } };
    @endcode

    Code that moves records in or out of a database walks the bindings with forEachColumn().
*/
template <typename Record, typename... Members>
class QRVDBTable : public QRVDBTableSchema
{
public:
    using RecordType = Record;

    QRVDBTable (std::string name, QRVDBColumn<Record, Members>... columns)
        : QRVDBTableSchema (std::move (name), { std::move (columns.schema)... }),
          mMembers { columns.member... }
    {
    }

    /** Calls visitor (const QRVDBColumnSchema&, Member Record::*) for every column, in order. */
    template <typename Visitor>
    void forEachColumn (Visitor&& visitor) const
    {
        _forEachColumn (visitor, std::index_sequence_for<Members...> {});
    }

private:
    template <typename Visitor, size_t... Index>
    void _forEachColumn (Visitor& visitor, std::index_sequence<Index...>) const
    {
        (visitor (getColumns()[Index], std::get<Index> (mMembers)), ...);
    }

    std::tuple<Members Record::*...> mMembers;
};
