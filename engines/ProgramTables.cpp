#include "engines/ProgramTables.h"

namespace pellmor::data {
namespace {

struct Column {
    const char* name;
    const char* sqliteType;
    const char* postgresType;
    // Added after trails were first kept: a table made earlier gets it added.
    bool addedLater = false;
};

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
};

} // namespace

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
    std::string sql = "CREATE TABLE IF NOT EXISTS " + historyTableName(engine) + " (ID "
                      + (server ? "bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY" : "INTEGER PRIMARY KEY");
    for (const Column& column : kHistoryColumns)
        sql += std::string(", ") + column.name + " " + (server ? column.postgresType : column.sqliteType);
    if (server)
        sql += ", SERVER_TIME timestamptz NOT NULL DEFAULT now(), DB_ROLE text NOT NULL DEFAULT current_user";
    return sql + ")";
}

std::vector<HistoryColumnAddition> historyColumnAdditions(EngineKind engine)
{
    const bool server = engine == EngineKind::Postgres;
    std::vector<HistoryColumnAddition> additions;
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
    for (const Column& column : kHistoryColumns)
        names.emplace_back(column.name);
    return names;
}

} // namespace pellmor::data
