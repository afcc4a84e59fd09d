// The step the check and the cross tab both end with: the installations of
// the result, at most the cut-off, copied into a store of the workspace and
// written into a scratch table, and the step's entry in the audit trail.
//
//   check, 1,200,000 rows: 1,000,000 copied into AnlagenTMP1 and TMP1,
//   cutOff set, the entry says 1,200,000 rows, cut off, 1,000,000 written.
#pragma once

#include "check/FieldWalk.h"
#include "data/ScratchTable.h"

#include <QString>

#include <chrono>
#include <optional>
#include <string>

namespace pellmor::data {
class Dataset;
}
namespace pellmor::check {
class TextSlots;
}

namespace pellmor::ui {

struct Workspace;

struct ScratchStepInput {
    const char* action;       // the trail's name of the step: "check", "cross tab"
    Workspace& workspace;     // keeps the note written with the table
    const std::string& query;
    std::chrono::steady_clock::time_point started;
    data::Dataset& result;    // open on the query's rows
    int rows;                 // the result's rows, not capped
    check::TextSlots& store;  // cleared by the caller as its step asks
    data::Dataset& scratch;   // the dataset that rewrites the table
    const char* table;        // "TMP1", "TMP2"
};

struct ScratchStep {
    int copied = 0;      // rows copied and written: the result's, capped at the cut-off
    bool cutOff = false; // the result had more rows than the cut-off
    check::FieldWalk walk;
    data::ScratchWrite written;
    // "2 of 5 installations could not be written to TMP1.\n<reasons>", the
    // one report of a run whose rows did not all reach the table.
    QString unwrittenReport;
    // Why the result is not to be shown: the trail is required and the
    // step's entry could not be written (recordShownStep).
    std::optional<std::string> trailRefusal;
};

ScratchStep runScratchStep(const ScratchStepInput& input);

} // namespace pellmor::ui
