// The embedded engine: one SQLite database file opened read/write.
#pragma once

#include "data/DbError.h"
#include "data/Engine.h"

#include <filesystem>
#include <memory>

struct sqlite3;

namespace pellmor::data {

class SqliteEngine final : public Engine {
public:
    // Opens an existing file; never creates one. Throws DbError: a missing or
    // unreadable file is an input/output failure, a file that is not a
    // database a database failure.
    explicit SqliteEngine(const std::filesystem::path& file);
    ~SqliteEngine() override;

    std::unique_ptr<Snapshot> run(const std::string& sql, int rowLimit = -1) override;
    std::vector<std::string> tableNames() override;
    std::unique_ptr<RowInserter> prepareInsert(const std::string& table,
                                               const std::vector<std::string>& columns) override;
    void beginBatch() override;
    void commitBatch() override;
    void rollbackBatch() override;

private:
    void execute(const char* sql);
    sqlite3* db_ = nullptr;
};

// The kind of failure an SQLite result code stands for.
ErrorKind kindOfSqliteCode(int code);

} // namespace pellmor::data
