// The engine interface: one open database session behind the connection.
// The embedded SQLite engine (engines/sqlite/) and the PostgreSQL engine
// (engines/postgres/) implement it; the connection (data/) picks one.
#pragma once

#include "engines/Snapshot.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellmor::jetsql {
class SqlDialect;
}

namespace pellmor::data {

// Which engine is open, for what each writes its own way.
enum class EngineKind { Sqlite, Postgres };

// Inserts rows into one table through a prepared statement.
class RowInserter {
public:
    virtual ~RowInserter() = default;
    // One value per column given at preparation; nullopt-free: every value is text.
    // Throws DbError when the row is refused.
    virtual void insert(const std::vector<std::string>& values) = 0;
    // Several rows in one statement: values holds rows × columns texts, row
    // after row. All go in or none (the statement is undone as a whole).
    virtual void insertRows(const std::vector<std::string_view>& values, int rows) = 0;
};

class Engine {
public:
    virtual ~Engine() = default;

    // Runs one statement of the engine's own SQL and fetches its whole result, keeping at most
    // rowLimit rows (all when negative) and counting the rest. A statement
    // without a row set is carried out and gives a null pointer.
    virtual std::unique_ptr<Snapshot> run(const std::string& sql, int rowLimit = -1) = 0;
    // Runs one statement of the engine's own SQL whose values stand as $1,
    // $2, … and go to the engine bound, never written into its text: a value
    // holds any bytes, quotes and NUL included (nullopt is NULL). Fetches the
    // whole result as run does. The server's text holds no NUL byte: there a
    // value with one is refused (DbError), never cut short.
    //   runWithValues("INSERT INTO t (a, b) VALUES ($1, $2)", {"O'Brien", std::nullopt})
    virtual std::unique_ptr<Snapshot> runWithValues(const std::string& sql,
                                                    const std::vector<std::optional<std::string>>& values) = 0;
    // Names of the user tables and views, in the engine's order.
    virtual std::vector<std::string> tableNames() = 0;
    virtual std::unique_ptr<RowInserter> prepareInsert(const std::string& table,
                                                       const std::vector<std::string>& columns) = 0;
    // Groups many writes into one unit, for writers of many rows.
    virtual void beginBatch() = 0;
    virtual void commitBatch() = 0;
    // Harmless when no unit is open (the engine may have ended it by itself).
    virtual void rollbackBatch() = 0;
    // Whether a unit begun by beginBatch is still open.
    virtual bool inBatch() const = 0;
    virtual EngineKind kind() const = 0;
    // How Jet SQL is put in this engine's SQL (runJetStatement).
    virtual const jetsql::SqlDialect& dialect() const = 0;
    // Makes ready the place of a scratch table (TMP1, TMP2) before it is
    // dropped and made anew, so that the drop finds this user's own table.
    // Throws DbError naming what is missing when the place cannot be made.
    virtual void prepareScratchTable(const std::string& table) = 0;
    // How many rows one insertRows should carry for writes to go fastest.
    virtual int rowsPerBulkWrite() const = 0;
    // Whether a table's column is declared as a date or time, for results
    // whose types the engine does not report itself (an aggregate over the
    // column); false when the table or the column is unknown.
    virtual bool declaresDate(const std::string& table, const std::string& column) = 0;
    // Stops each later statement that runs longer than this, with an error
    // that says so; 0 lifts the limit (a server's own setting stays). For
    // running a text someone else wrote.
    virtual void limitStatementTime(int seconds) = 0;
};

// The first column of the first row of a statement's result as raw text;
// empty for no row or NULL.
inline std::string firstValue(Engine& engine, const std::string& sql)
{
    return firstRowText(engine.run(sql).get());
}

} // namespace pellmor::data
