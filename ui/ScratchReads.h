// The scratch tables a step reads (the download reads TMP1 or TMP2, the
// second cross tab whichever its query names), looked at before the step's
// query runs and again after it: a table another run rewrote since this
// copy wrote it is not read as this copy's own (trail/ScratchStamp.h).
#pragma once

#include <string>
#include <vector>

namespace pellmor::ui {

struct Workspace;

// TMP1 and TMP2 as the query names them, in capitals, each once; none for a
// text the reader cannot read (the step then fails with its own reason).
std::vector<std::string> scratchTablesRead(const std::string& query);

struct ScratchReads {
    // Why the step must not go on; empty when it may.
    std::string refusal;
    // "TMP2:<64 hex digits>" for each table read that has a note, joined by
    // ";": the trail's SCRATCH_SHA256.
    std::string digests;
};

ScratchReads lookAtScratchTables(Workspace& workspace, const std::vector<std::string>& tables);

// Looks again after the query ran; `before` is what the first look found.
// Refuses also when a table's rows changed while the query read them.
ScratchReads lookAgainAfterReading(Workspace& workspace, const std::vector<std::string>& tables,
                                   const ScratchReads& before);

} // namespace pellmor::ui
