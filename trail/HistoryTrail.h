// The audit trail: every step an auditor takes on the data (a check run, the
// details, a cross tab, a workbook, a download) leaves one entry in the table
// PELLMOR_HISTORY of the program's database, so that the working papers can
// say what was examined, when, by whom, with which query, and whether the
// result can still be reproduced (the digest of its rows).
#pragma once

#include "digest/ResultDigest.h"

#include <chrono>
#include <string>
#include <vector>

namespace pellmor::data {

class Connection;
class Dataset;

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

// Appends the entry with the time (UTC, and the desktop's offset from it),
// the operating-system user and the host. The table is made on first use in
// a database file; on the server the first connect of the administrator made
// it with Jet's functions, since an auditor may create nothing there.
// An entry that cannot be written never stops the auditor's step: the reason
// is logged, and the gap is remembered for the next start (TrailGap.h).
void recordHistory(Connection& connection, const HistoryEntry& entry);

// An entry for a step whose result is the dataset's: the digest of its rows
// (none when it is closed) and the time since the step started.
HistoryEntry historyEntryFor(std::string action, const Dataset& result, std::chrono::steady_clock::time_point started);

} // namespace pellmor::data
