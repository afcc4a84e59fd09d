#include "ui/StepTrail.h"

#include "ui/DbAccess.h"

namespace pellmor::ui {

data::HistoryEntry stepEntry(std::string action, const Workspace& workspace, const std::string& query,
                             const data::Dataset& result, long long rows, bool cutOff,
                             std::chrono::steady_clock::time_point started)
{
    data::HistoryEntry entry = data::historyEntryFor(std::move(action), result, started);
    entry.dataTable = workspace.selectedTable.toStdString();
    entry.typeCode = workspace.CheckTypeCode.toStdString();
    entry.typeText = workspace.CheckTypeText.toStdString();
    entry.query = query;
    entry.rows = rows;
    entry.cutOff = cutOff;
    return entry;
}

void recordStep(const data::HistoryEntry& entry)
{
    data::recordHistory(DbAccess->ADOConnection1, entry);
}

} // namespace pellmor::ui
