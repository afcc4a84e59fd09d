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

// The scratch tables; on a server each role has its own, in the schema
// named after it.
inline constexpr const char* kScratchTables[] = {"TMP1", "TMP2"};
// Whether a name is one of them, in any case.
bool isScratchTable(const std::string& name);
// The step that rewrites a scratch table, as the trail names it: the check
// TMP1, the cross tab TMP2.
std::string scratchTableWriter(const std::string& table);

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
// The columns an entry fills from the desktop, in order (the server fills
// its own time and role, and the chain its two hashes).
std::vector<std::string> historyColumnNames();

// The chain: each entry holds the SHA-256 of its hashed columns and of the
// entry before it (PREV_SHA256, ENTRY_SHA256). These are the hashed columns
// in the order of the canonical form (engines/HistoryChain.h): ID, the
// desktop's columns, and on a server its time and role.
enum class HashedForm { Text, Number, Time };
struct HashedColumn {
    const char* name;
    HashedForm form;
    // A column added after the chain was kept is hashed only when it holds
    // a value (SCRATCH_SHA256): the entries written before keep their hash.
    bool hashedWhenNull = true;
};
std::vector<HashedColumn> historyHashedColumns(EngineKind engine);
// The server's expression for a time column's canonical text, UTC with
// microseconds: 2024-03-15T14:05:09.123456Z.
std::string historyServerTimeText(const std::string& column);

// The administrator's settings of the trail on a server, one row:
// TRAIL_REQUIRED says whether a step whose entry cannot be written may show
// its result; CHAIN_START the ID of the chain's first entry, which the
// trail's trigger sets as it writes that entry and nobody else may change.
inline constexpr const char* kTrailSettingsTable = "pellmor.PELLMOR_SETTINGS";
std::string trailSettingsTableSql();

// Where the chain starts in a database file: one row, the ID of the first
// entry with a hash, written in the unit of that entry. From that entry on,
// an entry without a hash is one whose hash was removed, not one written
// before the chain was kept.
inline constexpr const char* kTrailChainTable = "PELLMOR_TRAIL_CHAIN";
std::string trailChainTableSql();
// Records the first entry with a hash as the chain's start where none is
// recorded yet (a trail made before the start was kept).
std::string trailChainStartFromEntriesSql(EngineKind engine);
// The recorded start: one row, one value (none or NULL when there is none).
std::string trailChainStartQuery(EngineKind engine);

} // namespace pellmor::data
