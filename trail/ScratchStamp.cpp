/*
 * Keeps one note per scratch table in PELLMOR_SCRATCH and compares it with the note this copy
 * wrote last. stampingFor gives the rewrite of a table two callbacks: the first creates the note
 * table if needed and deletes the table's row, the second upserts a fresh row with writer, UTC
 * time, digest and a random run id and stores it in the caller's optional. readingOfScratchTable
 * reads the row back through readScratchStamp and refuses the table when its run id is not the
 * caller's own. The engine and the caller's optional must outlive the callbacks, which hold
 * references to both.
 */
#include "trail/ScratchStamp.h"

#include "engines/DbError.h"
#include "engines/Engine.h"
#include "engines/IgnoredErrors.h"
#include "engines/ProgramTables.h"
#include "jetsql/SqlText.h"
#include "trail/DesktopIdentity.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <memory>

namespace pellmor::data {
namespace {

// NAME is the primary key, so a table has at most one note, and the ON CONFLICT upsert in stamp
// depends on that key; IF NOT EXISTS lets withdraw run this before every delete.
constexpr const char* kStampTableSql = "CREATE TABLE IF NOT EXISTS PELLMOR_SCRATCH (NAME varchar(10) PRIMARY KEY, "
                                       "WRITER text, WRITTEN_AT text, ROWS_SHA256 text, RUN text)";

// The table name goes into the SQL text quoted by sqlQuoted; the delete in withdraw and the select
// in readScratchStamp both use it.
std::string whereName(const std::string& table) { return " WHERE NAME = " + jetsql::sqlQuoted(table); }

// Two 64-bit draws from the system generator, each written as hex and left-padded with zeros to 16
// digits, give a 32-character id of fixed length; a draw of 0xabc becomes 0000000000000abc.
std::string newRun()
{
    QRandomGenerator* random = QRandomGenerator::system();
    return QString::number(random->generate64(), 16).rightJustified(16, '0').toStdString()
           + QString::number(random->generate64(), 16).rightJustified(16, '0').toStdString();
}

// Creating the table first keeps the delete from failing on a database that never had a note; only
// this table's row goes.
void withdraw(Engine& engine, const std::string& table)
{
    engine.run(kStampTableSql);
    engine.run("DELETE FROM PELLMOR_SCRATCH" + whereName(table));
}

// In the unit of the rows; on a server under a savepoint of its own, since
// there a failed statement would end the unit and take its rows with it.
// The table was made when the note was withdrawn.
ScratchStamp stamp(Engine& engine, const std::string& table, const std::string& rowsDigest)
{
    const ScratchStamp note{table, operatingSystemUser() + "@" + hostName(),
                            QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString(), rowsDigest,
                            newRun()};
    const bool savepoint = engine.inBatch() && engine.kind() == EngineKind::Postgres;
    if (savepoint)
        engine.run("SAVEPOINT pellmor_stamp");
    try {
        // The upsert replaces an existing note for the same NAME, so a stamp without a preceding
        // withdraw still leaves a single row; the five values are bound as $1 to $5.
        engine.runWithValues("INSERT INTO PELLMOR_SCRATCH (NAME, WRITER, WRITTEN_AT, ROWS_SHA256, RUN) "
                             "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (NAME) DO UPDATE SET WRITER = excluded.WRITER, "
                             "WRITTEN_AT = excluded.WRITTEN_AT, ROWS_SHA256 = excluded.ROWS_SHA256, RUN = excluded.RUN",
                             {note.table, note.writer, note.writtenAt, note.rowsDigest, note.run});
        if (savepoint)
            engine.run("RELEASE SAVEPOINT pellmor_stamp");
    } catch (...) {
        // Rolling back to the savepoint keeps the batch usable; an error in that rollback is
        // swallowed so the insert's own exception is the one rethrown.
        if (savepoint)
            ignoringErrors("undo the note of who wrote the scratch table",
                           [&] { engine.run("ROLLBACK TO SAVEPOINT pellmor_stamp"); });
        throw;
    }
    // The note returned is the one built in memory, not a row read back.
    return note;
}

// Any engine other than SQLite takes the Postgres query; to_regclass with the unquoted lower-case
// name gives NULL when no such table is found.
bool stampTableExists(Engine& engine)
{
    if (engine.kind() == EngineKind::Sqlite)
        return firstValue(engine, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = "
                                  "'PELLMOR_SCRATCH' COLLATE NOCASE") != "0";
    // Found where the scratch tables are: the user's own schema comes first.
    return firstValue(engine, "SELECT CASE WHEN pg_catalog.to_regclass('pellmor_scratch') IS NULL THEN 'no' "
                              "ELSE 'yes' END") == "yes";
}

// 14:02 today, 15.03.2024 14:02 on another day, in the desktop's time.
std::string whenWritten(const std::string& utc)
{
    // A string that does not parse gives an invalid time, and then the stored text is shown
    // unchanged.
    const QDateTime written = QDateTime::fromString(QString::fromStdString(utc), Qt::ISODateWithMs).toLocalTime();
    if (!written.isValid())
        return utc;
    const bool today = written.date() == QDate::currentDate();
    return written.toString(today ? QStringLiteral("HH:mm") : QStringLiteral("dd.MM.yyyy HH:mm")).toStdString();
}

} // namespace

// Resetting first means a rewrite that fails before its stamp leaves `written` empty rather than
// holding the previous note; the table name is captured by value, engine and `written` by
// reference.
ScratchStamping stampingFor(Engine& engine, const std::string& table, std::optional<ScratchStamp>& written)
{
    written.reset();
    return {[&engine, table] { withdraw(engine, table); },
            [&engine, table, &written](const std::string& rowsDigest) { written = stamp(engine, table, rowsDigest); }};
}

// Without the note table there is no query, so a database never stamped reads as having no note;
// only row 0 is read, which the primary key makes the only one, in the column order of the SELECT.
std::optional<ScratchStamp> readScratchStamp(Engine& engine, const std::string& table)
{
    if (!stampTableExists(engine))
        return std::nullopt;
    const std::unique_ptr<Snapshot> rows =
        engine.run("SELECT WRITER, WRITTEN_AT, ROWS_SHA256, RUN FROM PELLMOR_SCRATCH" + whereName(table));
    if (!rows || rows->rowCount() == 0)
        return std::nullopt;
    return ScratchStamp{table, std::string(rows->raw(0, 0)), std::string(rows->raw(0, 1)),
                        std::string(rows->raw(0, 2)), std::string(rows->raw(0, 3))};
}

// A failed read refuses with the error text; with no own note, or the same run id, the table is
// accepted with the note's digest; otherwise a missing note or another run id refuses, e.g. own
// run ending in 1a and note run ending in 2b gives the sentence naming the note's writer and time.
ScratchReading readingOfScratchTable(Engine& engine, const std::string& table,
                                     const std::optional<ScratchStamp>& own)
{
    const std::string ownStep = scratchTableWriter(table);
    std::optional<ScratchStamp> now;
    try {
        now = readScratchStamp(engine, table);
    } catch (const DbError& error) {
        return {table + " cannot be confirmed as the one your " + ownStep + " wrote: " + error.what(), {}};
    }
    // Empty when there is no note, which is also what an accepted reading returns then.
    const std::string digest = now ? now->rowsDigest : std::string();
    if (!own || (now && now->run == own->run))
        return {{}, digest};
    if (!now)
        return {table + " was rewritten since your " + ownStep + ", by a run that left no note of who it was; run it "
                        "again",
                {}};
    return {table + " was rewritten by " + now->writer + " at " + whenWritten(now->writtenAt) + " since your "
                + ownStep + "; run it again",
            {}};
}

} // namespace pellmor::data
