/*
 * Holds one table of the trail's columns, each with its SQLite and PostgreSQL type and flags, and
 * derives from it the trail's CREATE statement, the ALTER statements for columns added later, the
 * columns an entry fills and the hashed columns; one array order fixes both the table's column
 * order and the order of the hash's lines. The remaining functions compose the SQL of the scratch
 * tables, the chain's start and the server's settings table.
 */
#include "engines/ProgramTables.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace pellmor::data {
namespace {

struct Column {
    const char* name;
    const char* sqliteType;
    const char* postgresType;
    // Added after trails were first kept: a table made earlier gets it added.
    bool addedLater = false;
    // Filled by the chain that links each entry to the one before, not from
    // the desktop's fields: on a server its trigger writes them.
    bool chain = false;
    // Added after the chain was kept: it is hashed only when it holds a
    // value, so every entry written before keeps its hash.
    bool hashedWhenNull = true;
};

// Brace order fills name, sqliteType, postgresType, addedLater, chain, hashedWhenNull; omitted
// flags keep their defaults, so OUTCOME is addedLater only, PREV_SHA256 is addedLater and chain,
// and SCRATCH_SHA256 alone is not hashed when NULL.
constexpr Column kHistoryColumns[] = {
    {"UTC_TIME", "TEXT NOT NULL", "text NOT NULL"},
    {"LOCAL_OFFSET", "TEXT", "text"},
    {"OS_USER", "TEXT", "text"},
    {"HOST", "TEXT", "text"},
    {"ACTION", "TEXT NOT NULL", "text NOT NULL"},
    {"DATA_TABLE", "TEXT", "text"},
    {"TYPE_CODE", "TEXT", "text"},
    {"TYPE_TEXT", "TEXT", "text"},
    {"QUERY_TEXT", "TEXT", "text"},
    {"ROW_COUNT", "INTEGER", "bigint"},
    {"CUT_OFF", "INTEGER", "integer"},
    {"DURATION_MS", "INTEGER", "bigint"},
    {"SCRATCH_WRITTEN", "INTEGER", "bigint"},
    {"SCRATCH_FAILED", "INTEGER", "bigint"},
    {"RESULT_SHA256", "TEXT", "text"},
    {"FILE_PATH", "TEXT", "text"},
    {"FILE_SIZE", "INTEGER", "bigint"},
    {"FILE_SHA256", "TEXT", "text"},
    {"OUTCOME", "TEXT", "text", true},
    {"FAILURE", "TEXT", "text", true},
    {"PREV_SHA256", "TEXT", "text", true, true},
    {"ENTRY_SHA256", "TEXT", "text", true, true},
    {"SCRATCH_SHA256", "TEXT", "text", true, false, false},
};

// The server's own fields of an entry, which its trigger fills.
constexpr HashedColumn kServerColumns[] = {{"SERVER_TIME", HashedForm::Time}, {"DB_ROLE", HashedForm::Text}};

// Sorts a column by its server type: text and text NOT NULL give Text, integer and bigint give
// Number.
HashedForm formOf(const Column& column)
{
    return std::string_view(column.postgresType).starts_with("text") ? HashedForm::Text : HashedForm::Number;
}

} // namespace

bool isScratchTable(const std::string& name)
{
    for (const std::string_view scratch : kScratchTables) {
        // Only the given name is upper-cased, the scratch names being upper case already; tmp1 and
        // Tmp1 match TMP1, while TMP10 fails on its length.
        const bool same = std::equal(name.begin(), name.end(), scratch.begin(), scratch.end(), [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
        });
        if (same)
            return true;
    }
    return false;
}

std::string scratchTableWriter(const std::string& table) { return table == "TMP1" ? "check" : "cross tab"; }

std::string scratchTableColumns(const std::string& columnName)
{
    return "(" + columnName + " " + kScratchColumnType + ")";
}

std::string historyTableName(EngineKind engine)
{
    return engine == EngineKind::Postgres ? "pellmor.PELLMOR_HISTORY" : "PELLMOR_HISTORY";
}

