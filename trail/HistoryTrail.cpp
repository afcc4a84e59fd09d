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
#include "trail/DesktopIdentity.h"
#include "trail/TrailGap.h"
#include "trail/TrailNewest.h"

#include <QDateTime>

#include <memory>
#include <optional>
#include <stdexcept>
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

// "a\0b" becomes "a\uFFFDb" (U+FFFD, the replacement character).
std::string withoutNulBytes(std::string value)
{
    for (std::size_t at = value.find('\0'); at != std::string::npos; at = value.find('\0', at + 3))
        value.replace(at, 1, "\xEF\xBF\xBD");
    return value;
}

// The desktop's fields of the entry, in the order of historyColumnNames().
std::vector<HashedField> desktopFields(const HistoryEntry& entry, EngineKind kind)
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
        text(entry.scratchDigest),
    };
    const std::vector<std::string> names = historyColumnNames();
    const std::vector<HashedColumn> hashed = historyHashedColumns(kind);
    std::vector<HashedField> fields;
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
        HashedField& field = fields.emplace_back(HashedField{names[i], values[i]});
        for (const HashedColumn& column : hashed)
            if (field.name == column.name)
                field.hashedWhenNull = column.hashedWhenNull;
        // The server's text holds no NUL byte; it gets the character that
        // stands for one it cannot show, and hashes what it holds.
        if (kind == EngineKind::Postgres && field.value)
            *field.value = withoutNulBytes(*field.value);
    }
    return fields;
}

struct Written {
    long long id = 0;
    std::string hash;
    // What became of the newest entry this desktop wrote before, when it is
    // no longer there as written (TrailNewest.h).
    std::optional<std::string> newestLost;
};

// Runs the INSERT of the given fields, each value bound, never written into
// the statement's text: a value may hold any byte. A column hashed only when
// set is left out when NULL, so a trail made before it still takes the entry.
std::unique_ptr<Snapshot> insertEntry(Engine& engine, const std::vector<HashedField>& fields,
                                      const std::string& returning = {})
{
    std::string columns;
    std::string places;
    std::vector<std::optional<std::string>> values;
    for (const HashedField& field : fields) {
        if (!field.value && !field.hashedWhenNull)
            continue;
        values.push_back(field.value);
        columns += (columns.empty() ? "" : ", ") + field.name;
        places += (places.empty() ? "$" : ", $") + std::to_string(values.size());
    }
    return engine.runWithValues(
        "INSERT INTO " + historyTableName(engine.kind()) + " (" + columns + ") VALUES (" + places + ")" + returning,
        values);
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
    insertEntry(engine, fields);
    // The first entry with a hash records where the chain starts, in the
    // unit that writes it.
    engine.run(trailChainTableSql());
    engine.run(trailChainStartFromEntriesSql(engine.kind()));
    return written;
}

// On a server the trigger numbers and links the entry; it says what it wrote.
Written appendToServer(Engine& engine, const std::vector<HashedField>& desktop)
{
    const std::unique_ptr<Snapshot> row = insertEntry(engine, desktop, " RETURNING ID, ENTRY_SHA256");
    const std::string id = firstRowText(row.get(), 0);
    if (id.empty())
        throw DbError(ErrorKind::Other, 0, "the server did not say which entry it wrote");
    return {std::stoll(id), firstRowText(row.get(), 1), std::nullopt};
}

// The unit an entry is written in. READ WRITE whatever the session's
// default: a session set to read only must not keep a step out of the trail.
void openEntryUnit(Engine& engine)
{
    if (engine.inBatch())
        throw DbError(ErrorKind::Other, 0, "another unit of writes was still open");
    const bool server = engine.kind() == EngineKind::Postgres;
    engine.run(server ? "BEGIN READ WRITE ISOLATION LEVEL READ COMMITTED" : "BEGIN IMMEDIATE");
    try {
        if (server) {
            // Any role may take the trail's lock and keep it: the entry waits
            // a bounded time and then fails as any entry that cannot be written.
            engine.run("SET LOCAL lock_timeout = '" + std::to_string(kTrailLockWaitSeconds) + "s'");
        } else {
            engine.run(historyTableSql(engine.kind()));
            addMissingColumns(engine);
        }
    } catch (...) {
        ignoringErrors("undo the unit of the trail's entry", [&] { engine.rollbackBatch(); });
        throw;
    }
}

