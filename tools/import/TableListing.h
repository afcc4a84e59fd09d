// What --dry-run shows: the tables an import would create, each with its
// columns and their types and what the reader has to say about them, e.g.
//   table eabl, 3 rows:
//     ANLAGE     text(10)
//     V_ZWSTAND  decimal(8,3)
//     ADAT       date
//     note: column ZAEHLER stays text: 1 of 3 values is not numbers: row 2 "n/a"
#pragma once

#include "tools/import/ImportSource.h"

#include <string>

namespace pellmor::importing {

// "text(12)", "text" (no length), "integer", "real", "decimal(8,3)", "date",
// "datetime", "boolean", "binary".
std::string columnTypeText(const ImportColumn& column);

std::string tableListing(const TableSource& source);

} // namespace pellmor::importing
