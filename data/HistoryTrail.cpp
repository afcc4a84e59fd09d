/*
 * Appends one row per recorded step to a history table: on PostgreSQL the table is in the pellmor
 * schema, and any other engine gets the column types named for SQLite. The kColumns list is walked
 * by the CREATE TABLE text, by historyColumnNames and by the INSERT, which keeps their column
 * order the same. historyEntryFor fills an entry's action, result digest and elapsed time.
 * recordHistory adds the clock, offset, user and host and writes the row; a failure is logged and
 * remembered as a gap instead of being thrown.
 */
#include "data/HistoryTrail.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/DesktopIdentity.h"
#include "data/Engine.h"
#include "data/IgnoredErrors.h"
#include "data/SqlText.h"
#include "data/TrailGap.h"
#include "data/TrailSwitch.h"

#include <QDateTime>

#include <string_view>
#include <vector>

namespace pellmor::data {
namespace {

struct Column {
    const char* name;
    const char* sqliteType;
    const char* postgresType;
};

// The values built in recordHistory follow this order one for one, so a column added here needs
// its value at the same place there.
constexpr Column kColumns[] = {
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
};

// An empty field is stored as NULL, so an empty value and an absent one read the same in the
// trail.
std::string text(const std::string& value) { return value.empty() ? "NULL" : sqlQuoted(value); }

} // namespace

std::string historyTableSql(const std::string& engineName)
{
    const bool server = engineName == "PostgreSQL";
    // On PostgreSQL the ID is an identity that the desktop cannot write, and the table sits in the
    // pellmor schema.
    std::string sql = "CREATE TABLE IF NOT EXISTS " + historyTableName(engineName) + " (ID "
                      + (server ? "bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY" : "INTEGER PRIMARY KEY");
    for (const Column& column : kColumns)
        sql += std::string(", ") + column.name + " " + (server ? column.postgresType : column.sqliteType);
    if (server)
        sql += ", SERVER_TIME timestamptz NOT NULL DEFAULT now(), DB_ROLE text NOT NULL DEFAULT current_user";
    return sql + ")";
}

HistoryEntry historyEntryFor(std::string action, const Dataset& result, std::chrono::steady_clock::time_point started)
{
    HistoryEntry entry;
    entry.action = std::move(action);
    // A result without a snapshot leaves resultDigest empty, and it is stored as NULL.
    if (const Snapshot* rows = result.snapshot())
        entry.resultDigest = rows->digest();
    entry.duration =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    return entry;
}

std::string historyTableName(const std::string& engineName)
{
    return engineName == "PostgreSQL" ? "pellmor.PELLMOR_HISTORY" : "PELLMOR_HISTORY";
}

std::vector<std::string> historyColumnNames()
{
    std::vector<std::string> names;
    for (const Column& column : kColumns)
        names.emplace_back(column.name);
    return names;
}

void recordHistory(Connection& connection, const HistoryEntry& entry)
{
    // With the trail switched off, nothing is written and no gap is remembered.
    if (!trailKept())
        return;
    try {
        Engine& engine = connection.engine();
        const QDateTime now = QDateTime::currentDateTime();
        const std::string utc = now.toUTC().toString(Qt::ISODateWithMs).toStdString();
        const std::string offset = utcOffsetText(now.offsetFromUtc());
        const std::string name = engine.name();
        // On PostgreSQL the table is made at install time. Other engines create it here before
        // every insert, and IF NOT EXISTS makes the statement do nothing once the table exists.
        if (name != "PostgreSQL")
            engine.run(historyTableSql(name));
        std::string columns;
        for (const Column& column : kColumns)
            columns += std::string(columns.empty() ? "" : ", ") + column.name;
        // A negative fileSize means there is no file and becomes NULL; cutOff is written as 1 or
        // 0.
        const std::vector<std::string> values = {
            text(utc),
            text(offset),
            text(operatingSystemUser()),
            text(hostName()),
            text(entry.action),
            text(entry.dataTable),
            text(entry.typeCode),
            text(entry.typeText),
            text(entry.query),
            std::to_string(entry.rows),
            entry.cutOff ? "1" : "0",
            std::to_string(entry.duration.count()),
            std::to_string(entry.scratchWritten),
            std::to_string(entry.scratchFailed),
            text(entry.resultDigest),
            text(entry.filePath),
            entry.fileSize < 0 ? "NULL" : std::to_string(entry.fileSize),
            text(entry.fileDigest),
        };
        std::string list;
        for (const std::string& value : values)
            list += (list.empty() ? "" : ", ") + value;
        engine.run("INSERT INTO " + historyTableName(name) + " (" + columns + ") VALUES (" + list + ")");
    } catch (const std::exception& error) {
        // The auditor's step has been done; only its entry is missing.
        logIgnoredError("record the step in the audit trail", error);
        rememberTrailGap(error.what());
    }
}

} // namespace pellmor::data
