// The way every dialog runs its query: close the dataset, give it the text,
// open it with the filter off and read its record count. Each step stands on
// its own: a failing step is logged and the next one still runs, so a query
// the engine rejects leaves the dataset closed and the count 0. The reason
// the open failed comes back, for the dialog to tell the auditor: a failed
// query must never look like an empty result.
#pragma once

#include <functional>
#include <string>

namespace pellmor::data {

class Dataset;

struct QueryRun {
    bool opened = false;
    int count = 0;       // 0 when the count cannot be read
    std::string failure; // why the query did not open or could not be counted; empty when it did

    bool failed() const { return !failure.empty(); }
};

// afterClose runs right after the close, for what a caller does while the
// dataset is closed (repaint its grid, close a dataset that depends on it).
QueryRun rerunQuery(Dataset& dataset, std::string sql, const std::function<void()>& afterClose = {});

// The same for a statement sent as one unit (close, set the text, open): the
// first failing step ends the unit, which is logged and let go. DROP and
// CREATE end it by design, since they return no row set.
void sendStatement(Dataset& dataset, std::string sql);

} // namespace pellmor::data
