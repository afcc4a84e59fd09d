// The newest entry this desktop wrote into each database's trail, kept in a
// small file of the user's beside the gap file: the chain shows an entry
// changed, removed or inserted between others, but removing the newest
// entries leaves a shorter chain that is whole. At the next start the entry
// is looked for; when it is gone or no longer the one written, the auditor
// is told once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pellmor::data {

class Connection;
class Engine;

// The file; it lies beside the gap file (TrailGap.h).
std::filesystem::path trailNewestFile();

// Which database an engine has open, as the file names it: a database
// file's path, or a server's host, port and database.
std::string trailDatabaseKey(Engine& engine);

// Remembers the entry just written. A file that cannot be written is logged.
void rememberNewestEntry(const std::string& databaseKey, long long id, const std::string& hash);

// What became of the newest entry this desktop wrote into the connection's
// trail: nothing when it is there as written (or none was remembered), else
// the sentence for the auditor. The entry is forgotten once reported.
std::optional<std::string> lostNewestEntry(Connection& connection);

// The same sentence for the database the engine has open (its key), the
// entry remembered still: for the check before each entry is written.
std::optional<std::string> newestEntryLost(Engine& engine, const std::string& databaseKey);

} // namespace pellmor::data
