/*
 * Keeps, for each database key, the ID and hash of the newest trail entry this desktop wrote, in a
 * text file beside the gap file, and checks them against the database's history table.
 * rememberNewestEntry replaces the line for a key and rewrites the whole file; newestEntryLost and
 * lostNewestEntry look up the line for the current key and compare the ENTRY_SHA256 stored under
 * that ID, and lostNewestEntry also drops the line once a loss is reported. Failures in writing
 * the file or naming the database go to ignoringErrors instead of being thrown.
 */
#include "trail/TrailNewest.h"

#include "data/Connection.h"
#include "engines/Engine.h"
#include "engines/IgnoredErrors.h"
#include "engines/ProgramTables.h"
#include "engines/Snapshot.h"
#include "trail/TrailGap.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace pellmor::data {
namespace {

struct NewestEntry {
    long long id = 0;
    std::string hash;
    std::string databaseKey;
};

// One line a database: ID, hash, and the database's key to the line's end.
std::vector<NewestEntry> readNewest()
{
    // A file that does not exist only makes the stream fail, so the list comes back empty.
    std::vector<NewestEntry> entries;
    std::ifstream in(trailNewestFile());
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        NewestEntry entry;
        // Lines whose ID or hash do not parse are skipped; the key is the rest of the line after
        // whitespace, so it may hold spaces, and a line with no key is dropped.
        if (!(fields >> entry.id >> entry.hash))
            continue;
        std::getline(fields >> std::ws, entry.databaseKey);
        if (!entry.databaseKey.empty())
            entries.push_back(std::move(entry));
    }
    return entries;
}

// Written whole to a new file that then takes the old one's place: a crash
// leaves the old or the new lines, never half of them.
void writeNewest(const std::vector<NewestEntry>& entries)
{
    const std::filesystem::path file = trailNewestFile();
    std::filesystem::create_directories(file.parent_path());
    const std::filesystem::path written = file.string() + ".new";
    {
        // The inner scope closes the stream before the rename, so the renamed file is complete;
        // the rename replaces an existing file at the target.
        std::ofstream out(written, std::ios::trunc);
        for (const NewestEntry& entry : entries)
            out << entry.id << ' ' << entry.hash << ' ' << entry.databaseKey << '\n';
        if (!out.flush())
            throw std::runtime_error("cannot write " + written.string());
    }
    std::filesystem::rename(written, file);
}

std::vector<NewestEntry> withoutDatabase(std::vector<NewestEntry> entries, const std::string& databaseKey)
{
    std::erase_if(entries, [&](const NewestEntry& entry) { return entry.databaseKey == databaseKey; });
    return entries;
}

} // namespace

// Built from trailGapFile, so a test that calls setTrailGapFile moves this file along with the gap
// file.
std::filesystem::path trailNewestFile() { return trailGapFile().parent_path() / "trail-newest"; }

std::string trailDatabaseKey(Engine& engine)
{
    if (engine.kind() == EngineKind::Postgres)
        return firstValue(engine, "SELECT 'postgresql://' || coalesce(pg_catalog.host(pg_catalog.inet_server_addr()), "
                                  "'localhost') || ':' || pg_catalog.current_setting('port') || '/' || "
                                  "pg_catalog.current_database()");
    return firstValue(engine, "SELECT file FROM pragma_database_list WHERE name = 'main'");
}

void rememberNewestEntry(const std::string& databaseKey, long long id, const std::string& hash)
{
    ignoringErrors("remember the newest entry of the audit trail", [&] {
        // An empty key is thrown so that it is logged, rather than writing a line that readNewest
        // would drop.
        if (databaseKey.empty())
            throw std::runtime_error("the database has no name to remember it by");
        // Removing the key's old line first keeps at most one line per database.
        std::vector<NewestEntry> entries = withoutDatabase(readNewest(), databaseKey);
        entries.push_back({id, hash, databaseKey});
        writeNewest(entries);
    });
}

namespace {

// The sentence for a remembered entry that is gone or changed; nothing when
// it is there as written.
std::optional<std::string> lostSentence(Engine& engine, const NewestEntry& remembered)
{
    // The hash stays empty when the query throws or the row is gone, and both read as lost; a
    // different nonempty hash reads as changed.
    std::string hash;
    // A trail table dropped as a whole fails the query: that is a loss too.
    ignoringErrors("read the newest entry of the audit trail", [&] {
        hash = firstValue(engine, "SELECT ENTRY_SHA256 FROM " + historyTableName(engine.kind())
                                      + " WHERE ID = " + std::to_string(remembered.id));
    });
    if (hash == remembered.hash)
        return std::nullopt;
    const std::string id = std::to_string(remembered.id);
    if (hash.empty())
        return "The audit trail has lost entries: entry " + id
               + ", the newest this desktop wrote, is no longer in it. Entries were removed.";
    return "The audit trail has been changed: entry " + id
           + ", the newest this desktop wrote, is no longer the entry written.";
}

} // namespace

// Checks only the first line for the key and leaves the file as it is.
std::optional<std::string> newestEntryLost(Engine& engine, const std::string& databaseKey)
{
    for (const NewestEntry& remembered : readNewest())
        if (remembered.databaseKey == databaseKey)
            return lostSentence(engine, remembered);
    return std::nullopt;
}

std::optional<std::string> lostNewestEntry(Connection& connection)
{
    Engine& engine = connection.engine();
    std::string databaseKey;
    // A key that cannot be found stays empty, so every line is skipped and nothing is reported.
    ignoringErrors("name the database of the audit trail", [&] { databaseKey = trailDatabaseKey(engine); });
    const std::vector<NewestEntry> entries = readNewest();
    for (const NewestEntry& remembered : entries) {
        if (databaseKey.empty() || remembered.databaseKey != databaseKey)
            continue;
        std::optional<std::string> lost = lostSentence(engine, remembered);
        // The line is forgotten only when a loss is reported, so an entry found intact stays
        // remembered; the file is rewritten from the list read at the start.
        if (lost)
            ignoringErrors("forget the newest entry of the audit trail",
                           [&] { writeNewest(withoutDatabase(entries, databaseKey)); });
        return lost;
    }
    return std::nullopt;
}

} // namespace pellmor::data
