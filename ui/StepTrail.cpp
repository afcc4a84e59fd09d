/*
 * Builds the audit-trail entries of a dialog's steps and appends them through DbAccess's
 * connection. Both builders take the table, the reading type's code and text, and the query from
 * the workspace through one helper. A successful step's entry starts from data::historyEntryFor
 * and then gets the uncapped row count and the cut-off flag. A failed step's entry gets its
 * duration since started and the reason. recordStep drops the outcome of the write, while
 * recordShownStep turns a refusing record into the text that withholds the result.
 */
#include "ui/StepTrail.h"

#include "ui/DbAccess.h"

namespace pellmor::ui {

namespace {

void describeStep(data::HistoryEntry& entry, const Workspace& workspace, const std::string& query)
{
    entry.dataTable = workspace.selectedTable.toStdString();
    entry.typeCode = workspace.CheckTypeCode.toStdString();
    entry.typeText = workspace.CheckTypeText.toStdString();
    entry.query = query;
}

} // namespace

data::HistoryEntry stepEntry(std::string action, const Workspace& workspace, const std::string& query,
                             const data::Dataset& result, long long rows, bool cutOff,
                             std::chrono::steady_clock::time_point started)
{
    data::HistoryEntry entry = data::historyEntryFor(std::move(action), result, started);
    describeStep(entry, workspace, query);
    // Set after historyEntryFor, so the entry keeps the count the caller passed, for example
    // 1,200,000 even when only 1,000,000 rows were copied.
    entry.rows = rows;
    entry.cutOff = cutOff;
    return entry;
}

data::HistoryEntry failedStepEntry(std::string action, const Workspace& workspace, const std::string& query,
                                   const std::string& reason, std::chrono::steady_clock::time_point started)
{
    data::HistoryEntry entry;
    entry.action = std::move(action);
    describeStep(entry, workspace, query);
    // Milliseconds from started up to the moment the entry is built; a step that failed 1.2 s
    // after starting records 1200 ms.
    entry.duration =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    entry.fail(reason);
    return entry;
}

void recordStep(const data::HistoryEntry& entry)
{
    // A failed step has nothing to withhold; its entry's fate is logged.
    (void)data::recordHistory(DbAccess->ADOConnection1, entry);
}

std::optional<std::string> recordShownStep(const data::HistoryEntry& entry)
{
    const data::TrailRecord record = data::recordHistory(DbAccess->ADOConnection1, entry);
    if (!record.refusesResult())
        return std::nullopt;
    return requiredTrailRefusal(record.failure);
}

std::string requiredTrailRefusal(const std::string& reason)
{
    return "The audit trail is required, and this step could not be recorded in it: " + reason;
}

} // namespace pellmor::ui
