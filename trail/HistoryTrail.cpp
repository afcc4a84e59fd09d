#include "trail/HistoryTrail.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "digest/TrailSwitch.h"
#include "engines/Engine.h"
#include "engines/IgnoredErrors.h"
#include "engines/ProgramTables.h"
#include "engines/Snapshot.h"
#include "jetsql/SqlText.h"
#include "trail/DesktopIdentity.h"
#include "trail/TrailGap.h"

#include <QDateTime>

#include <memory>
#include <string_view>
#include <vector>

namespace pellmor::data {
namespace {

std::string text(const std::string& value) { return value.empty() ? "NULL" : jetsql::sqlQuoted(value); }

// A table made before the outcome was kept gets its columns added.
void addMissingColumns(Engine& engine)
{
    const std::unique_ptr<Snapshot> present = engine.run("PRAGMA table_info(" + historyTableName(engine.kind()) + ")");
    const int name = present ? present->columnIndex("name") : -1;
    for (const HistoryColumnAddition& addition : historyColumnAdditions(engine.kind())) {
        bool found = false;
        for (int row = 0; name >= 0 && row < present->rowCount() && !found; ++row)
            found = present->raw(row, name) == addition.column;
        if (!found)
            engine.run(addition.statement);
    }
}

} // namespace

HistoryEntry historyEntryFor(std::string action, const Dataset& result, std::chrono::steady_clock::time_point started)
{
    HistoryEntry entry;
    entry.action = std::move(action);
    if (const Snapshot* rows = result.snapshot())
        entry.resultDigest = rows->digest();
    entry.duration =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    return entry;
}

void recordHistory(Connection& connection, const HistoryEntry& entry)
{
    if (!trailKept())
        return;
    try {
        Engine& engine = connection.engine();
        const QDateTime now = QDateTime::currentDateTime();
        const std::string utc = now.toUTC().toString(Qt::ISODateWithMs).toStdString();
        const std::string offset = utcOffsetText(now.offsetFromUtc());
        // On the server the administrator's first connect made the table.
        if (engine.kind() == EngineKind::Sqlite) {
            engine.run(historyTableSql(engine.kind()));
            addMissingColumns(engine);
        }
        std::string columns;
        for (const std::string& column : historyColumnNames())
            columns += (columns.empty() ? "" : ", ") + column;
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
            text(entry.failed() ? std::string() : entry.resultDigest),
            text(entry.filePath),
            entry.fileSize < 0 ? "NULL" : std::to_string(entry.fileSize),
            text(entry.fileDigest),
            text(entry.failed() ? kOutcomeFailed : kOutcomeSucceeded),
            text(entry.failure),
        };
        std::string list;
        for (const std::string& value : values)
            list += (list.empty() ? "" : ", ") + value;
        engine.run("INSERT INTO " + historyTableName(engine.kind()) + " (" + columns + ") VALUES (" + list + ")");
    } catch (const std::exception& error) {
        // The auditor's step has been done; only its entry is missing.
        logIgnoredError("record the step in the audit trail", error);
        rememberTrailGap(error.what());
    }
}

} // namespace pellmor::data