std::string historyTableSql(EngineKind engine)
{
    const bool server = engine == EngineKind::Postgres;
    // ID comes first and is not in kHistoryColumns; as INTEGER PRIMARY KEY on SQLite it is the
    // table's rowid.
    std::string sql = "CREATE TABLE IF NOT EXISTS " + historyTableName(engine) + " (ID "
                      + (server ? "bigint PRIMARY KEY" : "INTEGER PRIMARY KEY");
    for (const Column& column : kHistoryColumns)
        sql += std::string(", ") + column.name + " " + (server ? column.postgresType : column.sqliteType);
    // The server's defaults fill these two, so the desktop never writes them.
    if (server)
        sql += ", SERVER_TIME timestamptz NOT NULL DEFAULT now(), DB_ROLE text NOT NULL DEFAULT current_user";
    return sql + ")";
}

std::vector<HistoryColumnAddition> historyColumnAdditions(EngineKind engine)
{
    const bool server = engine == EngineKind::Postgres;
    std::vector<HistoryColumnAddition> additions;
    // SQLite's statement lacks IF NOT EXISTS and fails where the column already exists; the
    // server's may run again without error.
    for (const Column& column : kHistoryColumns)
        if (column.addedLater)
            additions.push_back({column.name, "ALTER TABLE " + historyTableName(engine) + " ADD COLUMN "
                                                  + (server ? "IF NOT EXISTS " : "") + column.name + " "
                                                  + (server ? column.postgresType : column.sqliteType)});
    return additions;
}

std::vector<std::string> historyColumnNames()
{
    std::vector<std::string> names;
    // Leaves out PREV_SHA256 and ENTRY_SHA256, which the chain fills, and ID, which is not in the
    // array.
    for (const Column& column : kHistoryColumns)
        if (!column.chain)
            names.emplace_back(column.name);
    return names;
}

std::vector<HashedColumn> historyHashedColumns(EngineKind engine)
{
    // ID leads the hashed columns though it is not among those an entry fills, so an entry's hash
    // depends on its row's ID.
    std::vector<HashedColumn> hashed{{"ID", HashedForm::Number}};
    for (const Column& column : kHistoryColumns)
        if (!column.chain)
            hashed.push_back({column.name, formOf(column), column.hashedWhenNull});
    if (engine == EngineKind::Postgres)
        for (const HashedColumn& column : kServerColumns)
            hashed.push_back(column);
    return hashed;
}

std::string historyServerTimeText(const std::string& column)
{
    // Renders a timestamptz in UTC with six fractional digits and a literal T and Z, the canonical
    // form's time text.
    return "pg_catalog.to_char(" + column + " AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.US\"Z\"')";
}

std::string trailChainTableSql()
{
    return "CREATE TABLE IF NOT EXISTS " + std::string(kTrailChainTable)
           + " (ONE_ROW INTEGER PRIMARY KEY CHECK (ONE_ROW = 1), FIRST_ID INTEGER NOT NULL)";
}

std::string trailChainStartFromEntriesSql(EngineKind engine)
{
    // The smallest ID holding a hash marks where the chain began; NULL when no entry has one.
    const std::string firstChained =
        "(SELECT min(ID) FROM " + historyTableName(engine) + " WHERE ENTRY_SHA256 IS NOT NULL)";
    if (engine == EngineKind::Postgres)
        return "UPDATE " + std::string(kTrailSettingsTable) + " SET CHAIN_START = " + firstChained
               + " WHERE CHAIN_START IS NULL";
    // Writes the one row only when an entry with a hash exists and no row is there yet, so running
    // it again changes nothing.
    return "INSERT INTO " + std::string(kTrailChainTable) + " (ONE_ROW, FIRST_ID) SELECT 1, FIRST_ID FROM (SELECT "
           + firstChained + " AS FIRST_ID) WHERE FIRST_ID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
           + kTrailChainTable + ")";
}

std::string trailChainStartQuery(EngineKind engine)
{
    // On a server the start lives in the settings row; in a database file it lives in the chain
    // table.
    return engine == EngineKind::Postgres ? "SELECT CHAIN_START FROM " + std::string(kTrailSettingsTable)
                                          : "SELECT FIRST_ID FROM " + std::string(kTrailChainTable);
}

std::string trailSettingsTableSql()
{
    // One row, which the administrator changes; every role may read it.
    return "CREATE TABLE IF NOT EXISTS " + std::string(kTrailSettingsTable)
           + " (ONE_ROW boolean PRIMARY KEY DEFAULT true CHECK (ONE_ROW), "
             "TRAIL_REQUIRED boolean NOT NULL DEFAULT false)";
}

} // namespace pellmor::data
