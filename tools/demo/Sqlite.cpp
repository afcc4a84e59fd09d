/*
 * Wraps SQLite's C API so that each call's result goes through check. check lets OK, DONE and ROW
 * pass and throws SqliteError for any other code, with the engine's message, the code and the
 * statement text. Statement and Transaction keep a reference to their Database, which must
 * therefore outlive them.
 */
#include "Sqlite.h"

#include <sqlite3.h>

namespace pellmor::demo {
namespace {

void check(sqlite3* db, int rc, const std::string& sql)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return;
    // Without a connection handle the message can only come from the code itself.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    message += " (SQLite code " + std::to_string(rc) + ")";
    if (!sql.empty())
        message += " in: " + sql;
    throw SqliteError(message);
}

} // namespace

Database::Database(const std::filesystem::path& file)
{
    data::SqliteOpened opened = data::openSqlite(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!opened.handle)
        throw SqliteError("cannot create " + file.string() + ": " + opened.reason);
    db_ = std::move(opened.handle);
}

Database::~Database() = default;

void Database::exec(const std::string& sql)
{
    check(db_.get(), sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr), sql);
}

void Database::close()
{
    // On failure the handle stays with us, and the destructor closes it.
    sqlite3* db = db_.release();
    const int rc = sqlite3_close(db);
    if (rc != SQLITE_OK)
        db_.reset(db);
    check(db_.get(), rc, {});
}

Statement::Statement(Database& db, const std::string& sql) : db_(db), sql_(sql)
{
    check(db_.handle(), data::prepareSqlite(db_.handle(), sql, stmt_), sql_);
}

void Statement::bindText(int index, std::string_view text)
{
    check(db_.handle(),
          sqlite3_bind_text(stmt_.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC), sql_);
}

void Statement::bindDouble(int index, double value)
{
    check(db_.handle(), sqlite3_bind_double(stmt_.get(), index, value), sql_);
}

void Statement::execute()
{
    int rc;
    // Any rows the statement yields are stepped past and dropped; only the final code is checked.
    while ((rc = sqlite3_step(stmt_.get())) == SQLITE_ROW) {
    }
    check(db_.handle(), rc, sql_);
    // Reset rewinds the statement and keeps its bindings, so the next values can be bound and run.
    check(db_.handle(), sqlite3_reset(stmt_.get()), sql_);
}

Transaction::Transaction(Database& db) : db_(db)
{
    db_.exec("BEGIN");
}

Transaction::~Transaction()
{
    // The rollback's result is ignored because a destructor must not throw.
    if (open_ && db_.handle())
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    db_.exec("COMMIT");
    // open_ is cleared only after COMMIT succeeds. A failed commit throws first and leaves the
    // rollback to the destructor.
    open_ = false;
}

} // namespace pellmor::demo
