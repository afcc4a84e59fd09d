// The tables the program makes itself, the same on every engine, each in the
// engine's own types:
//   the scratch tables TMP1 and TMP2, one column ANLAGE varchar(20), which
//   the check and the cross tab rewrite; and
//   the audit trail PELLMOR_HISTORY, one row a step, which on a server lives
//   in the schema pellmor that every auditor shares (pellmor.PELLMOR_HISTORY)
//   and gets the server's own time and role besides the desktop's fields.
#pragma once

#include "engines/Engine.h"

#include <string>
#include <vector>

namespace pellmor::data {

// The one column of a scratch table.
inline constexpr const char* kScratchColumn = "ANLAGE";
inline constexpr const char* kScratchColumnType = "varchar(20)";

// The column list of a scratch table, "(ANLAGE varchar(20))", with the
// column's name as the engine is to read it (quoted, folded).
std::string scratchTableColumns(const std::string& columnName);

// Where the engine keeps the trail.
std::string historyTableName(EngineKind engine);
// The trail's table with its columns in order, if it does not exist yet.
std::string historyTableSql(EngineKind engine);
// The columns added to the trail after its first version, each with the
// statement that adds it to a table made earlier (on the server: only where
// it is missing; on SQLite the caller asks the table first).
struct HistoryColumnAddition {
    std::string column;
    std::string statement;
};
std::vector<HistoryColumnAddition> historyColumnAdditions(EngineKind engine);
// The columns an entry fills, in order (the server fills its own time and role).
std::vector<std::string> historyColumnNames();

} // namespace pellmor::data
