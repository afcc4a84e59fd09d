// What the import learns of an Access table before it reads a row: its name,
// its columns, the row count its definition keeps, its unique indexes, what
// is left out of it, and for a linked table where its rows are.
#pragma once

#include "tools/import/ImportSource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pellmor::importing {

// A unique index (the primary key among them), by the names of its columns.
struct AccessIndex {
    std::string name;
    std::vector<std::string> columns;
    bool primaryKey = false;
};

struct AccessTableInfo {
    std::string name;
    std::vector<ImportColumn> columns;
    std::int64_t rowCount = 0;
    std::vector<AccessIndex> uniqueIndexes;
    // What the import leaves out of the table, one line each ("the column
    // UnknownVar has a type this import cannot read (Access type code 70) and
    // is left out").
    std::vector<std::string> warnings;
    // Where a linked table's rows are ("table Table1 of Z:\linkee.accdb");
    // empty for a table of the file itself.
    std::string linkedTo;
};

} // namespace pellmor::importing
