// The embedded engine: one SQLite database file opened read/write.
#pragma once

#include "engines/DbError.h"
#include "engines/Engine.h"
#include "engines/sqlite/SqliteHandles.h"
#include "jetsql/SqlTarget.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>


namespace pellmor::data {

class SqliteEngine final : public Engine {
public:
    // Opens an existing file read/write; never creates one. Throws DbError: a
    // missing, unreadable or unwritable file is an input/output failure; a file
    // that is not a database (an empty one, :memory:, a URI) a database failure.
    explicit SqliteEngine(const std::filesystem::path& file);
    ~SqliteEngine() override;

    std::unique_ptr<Snapshot> run(const std::string& sql, int rowLimit = -1) override;
    std::unique_ptr<Snapshot> runWithValues(const std::string& sql,
                                            const std::vector<std::optional<std::string>>& values) override;
    std::vector<std::string> tableNames() override;
    std::unique_ptr<RowInserter> prepareInsert(const std::string& table,
                                               const std::vector<std::string>& columns) override;
    void beginBatch() override;
    void commitBatch() override;
    void rollbackBatch() override;
    bool inBatch() const override;
    EngineKind kind() const override { return EngineKind::Sqlite; }
    const jetsql::SqlDialect& dialect() const override;
    // The file is the user's own: the scratch tables need no place made.
    void prepareScratchTable(const std::string&) override {}
    // A statement per row costs more than the rows; longer ones gain nothing.
    int rowsPerBulkWrite() const override { return 100; }
    bool declaresDate(const std::string& table, const std::string& column) override;
    void limitStatementTime(int seconds) override;

    // How long a statement waits for another connection's lock.
    static constexpr int kLockWaitMs = 5000;

private:
    jetsql::ValueKind declaredKind(const std::string& table, const std::string& column) const;
    void execute(const char* sql);
    static void refuseWhatIsNoDatabaseFile(const std::filesystem::path& file);
    // Why the file cannot be written (engine code, reason), or nothing.
    std::optional<std::pair<int, std::string>> writeRefusal();
    [[noreturn]] void failOpen(const std::filesystem::path& file, int code, const std::string& reason);

    // run and runWithValues, within the statement time limit.
    std::unique_ptr<Snapshot> runWithinLimit(const std::string& sql, int rowLimit,
                                             const std::vector<std::optional<std::string>>* values);
    // values: bound to $1, $2, … when given.
    std::unique_ptr<Snapshot> runStatement(const std::string& sql, int rowLimit,
                                           const std::vector<std::optional<std::string>>* values = nullptr);

    SqliteHandle db_;
    // Asks db_ how its tables declare their columns.
    std::unique_ptr<jetsql::SqlDialect> dialect_;
    int statementSeconds_ = 0;
    std::chrono::steady_clock::time_point deadline_;
};

// The kind of failure an SQLite result code stands for.
ErrorKind kindOfSqliteCode(int code);

} // namespace pellmor::data
