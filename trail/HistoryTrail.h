// The audit trail: every step an auditor takes on the data (a check run, the
// details, a cross tab, a workbook, a download) leaves one entry in the table
// PELLMOR_HISTORY of the program's database, so that the working papers can
// say what was examined, when, by whom, with which query, and whether the
// result can still be reproduced (the digest of its rows).
#pragma once

#include "digest/ResultDigest.h"

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace pellmor::data {

class Connection;
class Dataset;
class Engine;

struct HistoryEntry {
    std::string action;    // "check", "details", "cross tab", "second cross tab", "Grid2Excel", "download"
    std::string dataTable;
    std::string typeCode;
    std::string typeText;
    std::string query;     // the whole text as sent, after the placeholders were filled in
    long long rows = 0;    // every row of the result, also those beyond a cut-off
    bool cutOff = false;
    std::chrono::milliseconds duration{0};
    long long scratchWritten = 0;
    long long scratchFailed = 0;
    std::string resultDigest; // ResultDigest of the rows kept
    std::string filePath;     // a download or workbook: the file written
    long long fileSize = -1;
    std::string fileDigest;
    // Empty for a step that succeeded; for one that failed, the reason the
    // auditor was shown. A failed step has no result digest.
    std::string failure;
    // The SHA-256 of the rows of each scratch table the step read, as
    // "TMP2:<64 hex digits>", several joined by ";"; empty when it read none
    // (written as NULL, and then not hashed).
    std::string scratchDigest;

    bool failed() const { return !failure.empty(); }
    // Marks the step failed with its reason and drops what it did not produce.
    void fail(std::string reason)
    {
        failure = reason.empty() ? "unknown cause" : std::move(reason);
        resultDigest.clear();
    }

    // The file a download or workbook step wrote, with its size and SHA-256.
    void recordFile(std::string path, const FileDigest& written)
    {
        filePath = std::move(path);
        fileSize = static_cast<long long>(written.size);
        fileDigest = written.sha256;
    }
};

// The trail's words for an entry's outcome (column OUTCOME).
inline constexpr const char* kOutcomeSucceeded = "succeeded";
inline constexpr const char* kOutcomeFailed = "failed";

// What became of a step's entry.
struct TrailRecord {
    // Empty when the entry was written (or the trail is not kept), else why not.
    std::string failure;
    // The administrator requires the trail (on a server): a step whose entry
    // could not be written then shows no result.
    bool required = false;

    bool refusesResult() const { return required && !failure.empty(); }
};

// Appends the entry with the time (UTC, and the desktop's offset from it),
// the operating-system user and the host, in a unit of its own that may
// write whatever the session's default, linked into the trail's chain
// (engines/HistoryChain.h). The table is made on first use in a database
// file; on the server the first connect of the administrator made it with
// Jet's functions, since an auditor may create nothing there, and its trigger
// adds the server's time, role and chain.
// On a server the entry waits at most kTrailLockWaitSeconds for the trail's
// lock, which any role can take and keep.
// Each value goes to the engine bound: a query text with a NUL byte is
// written whole into a database file; the server's text cannot hold the
// byte, and its entry holds U+FFFD in its place.
// An entry that cannot be written is logged, and the gap is remembered for
// the next start (TrailGap.h); the step goes on unless the trail is required.
// On a server whose setting cannot be read after the entry failed (the
// server is gone), the trail is taken as required.
// Before each entry the newest one this desktop wrote is looked for
// (TrailNewest.h): when it is gone or changed, the entry is written, and the
// newest remembered is kept as it was, so that the next start says so.
TrailRecord recordHistory(Connection& connection, const HistoryEntry& entry);

inline constexpr int kTrailLockWaitSeconds = 5;

// An entry written last in a unit of the caller's, for a step whose writes
// stand or fall with its entry (the scratch rewrite of a step whose trail
// the administrator requires): beginUnitForEntry opens the unit as the
// entry's own would be; appendEntryInUnit writes the entry in it, throwing
// what keeps it out, before the caller commits; then entryCommitted, or
// entryNotWritten when the entry or the unit failed (logged, and the gap
// remembered for the next start).
struct EntryInUnit {
    long long id = 0;
    std::string hash;
    std::string databaseKey;
    std::optional<std::string> newestLost;
};
void beginUnitForEntry(Engine& engine);
EntryInUnit appendEntryInUnit(Engine& engine, const HistoryEntry& entry);
void entryCommitted(const EntryInUnit& entry);
void entryNotWritten(const std::exception& why);

// Whether the administrator requires the trail on this database: never on a
// database file; on a server as its setting says (not when the trail's
// settings were never made). Throws DbError when the setting cannot be read.
bool trailRequired(Engine& engine);

// An entry for a step whose result is the dataset's: the digest of its rows
// (none when it is closed) and the time since the step started.
HistoryEntry historyEntryFor(std::string action, const Dataset& result, std::chrono::steady_clock::time_point started);

} // namespace pellmor::data
