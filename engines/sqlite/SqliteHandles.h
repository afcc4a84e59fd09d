// Owners of SQLite's handles, for every place that opens SQLite itself: the
// engine, pellmor-import and pellmor-demo-db. A handle is closed and a
// statement finalized when its owner goes, on every path out:
//
//   SqliteOpened opened = openSqlite("eabl.db", SQLITE_OPEN_READWRITE);
//   if (!opened.handle) throw …(opened.reason);
//   SqliteStatement stmt;
//   if (prepareSqlite(opened.handle.get(), "SELECT 1", stmt) != SQLITE_OK) throw …;
//
// Header only, so that a tool without Qt need not link the engine.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

namespace pellmor::data {

struct SqliteCloser {
    // close_v2: a statement still open keeps the connection until it is finalized.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct SqliteFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

// An open connection, or on failure no handle and the result code with the
// engine's reason.
struct SqliteOpened {
    SqliteHandle handle;
    int code = SQLITE_OK;
    std::string reason;
};

inline SqliteOpened openSqlite(const std::filesystem::path& file, int flags)
{
    sqlite3* db = nullptr;
    SqliteOpened opened;
    opened.code = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    opened.handle.reset(db);
    if (opened.code != SQLITE_OK) {
        opened.reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(opened.code);
        opened.handle.reset();
        return opened;
    }
    // A double-quoted word that names no column is an error, never the
    // text SQLite would otherwise take it for: [Qty Sold] of a query is
    // sent as "Qty Sold", and a typo must not read as a column of that text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    return opened;
}

// Prepares the first statement of sql into out and gives SQLite's result
// code (sqlite3_errmsg says why when it is not SQLITE_OK); tail, when given,
// is set to the text after that statement.
inline int prepareSqlite(sqlite3* db, const std::string& sql, SqliteStatement& out, const char** tail = nullptr)
{
    sqlite3_stmt* stmt = nullptr;
    const int code = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, tail);
    out.reset(stmt);
    return code;
}

} // namespace pellmor::data
