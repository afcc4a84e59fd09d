// The scratch tables a step reads (the download reads TMP1 or TMP2, the
// second cross tab whichever its query names), looked at before the step's
// query runs and again after it: a table another run rewrote since this
// copy wrote it is not read as this copy's own (trail/ScratchStamp.h).
#pragma once

#include "data/QueryRun.h"

#include <functional>
#include <string>

namespace pellmor::data {
class Dataset;
}

namespace pellmor::ui {

struct Workspace;

struct ScratchQueryRun {
    data::QueryRun run;
    // "TMP2:<64 hex digits>" for each scratch table read that has a note,
    // joined by ";": the trail's SCRATCH_SHA256.
    std::string digests;
};

// Runs the step's query on the dataset as rerunQuery does, between a look at
// the scratch tables it reads and a second one. A table another run rewrote
// since this copy wrote it, or whose rows changed while the query read them,
// is the run's failure, and the dataset is then closed.
ScratchQueryRun rerunOverOwnScratch(Workspace& workspace, data::Dataset& dataset, const std::string& query,
                                    const std::function<void()>& afterClose = {});

} // namespace pellmor::ui
