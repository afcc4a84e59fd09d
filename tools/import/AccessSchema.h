// What the import learns of an Access table before it reads a row: its name,
// its columns, the row count its definition keeps and its unique indexes.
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
    // Why the table cannot be imported (a column of a type this import does
    // not read); empty when it can.
    std::string unreadable;
};

} // namespace pellmor::importing
