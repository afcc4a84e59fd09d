#include "Sqlite.h"

#include <sqlite3.h>

namespace pellmor::demo {
namespace {

void check(sqlite3* db, int rc, const std::string& sql)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return;
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    message += " (SQLite code " + std::to_string(rc) + ")";
    if (!sql.empty())
        message += " in: " + sql;
    throw SqliteError(message);
}

} // namespace

Database::Database(const std::filesystem::path& file)
{
    const int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw SqliteError("cannot create " + file.string() + ": " + message);
    }
}

Database::~Database()
{
    if (db_)
        sqlite3_close_v2(db_);
}

void Database::exec(const std::string& sql)
{
    check(db_, sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), sql);
}

void Database::close()
{
    // On failure the handle stays with us, and the destructor closes it.
    const int rc = sqlite3_close(db_);
    if (rc == SQLITE_OK)
        db_ = nullptr;
    check(db_, rc, {});
}

Statement::Statement(Database& db, const std::string& sql) : db_(db), sql_(sql)
{
    check(db_.handle(), sqlite3_prepare_v2(db_.handle(), sql.c_str(), -1, &stmt_, nullptr), sql_);
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

void Statement::bindText(int index, std::string_view text)
{
    check(db_.handle(),
          sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC), sql_);
}

void Statement::bindDouble(int index, double value)
{
    check(db_.handle(), sqlite3_bind_double(stmt_, index, value), sql_);
}

void Statement::execute()
{
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    check(db_.handle(), rc, sql_);
    check(db_.handle(), sqlite3_reset(stmt_), sql_);
}

Transaction::Transaction(Database& db) : db_(db)
{
    db_.exec("BEGIN");
}

Transaction::~Transaction()
{
    if (open_ && db_.handle())
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    db_.exec("COMMIT");
    open_ = false;
}

} // namespace pellmor::demo
