// Who wrote a scratch table (TMP1, TMP2), when, and which rows: a note kept
// beside the table in PELLMOR_SCRATCH, on a server in the user's own schema
// with the table. Several copies of the program may work on one database
// file, and one auditor may start two on a server: a step that reads a
// scratch table (the download, the second cross tab) compares the note with
// the one its own copy wrote, so that it never reads another run's table as
// its own.
//
//   PELLMOR_SCRATCH: NAME "TMP2", WRITER "anna@pc-17",
//                    WRITTEN_AT "2024-03-15T14:02:11.250Z", ROWS_SHA256, RUN
#pragma once

#include "data/ScratchTable.h"

#include <optional>
#include <string>

namespace pellmor::data {

class Engine;

struct ScratchStamp {
    std::string table;      // TMP1, TMP2
    std::string writer;     // user@host
    std::string writtenAt;  // UTC, ISO 8601 with milliseconds
    std::string rowsDigest; // the rows as a set (ScratchWrite::rowsDigest)
    std::string run;        // drawn anew for every rewrite
};

// The stamping of one rewrite of the table by this copy (ScratchTable.h):
// the note is withdrawn before the table is dropped and written with its
// rows; `written` holds it once it is in.
ScratchStamping stampingFor(Engine& engine, const std::string& table, std::optional<ScratchStamp>& written);

// The note kept with the table now; nullopt when there is none. Throws DbError.
std::optional<ScratchStamp> readScratchStamp(Engine& engine, const std::string& table);

// What a step that reads the table must know of it.
struct ScratchReading {
    // Why the step must not read it: another run rewrote it since this
    // copy's own step did ("TMP2 was rewritten by bob@pc-7 at 14:02 since
    // your cross tab; run it again"), or the note cannot be read. Empty
    // when the table holds what this copy wrote, or when this copy has not
    // written it since it started and reads what the table holds.
    std::string refusal;
    // The digest of the rows the step reads, as the note gives it; empty
    // when there is no note.
    std::string rowsDigest;
};

// own: the note this copy wrote last, if any.
ScratchReading readingOfScratchTable(Engine& engine, const std::string& table,
                                     const std::optional<ScratchStamp>& own);

} // namespace pellmor::data
