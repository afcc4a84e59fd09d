// What the import learns of an Access table before it reads a row: its name,
// its columns, the row count its definition keeps, its unique indexes, what
// is left out of it, and for a linked table where its rows are.
#pragma once

#include "tools/import/ImportSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pellmor::importing {

// A unique index (the primary key among them), by the names of its columns.
struct AccessIndex {
    std::string name;
    std::vector<std::string> columns;
    bool primaryKey = false;
};

// Where the rows of a table the import makes of an attachment, multi-value or
// version-history column come from: Access keeps such values in a hidden
// table of its own, each row pointing to the row of the column's table.
struct AccessValuesOf {
    std::string table;       // the table of the column ("Table1")
    std::string column;      // the column ("attach-data")
    std::string hiddenTable; // where Access keeps its values ("f_3B07…_attach-data")
    std::string parentLink;  // the hidden table's column that names the row ("_attach-data")
    std::vector<std::string> values; // the hidden table's columns that are imported
    // The table's primary key, which identifies the row in the new table;
    // empty when it has none: the row's number then does.
    std::vector<std::string> key;
    bool attachments = false; // FileData holds files (AccessAttachment.h)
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
    // For a table made of an attachment, multi-value or version-history column.
    std::optional<AccessValuesOf> valuesOf;
};

} // namespace pellmor::importing
