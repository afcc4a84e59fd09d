// The SQLite handles the demo generator uses, on the owners every SQLite
// opener shares (engines/sqlite/SqliteHandles.h): a database, a prepared
// statement and a transaction. Every engine call is checked; a
// failure throws SqliteError naming the engine's message and the statement.
#pragma once

#include "engines/sqlite/SqliteHandles.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pellmor::demo {

class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Database {
public:
    // Opens the file read/write, creating it when missing.
    explicit Database(const std::filesystem::path& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs one or more statements that return no rows.
    void exec(const std::string& sql);
    // Closes with a check, so that a failure of the last write is reported.
    void close();

    sqlite3* handle() const { return db_.get(); }

private:
    data::SqliteHandle db_;
};

class Statement {
public:
    Statement(Database& db, const std::string& sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // The text is not copied: it must stay alive until execute().
    void bindText(int index, std::string_view text);
    void bindDouble(int index, double value);
    // Runs the statement to its end and makes it ready for the next values.
    void execute();

private:
    Database& db_;
    data::SqliteStatement stmt_;
    std::string sql_;
};

// Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& db_;
    bool open_ = true;
};

} // namespace pellmor::demo
