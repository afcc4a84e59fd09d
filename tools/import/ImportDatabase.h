// The program's database as the import writes it: one unit of work for the
// whole import, so that an import that fails at any point, a full disk
// included, leaves the database exactly as it was (and a database the import
// created is removed again).
#pragma once

#include "tools/import/ImportSource.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

struct sqlite3;

namespace pellmor::importing {

enum class Layout {
    Plain,     // a rowid table with the index of the check and the details
    Clustered, // WITHOUT ROWID keyed by (ANLAGE, ABLBELNR), when those are unique
};

struct TableWritten {
    std::string name;
    std::int64_t rows = 0;
    bool clustered = false;
    bool indexed = false;
    std::string note; // why a clustered layout was not taken
};

// Called after every so many rows with the rows written so far.
using RowProgress = std::function<void(std::int64_t rows)>;

class ImportDatabase {
public:
    // Opens the database (creating it when missing) and begins the unit of
    // work. Throws ImportError naming the database.
    explicit ImportDatabase(const std::filesystem::path& database);
    ~ImportDatabase();
    ImportDatabase(const ImportDatabase&) = delete;
    ImportDatabase& operator=(const ImportDatabase&) = delete;

    // Replaces the table of the source's name with the source's rows. Throws
    // ImportError naming the file (sourceFile), the table and the row.
    TableWritten write(TableSource& source, const std::string& sourceFile, Layout layout,
                       const RowProgress& progress);
    // Makes the whole import permanent. Throws ImportError.
    void commit();

    const std::filesystem::path& path() const { return path_; }
    bool created() const { return created_; }

private:
    void execute(const std::string& sql, const std::string& table);
    std::string clusterOrSayWhyNot(const std::string& table, const std::vector<ImportColumn>& columns);

    std::filesystem::path path_;
    bool created_ = false;
    bool committed_ = false;
    sqlite3* db_ = nullptr;
};

// The type a column is declared with in the program's database.
std::string declaredType(const ImportColumn& column);

} // namespace pellmor::importing
