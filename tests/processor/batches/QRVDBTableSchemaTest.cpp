/*
 * Checks the table declarations by using them: their SQL runs in SQLite, and SQLite's answers are
 * compared with the declaration. checkTable() drives the main path: create the table, compare the
 * schema, then build a record with makeRecord(), write it with insertRecord(), read it back with
 * readRecord() and compare member by member. The helpers go through forEachColumn(), where the
 * member's type picks the bindValue, readValue or fillValue overload. SQL column lists come from
 * getColumns(), so both have to run in the same order. Further tests cover references between
 * tables, constraints and quoting.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include "processor/batches/groups/QRVBatchContentTables.h"
#include "processor/batches/groups/QRVBatchTagTables.h"
#include "definitions/catalogue/QRVDBSqlHelpers.h"
#include <set>

namespace QRVDBTableSchemaTest
{
namespace
{

// The catalogue's table declarations against a real SQLite: each table is created in an in-memory
// database from its CREATE TABLE text, SQLite's own view of it (PRAGMA table_info, index_list,
// foreign_key_list) is compared with the declaration, and records travel in and out through the
// member bindings alone.

namespace
{
    /** An in-memory database, closed on destruction. */
    class MemoryDatabase
    {
    public:
        // Each ":memory:" connection is a separate, empty database, so nothing carries over
        // between instances. The checks here and in prepare() are EXPECT because gtest's ASSERT
        // macros return from the function and cannot be used in a constructor or in a function
        // that returns a value.
        MemoryDatabase() { EXPECT_EQ (sqlite3_open (":memory:", &mDatabase), SQLITE_OK); }
        ~MemoryDatabase() { sqlite3_close (mDatabase); }

        /** Runs one statement; returns SQLite's error text, empty on success. */
        std::string execute (const std::string& sql)
        {
            char* error = nullptr;
            const auto result = sqlite3_exec (mDatabase, sql.c_str(), nullptr, nullptr, &error);
            // The "error" fallback keeps a failure without a message from looking like success,
            // which callers recognise by the empty string. The text is copied before sqlite3_free
            // releases SQLite's buffer; freeing null does nothing.
            std::string text = result == SQLITE_OK ? "" : (error != nullptr ? error : "error");
            sqlite3_free (error);
            return text;
        }

        /** Every row of a query, each column as text ("NULL" for NULL). */
        std::vector<std::vector<std::string>> query (const std::string& sql)
        {
            std::vector<std::vector<std::string>> rows;
            sqlite3_stmt* statement = prepare (sql);

            while (sqlite3_step (statement) == SQLITE_ROW)
            {
                auto& row = rows.emplace_back();

                for (int i = 0; i < sqlite3_column_count (statement); ++i)
                {
                    // The pointer is SQLite's and lasts only until the next step or finalize, so
                    // the text is copied into the row. Numbers arrive converted, an integer 1 as
                    // "1", which is why the expectations below compare strings.
                    const auto* text = sqlite3_column_text (statement, i);
                    row.push_back (text != nullptr ? reinterpret_cast<const char*> (text) : "NULL");
                }
            }

            sqlite3_finalize (statement);
            return rows;
        }

        // The caller owns the statement and has to finalize it: sqlite3_close refuses to close a
        // connection that still has unfinalized statements.
        sqlite3_stmt* prepare (const std::string& sql)
        {
            sqlite3_stmt* statement = nullptr;
            EXPECT_EQ (sqlite3_prepare_v2 (mDatabase, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
                << sql << ": " << sqlite3_errmsg (mDatabase);
            return statement;
        }

    private:
        sqlite3* mDatabase = nullptr;
    };

    //==============================================================================
    // Binding and reading one member, by the member's type.

    void bindValue (sqlite3_stmt* s, int i, bool v)                { sqlite3_bind_int64 (s, i, v ? 1 : 0); }
    void bindValue (sqlite3_stmt* s, int i, int v)                 { sqlite3_bind_int64 (s, i, v); }
    void bindValue (sqlite3_stmt* s, int i, std::int64_t v)        { sqlite3_bind_int64 (s, i, v); }
    void bindValue (sqlite3_stmt* s, int i, double v)              { sqlite3_bind_double (s, i, v); }
    // The length is in bytes, and SQLITE_TRANSIENT makes SQLite take its own copy, so v need not
    // outlive the call.
    void bindValue (sqlite3_stmt* s, int i, const std::string& v)  { sqlite3_bind_text (s, i, v.c_str(), (int) v.size(), SQLITE_TRANSIENT); }

    // An empty optional becomes NULL; otherwise the call goes to the overload for T. The plain
    // overloads have to be declared above this template, since argument-dependent lookup does not
    // find them for types such as int or double.
    template <typename T>
    void bindValue (sqlite3_stmt* s, int i, const std::optional<T>& v)
    {
        if (v.has_value())
            bindValue (s, i, *v);
        else
            sqlite3_bind_null (s, i);
    }

    void readValue (sqlite3_stmt* s, int i, bool& v)           { v = sqlite3_column_int64 (s, i) != 0; }
    void readValue (sqlite3_stmt* s, int i, int& v)            { v = (int) sqlite3_column_int64 (s, i); }
    void readValue (sqlite3_stmt* s, int i, std::int64_t& v)   { v = sqlite3_column_int64 (s, i); }
    void readValue (sqlite3_stmt* s, int i, double& v)         { v = sqlite3_column_double (s, i); }

    void readValue (sqlite3_stmt* s, int i, std::string& v)
    {
        // The text is fetched before its length so that the byte count refers to the UTF-8 form
        // just produced. NULL would give a null pointer here, so nullable columns have to be read
        // through the optional overload below.
        const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (s, i));
        v.assign (text, (size_t) sqlite3_column_bytes (s, i));
    }

    template <typename T>
    void readValue (sqlite3_stmt* s, int i, std::optional<T>& v)
    {
        // Asked before the value is read, because SQLite converts NULL to 0 when a number is
        // requested, and an empty optional could then no longer be told from a zero.
        if (sqlite3_column_type (s, i) == SQLITE_NULL)
        {
            v.reset();
            return;
        }

        T value {};
        readValue (s, i, value);
        v = value;
    }

    //==============================================================================
    // Sample values, distinct for every column and record, so that a column bound to the wrong
    // member shows and UNIQUE columns accept the second record.

    void fillValue (bool& v, int column)          { v = column % 2 == 1; }
    void fillValue (int& v, int column)           { v = 1000 + column; }
    // Too large for 32 bits (the unsigned limit is 4,294,967,295), so a path that narrowed the
    // value to int would return a different number.
    void fillValue (std::int64_t& v, int column)  { v = 5'000'000'000LL + column; }
    void fillValue (double& v, int column)        { v = 0.1 + column; }
    void fillValue (std::string& v, int column)   { v = "it's column " + std::to_string (column) + " \xe2\x99\xaf"; }

    template <typename T>
    void fillValue (std::optional<T>& v, int column, bool withNulls)
    {
        if (withNulls)
        {
            v.reset();
            return;
        }

        T value {};
        fillValue (value, column);
        v = value;
    }

    // Lets makeRecord() make the same three-argument call for every member. Optionals go to the
    // overload above, which is the more specialised template; other members cannot be NULL, so the
    // flag is ignored.
    template <typename T>
    void fillValue (T& v, int column, bool) { fillValue (v, column); }

    template <typename Table>
    typename Table::RecordType makeRecord (const Table& table, bool withNulls)
    {
        typename Table::RecordType record;
        // Starting at 100 keeps the second record's numbers and texts clear of the first, as the
        // widest table checked has 17 columns and uses 0 to 16. An int in column 3 gets 1003 in
        // the first record and 1103 in the second.
        int column = withNulls ? 100 : 0;
        table.forEachColumn ([&] (const QRVDBColumnSchema&, auto member) { fillValue (record.*member, column++, withNulls); });
        return record;
    }

    template <typename Table>
    std::string columnList (const Table& table)
    {
        std::string list;

        for (const auto& column : table.getColumns())
            list += (list.empty() ? "" : ", ") + QRVDBSqlHelpers::quoteIdentifier (column.name);

        return list;
    }

    template <typename Table>
    void insertRecord (MemoryDatabase& database, const Table& table, const typename Table::RecordType& record)
    {
        std::string placeholders;

        for (int i = 0; i < table.getNumColumns(); ++i)
            placeholders += i == 0 ? "?" : ", ?";

        auto* statement = database.prepare ("INSERT INTO " + QRVDBSqlHelpers::quoteIdentifier (table.getName())
                                            + " (" + columnList (table) + ") VALUES (" + placeholders + ")");
        // SQLite numbers bound parameters from 1 but result columns from 0, hence the different
        // start in readRecord().
        int index = 1;
        table.forEachColumn ([&] (const QRVDBColumnSchema&, auto member) { bindValue (statement, index++, record.*member); });

        // An INSERT yields no rows, so success is SQLITE_DONE; a violated constraint returns an
        // error code instead.
        EXPECT_EQ (sqlite3_step (statement), SQLITE_DONE) << table.getName();
        sqlite3_finalize (statement);
    }

    template <typename Table>
    typename Table::RecordType readRecord (MemoryDatabase& database, const Table& table, std::int64_t id)
    {
        typename Table::RecordType record;
        auto* statement = database.prepare ("SELECT " + columnList (table) + " FROM "
                                            + QRVDBSqlHelpers::quoteIdentifier (table.getName()) + " WHERE \"id\" = ?");
        sqlite3_bind_int64 (statement, 1, id);
        EXPECT_EQ (sqlite3_step (statement), SQLITE_ROW) << table.getName();

        int index = 0;
        table.forEachColumn ([&] (const QRVDBColumnSchema&, auto member) { readValue (statement, index++, record.*member); });

        sqlite3_finalize (statement);
        return record;
    }

    template <typename Table>
    void expectSameRecords (const Table& table, const typename Table::RecordType& expected,
                            const typename Table::RecordType& actual)
    {
        table.forEachColumn ([&] (const QRVDBColumnSchema& column, auto member)
        {
            // Equality of optionals tells an empty one from one that holds zero, so a NULL that
            // came back as 0 fails here. Doubles are compared exactly, as SQLite stores a REAL in
            // 64-bit floating point.
            EXPECT_TRUE (expected.*member == actual.*member) << table.getName() << "." << column.name;
        });
    }

    /** No two columns are bound to the same member (a copy-paste slip that a round trip cannot
        show, since the same binding writes and reads). */
    template <typename Table>
    void expectDistinctMembers (const Table& table)
    {
        table.forEachColumn ([&] (const QRVDBColumnSchema& first, auto firstMember)
        {
            table.forEachColumn ([&] (const QRVDBColumnSchema& second, auto secondMember)
            {
                // Pointers to members of different types cannot be compared and could not name the
                // same member anyway, so those pairs are left out at compile time. The address
                // test skips a column paired with itself and relies on forEachColumn() passing
                // references to the stored schemas, not to temporaries.
                if constexpr (std::is_same_v<decltype (firstMember), decltype (secondMember)>)
                    if (&first != &second)
                    {
                        EXPECT_FALSE (firstMember == secondMember) << first.name << " and " << second.name;
                    }
            });
        });
    }

    //==============================================================================
    /** SQLite's description of the created table against the declaration. */
    void expectSchemaAsDeclared (MemoryDatabase& database, const QRVDBTableSchema& table)
    {
        const auto quotedName = QRVDBSqlHelpers::quoteIdentifier (table.getName());
        const auto info = database.query ("PRAGMA table_info (" + quotedName + ")");
        // Fatal, because the loop indexes info and the declared columns with the same i. It leaves
        // only this function, so checkTable() still goes on to the records.
        ASSERT_EQ (info.size(), table.getColumns().size()) << table.getName();

        std::set<std::string> declaredUnique, declaredReferences;

        for (size_t i = 0; i < info.size(); ++i)
        {
            const auto& column = table.getColumns()[i];
            const auto& row = info[i];   // cid, name, type, notnull, dflt_value, pk
            SCOPED_TRACE (table.getName() + "." + column.name);

            EXPECT_EQ (row[1], column.name);
            EXPECT_EQ (row[2], qrvDBColumnTypeName (column.type));
            EXPECT_EQ (row[3], column.notNull ? "1" : "0");
            EXPECT_EQ (row[4], column.constraints.defaultLiteral.value_or ("NULL"));
            EXPECT_EQ (row[5], column.constraints.primaryKey ? "1" : "0");

            if (column.constraints.unique)
                declaredUnique.insert (column.name);

            if (! column.constraints.referencedTable.empty())
                declaredReferences.insert (column.name + " -> " + column.constraints.referencedTable + "."
                                           + column.constraints.referencedColumn);
        }

        // Each UNIQUE column gets an automatic one-column unique index.
        std::set<std::string> uniqueInSQLite;

        for (const auto& index : database.query ("PRAGMA index_list (" + quotedName + ")"))
        {
            if (index[2] != "1" || index[3] != "u")   // unique, origin "u": from a UNIQUE constraint
                continue;

            const auto indexColumns = database.query ("PRAGMA index_info (" + QRVDBSqlHelpers::quoteIdentifier (index[1]) + ")");
            ASSERT_EQ (indexColumns.size(), 1u);
            // Each index_info row holds seqno, cid and name, so [0][2] is the name of the one
            // column the check above allows.
            uniqueInSQLite.insert (indexColumns[0][2]);
        }

        EXPECT_EQ (uniqueInSQLite, declaredUnique) << table.getName();

        std::set<std::string> referencesInSQLite;

        for (const auto& key : database.query ("PRAGMA foreign_key_list (" + quotedName + ")"))
            referencesInSQLite.insert (key[3] + " -> " + key[2] + "." + key[4]);   // from -> table.to

        EXPECT_EQ (referencesInSQLite, declaredReferences) << table.getName();
    }

    /** Creates the table, compares the schema, and sends two records through it: one with every
        nullable column set, one with every nullable column NULL. */
    template <typename Table>
    void checkTable (const Table& table, int expectedColumns)
    {
        SCOPED_TRACE (table.getName());
        // With a fresh database for each table, the other tables it refers to do not exist. SQLite
        // accepts such a CREATE TABLE, and sample values in referencing columns can be inserted
        // because foreign key enforcement is off by default.
        MemoryDatabase database;

        EXPECT_EQ (table.getNumColumns(), expectedColumns);
        expectDistinctMembers (table);
        ASSERT_EQ (database.execute (table.getCreateTableStatement()), "") << table.getCreateTableStatement();
        expectSchemaAsDeclared (database, table);

        for (const bool withNulls : { false, true })
        {
            auto record = makeRecord (table, withNulls);
            // Replaces the sample id, giving the two rows different primary keys and readRecord()
            // a value to look for.
            record.id = withNulls ? 2 : 1;

            insertRecord (database, table, record);
            expectSameRecords (table, record, readRecord (database, table, record.id));
        }
    }
}

TEST (QRVDBTable, EveryCatalogueTableIsCreatedAsDeclaredAndRoundTripsARecord)
{
    using namespace QRVBatchDefines;

    // The second argument is the column count written out by hand, so adding or removing a column
    // fails here until the number is changed too.
    checkTable (favorite_table, 3);
    checkTable (tag_table, 3);
    checkTable (tagging_table, 3);
    checkTable (preset_pack_author_table, 4);
    checkTable (preset_pack_table, 14);
    checkTable (preset_table, 17);
    checkTable (preset_content_table, 4);
    checkTable (sample_pack_author_table, 4);
    checkTable (sample_pack_table, 14);
    checkTable (sample_table, 17);
    checkTable (wavetable_pack_author_table, 4);
    checkTable (wavetable_pack_table, 14);
    checkTable (wavetable_table, 14);
}

TEST (QRVDBTable, TheCatalogueCreatesTogetherAndItsReferencesPointAtDeclaredKeys)
{
    using namespace QRVBatchDefines;
    // The tables have different record types, so the list holds pointers to their common base,
    // which is enough for names, columns and SQL. It repeats the thirteen tables checked above; a
    // new table has to be added to both.
    const QRVDBTableSchema* tables[] { &favorite_table, &tag_table, &tagging_table, &preset_pack_author_table,
                                       &preset_pack_table, &preset_table, &preset_content_table,
                                       &sample_pack_author_table, &sample_pack_table, &sample_table,
                                       &wavetable_pack_author_table, &wavetable_pack_table, &wavetable_table };
    // One database for all thirteen, so that clashing names fail. The order of creation does not
    // matter, since SQLite does not look for a referenced table when it creates the referring one.
    MemoryDatabase database;
    std::set<std::string> names;

    for (auto* table : tables)
    {
        EXPECT_TRUE (names.insert (table->getName()).second) << table->getName();
        EXPECT_EQ (database.execute (table->getCreateTableStatement()), "") << table->getName();
    }

    // Every reference names a table of the catalogue and its primary key, so enforcing foreign keys
    // would work; SQLite itself checks this only when a row is written.
    for (auto* table : tables)
        for (const auto& column : table->getColumns())
        {
            if (column.constraints.referencedTable.empty())
                continue;

            const auto target = std::find_if (std::begin (tables), std::end (tables),
                                              [&] (auto* t) { return t->getName() == column.constraints.referencedTable; });
            ASSERT_NE (target, std::end (tables)) << column.name;
            const auto* key = (*target)->findColumn (column.constraints.referencedColumn);
            ASSERT_NE (key, nullptr);
            EXPECT_TRUE (key->constraints.primaryKey) << table->getName() << "." << column.name;
        }
}

TEST (QRVDBTable, ConstraintsHoldInSQLite)
{
    MemoryDatabase database;
    const auto& tags = QRVBatchDefines::tag_table;
    ASSERT_EQ (database.execute (tags.getCreateTableStatement()), "");

    // Defaults fill what an INSERT leaves out; AUTOINCREMENT numbers the rows.
    EXPECT_EQ (database.execute ("INSERT INTO \"tags\" (\"name\") VALUES ('Bass')"), "");
    EXPECT_EQ (database.query ("SELECT \"id\", \"is_user_created\" FROM \"tags\""),
               (std::vector<std::vector<std::string>> { { "1", "0" } }));

    // UNIQUE and NOT NULL are enforced.
    EXPECT_NE (database.execute ("INSERT INTO \"tags\" (\"name\") VALUES ('Bass')"), "");
    // UNIQUE alone would let this through, as SQLite treats NULLs as distinct from each other, so
    // the error has to come from NOT NULL.
    EXPECT_NE (database.execute ("INSERT INTO \"tags\" (\"name\") VALUES (NULL)"), "");
}

TEST (QRVDBTable, DeclaredTextIsQuotedSoAnyNameOrDefaultIsTakenLiterally)
{
    struct Odd
    {
        std::int64_t key = 0;
        std::string label;
        std::optional<double> weight;
    };

    // Double quotes inside an identifier are doubled, so odd "table" becomes "odd ""table""", and
    // the apostrophe of the default is doubled likewise. Quoting also makes the keyword select
    // usable as a column name. Only the optional member gives a column without NOT NULL.
    const QRVDBTable odd { "odd \"table\"",
        QRVDBColumn { "key", &Odd::key, QRVDBConstraints().withPrimaryKey() },
        QRVDBColumn { "select", &Odd::label, QRVDBConstraints().withDefault ("it's") },
        QRVDBColumn { "weight", &Odd::weight } };

    EXPECT_EQ (odd.getCreateTableStatement(),
               "CREATE TABLE \"odd \"\"table\"\"\" (\"key\" INTEGER PRIMARY KEY NOT NULL, "
               "\"select\" TEXT NOT NULL DEFAULT 'it''s', \"weight\" REAL)");

    MemoryDatabase database;
    ASSERT_EQ (database.execute (odd.getCreateTableStatement()), "");
    expectSchemaAsDeclared (database, odd);

    ASSERT_EQ (database.execute ("INSERT INTO \"odd \"\"table\"\"\" (\"key\") VALUES (7)"), "");
    // Only key was given, so "select" shows the default after SQLite has parsed it: the doubled
    // apostrophe is back to one.
    EXPECT_EQ (database.query ("SELECT \"select\", \"weight\" FROM \"odd \"\"table\"\"\""),
               (std::vector<std::vector<std::string>> { { "it's", "NULL" } }));
}

} // namespace
} // namespace QRVDBTableSchemaTest
