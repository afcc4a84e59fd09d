// The database an import writes into, whichever engine holds it: the
// program's SQLite file (ImportDatabase) or a PostgreSQL server
// (ImportPostgres). The command line fills one of them table by table.
#pragma once

#include "tools/import/ImportSource.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pellmor::importing {

enum class Layout {
    Plain,     // a table with the index of the check and the details
    Clustered, // stored in the order of (ANLAGE, ABLBELNR), keyed by them, when those are unique
};

struct TableWritten {
    std::string name;
    std::int64_t rows = 0;
    bool clustered = false;
    bool indexed = false;
    std::string note; // why a clustered layout was not taken
    // Decimal columns with values more exact than a double: the column beside
    // each that keeps their digits ("BETRAG (exact)").
    std::vector<std::string> exactColumns;
};

// Called after every so many rows with the rows written so far.
using RowProgress = std::function<void(std::int64_t rows)>;

// Refuses a row (number counts from 1) that has not one value per column.
inline void requireOneValuePerColumn(const Row& row, const std::vector<ImportColumn>& columns,
                                     const std::string& sourceFile, const std::string& table, std::int64_t number)
{
    if (row.size() != columns.size())
        throw ImportError(sourceFile, table, number,
                          "the row has " + std::to_string(row.size()) + " values for " + std::to_string(columns.size())
                              + " columns");
}

class TargetDatabase {
public:
    virtual ~TargetDatabase() = default;

    // Replaces the table of the source's name with the source's rows. Throws
    // ImportError naming the file (sourceFile), the table and the row.
    virtual TableWritten write(TableSource& source, const std::string& sourceFile, Layout layout,
                               const RowProgress& progress) = 0;
    // Makes what was written permanent. Throws ImportError. A target whose
    // tables are each a unit of their own has kept every table already.
    virtual void commit() = 0;
    // How the summary and the error lines name the database (never a password).
    virtual std::string displayName() const = 0;
};

} // namespace pellmor::importing
