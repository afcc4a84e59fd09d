// The program's database as the import writes it: one unit of work for the
// whole import, so that an import that fails at any point, a full disk
// included, leaves the database exactly as it was (and a database the import
// created is removed again).
#pragma once

#include "engines/sqlite/SqliteHandles.h"
#include "tools/import/TargetDatabase.h"

#include <filesystem>
#include <string>

namespace pellmor::importing {

class ImportDatabase final : public TargetDatabase {
public:
    // Opens the database (creating it when missing) and begins the unit of
    // work. Throws ImportError naming the database.
    explicit ImportDatabase(const std::filesystem::path& database);
    ~ImportDatabase() override;
    ImportDatabase(const ImportDatabase&) = delete;
    ImportDatabase& operator=(const ImportDatabase&) = delete;

    TableWritten write(TableSource& source, const std::string& sourceFile, Layout layout,
                       const RowProgress& progress) override;
    // Makes the whole import permanent. Throws ImportError.
    void commit() override;
    std::string displayName() const override { return path_.string(); }

    const std::filesystem::path& path() const { return path_; }
    bool created() const { return created_; }

private:
    void execute(const std::string& sql, const std::string& table);
    std::string clusterOrSayWhyNot(const std::string& table, const std::vector<ImportColumn>& columns,
                                   const std::vector<std::string>& exactColumns);
    // Adds the column of exact digits beside a decimal column the first time
    // a value needs it, and writes the digits of the row just inserted.
    void keepExactDigits(TableWritten& written, const std::string& table, const std::string& column,
                         const std::string& digits, std::int64_t row);

    std::filesystem::path path_;
    bool created_ = false;
    bool committed_ = false;
    data::SqliteHandle db_;
};

// The type a column is declared with in the program's database.
std::string declaredType(const ImportColumn& column);

} // namespace pellmor::importing
