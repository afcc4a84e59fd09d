#include "trail/HistoryTrail.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "digest/TrailSwitch.h"
#include "engines/DbError.h"
#include "engines/Engine.h"
#include "engines/HistoryChain.h"
#include "engines/IgnoredErrors.h"
#include "engines/ProgramTables.h"
#include "engines/Snapshot.h"
#include "jetsql/SqlText.h"
#include "trail/DesktopIdentity.h"
#include "trail/TrailGap.h"
#include "trail/TrailNewest.h"

#include <QDateTime>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace pellmor::data {
namespace {

std::optional<std::string> text(const std::string& value)
{
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

std::optional<std::string> number(long long value) { return std::to_string(value); }

// A table made before the outcome and the chain were kept gets their columns added.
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

// The desktop's fields of the entry, in the order of historyColumnNames().
std::vector<HashedField> desktopFields(const HistoryEntry& entry)
{
    const QDateTime now = QDateTime::currentDateTime();
    const std::vector<std::optional<std::string>> values = {
        now.toUTC().toString(Qt::ISODateWithMs).toStdString(),
        utcOffsetText(now.offsetFromUtc()),
        text(operatingSystemUser()),
        text(hostName()),
        text(entry.action),
        text(entry.dataTable),
        text(entry.typeCode),
        text(entry.typeText),
        text(entry.query),
        number(entry.rows),
        number(entry.cutOff ? 1 : 0),
        number(entry.duration.count()),
        number(entry.scratchWritten),
        number(entry.scratchFailed),
        text(entry.failed() ? std::string() : entry.resultDigest),
        text(entry.filePath),
        entry.fileSize < 0 ? std::nullopt : number(entry.fileSize),
        text(entry.fileDigest),
        std::string(entry.failed() ? kOutcomeFailed : kOutcomeSucceeded),
        text(entry.failure),
    };
    const std::vector<std::string> names = historyColumnNames();
    std::vector<HashedField> fields;
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
        fields.push_back({names[i], values[i]});
    return fields;
}

std::string sqlValue(const HashedField& field, HashedForm form)
{
    if (!field.value)
        return "NULL";
    return form == HashedForm::Number ? *field.value : jetsql::sqlQuoted(*field.value);
}

struct Written {
    long long id = 0;
    std::string hash;
};

// The INSERT of the given fields, with the SQL form of each column's values.
std::string insertStatement(EngineKind kind, const std::vector<HashedField>& fields)
{
    std::string columns;
    std::string values;
    const std::vector<HashedColumn> hashed = historyHashedColumns(kind);
    for (const HashedField& field : fields) {
        HashedForm form = HashedForm::Text;
        for (const HashedColumn& column : hashed)
            if (field.name == column.name)
                form = column.form;
        columns += (columns.empty() ? "" : ", ") + field.name;
        values += (values.empty() ? "" : ", ") + sqlValue(field, form);
    }
    return "INSERT INTO " + historyTableName(kind) + " (" + columns + ") VALUES (" + values + ")";
}

// In a database file the program links the entry to the newest one itself,
// the file locked for writing from the first read on.
Written appendToFile(Engine& engine, const std::vector<HashedField>& desktop)
{
    const std::unique_ptr<Snapshot> last =
        engine.run("SELECT ID, ENTRY_SHA256 FROM " + historyTableName(engine.kind()) + " ORDER BY ID DESC LIMIT 1");
    const std::string lastId = firstRowText(last.get(), 0);
    const std::string lastHash = firstRowText(last.get(), 1);
    Written written;
    written.id = lastId.empty() ? 1 : std::stoll(lastId) + 1;
    std::vector<HashedField> fields{{"ID", std::to_string(written.id)}};
    fields.insert(fields.end(), desktop.begin(), desktop.end());
    const std::string previous = lastHash.empty() ? std::string(kHistoryChainStart) : lastHash;
    written.hash = historyEntryHash(previous, fields);
    fields.push_back({"PREV_SHA256", previous});
    fields.push_back({"ENTRY_SHA256", written.hash});
    engine.run(insertStatement(engine.kind(), fields));
    return written;
}

// On a server the trigger numbers and links the entry; it says what it wrote.
Written appendToServer(Engine& engine, const std::vector<HashedField>& desktop)
{
    const std::unique_ptr<Snapshot> row = engine.run(insertStatement(engine.kind(), desktop) + " RETURNING ID, ENTRY_SHA256");
    const std::string id = firstRowText(row.get(), 0);
    if (id.empty())
        throw DbError(ErrorKind::Other, 0, "the server did not say which entry it wrote");
    return {std::stoll(id), firstRowText(row.get(), 1)};
}

Written writeEntry(Engine& engine, const HistoryEntry& entry)
{
    if (engine.inBatch())
        throw DbError(ErrorKind::Other, 0, "another unit of writes was still open");
    const bool server = engine.kind() == EngineKind::Postgres;
    // READ WRITE whatever the session's default: a session set to read only
    // must not keep a step out of the trail.
    engine.run(server ? "BEGIN READ WRITE ISOLATION LEVEL READ COMMITTED" : "BEGIN IMMEDIATE");
    try {
        if (!server) {
            engine.run(historyTableSql(engine.kind()));
            addMissingColumns(engine);
        }
        const std::vector<HashedField> desktop = desktopFields(entry);
        const Written written = server ? appendToServer(engine, desktop) : appendToFile(engine, desktop);
        engine.commitBatch();
        return written;
    } catch (...) {
        ignoringErrors("undo the unit of the trail's entry", [&] { engine.rollbackBatch(); });
        throw;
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

bool trailRequired(Engine& engine)
{
    if (engine.kind() != EngineKind::Postgres)
        return false;
    // No auditor can make the setting unreadable (its table is the
    // administrator's); one that cannot be read is that of a server whose
    // trail was never installed whole, and requires nothing.
    bool required = false;
    ignoringErrors("read whether the audit trail is required", [&] {
        const std::unique_ptr<Snapshot> rows =
            engine.run("SELECT CASE WHEN TRAIL_REQUIRED THEN 'yes' ELSE 'no' END FROM " + std::string(kTrailSettingsTable));
        required = firstRowText(rows.get(), 0) == "yes";
    });
    return required;
}

TrailRecord recordHistory(Connection& connection, const HistoryEntry& entry)
{
    if (!trailKept())
        return {};
    try {
        Engine& engine = connection.engine();
        const Written written = writeEntry(engine, entry);
        rememberNewestEntry(trailDatabaseKey(engine), written.id, written.hash);
        return {};
    } catch (const std::exception& error) {
        logIgnoredError("record the step in the audit trail", error);
        rememberTrailGap(error.what());
        TrailRecord record{error.what(), false};
        ignoringErrors("ask whether the audit trail is required",
                       [&] { record.required = trailRequired(connection.engine()); });
        return record;
    }
}

} // namespace pellmor::data
