// The entry a dialog's step leaves in the audit trail: the step on the table
// selected in the check dialog, with the configured reading type, written
// through the program's one connection.
#pragma once

#include "trail/HistoryTrail.h"
#include "ui/Workspace.h"

#include <QString>

#include <chrono>
#include <optional>
#include <string>

namespace pellmor::data {
class Dataset;
}

namespace pellmor::ui {

// rows counts every row of the result, also those beyond a cut-off.
data::HistoryEntry stepEntry(std::string action, const Workspace& workspace, const std::string& query,
                             const data::Dataset& result, long long rows, bool cutOff,
                             std::chrono::steady_clock::time_point started);

// The entry of a step that failed: no rows, no digest, and the reason.
data::HistoryEntry failedStepEntry(std::string action, const Workspace& workspace, const std::string& query,
                                   const std::string& reason, std::chrono::steady_clock::time_point started);

// Appends the entry of a step that failed; a failure to write it is logged
// and remembered (data::recordHistory).
void recordStep(const data::HistoryEntry& entry);

// Appends the entry of a step that succeeded. Nothing when it was written or
// the trail is not required; when the administrator requires the trail and
// the entry could not be written, the reason the step's result is not shown.
[[nodiscard]] std::optional<std::string> recordShownStep(const data::HistoryEntry& entry);

// Why a step's result is not shown when the trail is required and its entry
// could not be written for this reason.
std::string requiredTrailRefusal(const std::string& reason);

} // namespace pellmor::ui