// The entry, in the open unit.
Written appendEntry(Engine& engine, const HistoryEntry& entry, const std::string& databaseKey)
{
    // Checked before each entry, not only at start: an edit made while
    // the program is open would otherwise be taken into the chain.
    std::optional<std::string> newestLost;
    if (!databaseKey.empty())
        newestLost = newestEntryLost(engine, databaseKey);
    const std::vector<HashedField> desktop = desktopFields(entry, engine.kind());
    Written written = engine.kind() == EngineKind::Postgres ? appendToServer(engine, desktop)
                                                            : appendToFile(engine, desktop);
    written.newestLost = std::move(newestLost);
    return written;
}

Written writeEntry(Engine& engine, const HistoryEntry& entry, const std::string& databaseKey)
{
    openEntryUnit(engine);
    try {
        Written written = appendEntry(engine, entry, databaseKey);
        engine.commitBatch();
        return written;
    } catch (...) {
        ignoringErrors("undo the unit of the trail's entry", [&] { engine.rollbackBatch(); });
        throw;
    }
}

std::string databaseKeyOf(Engine& engine)
{
    std::string databaseKey;
    ignoringErrors("name the database of the audit trail", [&] { databaseKey = trailDatabaseKey(engine); });
    return databaseKey;
}

// What the desktop keeps of an entry it wrote: the newest, unless the one
// before it was lost, which the next start is to tell.
void keepNewest(const Written& written, const std::string& databaseKey)
{
    if (written.newestLost) {
        // Left as remembered, so that the next start tells the auditor.
        logIgnoredError("write the entry after the newest this desktop wrote", std::runtime_error(*written.newestLost));
    } else if (!databaseKey.empty()) {
        rememberNewestEntry(databaseKey, written.id, written.hash);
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
    // A server whose trail was never installed whole has no settings, and
    // requires nothing; any other failure to read them is the caller's.
    if (firstValue(engine, "SELECT pg_catalog.to_regclass('" + std::string(kTrailSettingsTable) + "') IS NULL") != "0")
        return false;
    const std::unique_ptr<Snapshot> rows =
        engine.run("SELECT CASE WHEN TRAIL_REQUIRED THEN 'yes' ELSE 'no' END FROM " + std::string(kTrailSettingsTable));
    return firstRowText(rows.get(), 0) == "yes";
}

TrailRecord recordHistory(Connection& connection, const HistoryEntry& entry)
{
    if (!trailKept())
        return {};
    Engine& engine = connection.engine();
    try {
        const std::string databaseKey = databaseKeyOf(engine);
        keepNewest(writeEntry(engine, entry, databaseKey), databaseKey);
        return {};
    } catch (const std::exception& error) {
        entryNotWritten(error);
        TrailRecord record{error.what(), false};
        try {
            record.required = trailRequired(engine);
        } catch (const std::exception& unread) {
            logIgnoredError("read whether the audit trail is required", unread);
            // The session that could not take the entry often cannot read the
            // setting either (the server is gone): a requirement unknown is
            // taken as given, so that no result goes out without its entry.
            record.required = engine.kind() == EngineKind::Postgres;
            record.failure += "\nWhether the administrator requires the trail could not be read either, so it is "
                              "taken as required: " + std::string(unread.what());
        }
        return record;
    }
}

void beginUnitForEntry(Engine& engine) { openEntryUnit(engine); }

EntryInUnit appendEntryInUnit(Engine& engine, const HistoryEntry& entry)
{
    EntryInUnit pending;
    pending.databaseKey = databaseKeyOf(engine);
    const Written written = appendEntry(engine, entry, pending.databaseKey);
    pending.id = written.id;
    pending.hash = written.hash;
    pending.newestLost = written.newestLost;
    return pending;
}

void entryCommitted(const EntryInUnit& entry)
{
    keepNewest({entry.id, entry.hash, entry.newestLost}, entry.databaseKey);
}

void entryNotWritten(const std::exception& why)
{
    logIgnoredError("record the step in the audit trail", why);
    rememberTrailGap(why.what());
}

} // namespace pellmor::data
