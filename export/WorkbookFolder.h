// Where the grid export puts its workbooks: one folder of this program run,
// readable by its owner alone, removed when the program ends. The workbooks
// hold billing data; nothing of them stays behind in the temporary directory.
// A run that crashed cannot remove its folder: the next start of the same user
// removes such folders once they are older than a day (a younger one may
// belong to a run that is still going).
#pragma once

#include <chrono>
#include <filesystem>

namespace pellmor::exporting {

// The folder of this run, made on first use in the temporary directory.
// Throws SpreadsheetError when it cannot be made.
std::filesystem::path workbookFolder();

// Removes the folder of this run with everything in it; harmless when none was made.
void removeWorkbookFolder() noexcept;

// Removes the folders of earlier runs of this user older than the given age;
// returns how many were removed.
int removeStaleWorkbookFolders(std::chrono::hours olderThan = std::chrono::hours(24)) noexcept;

} // namespace pellmor::exporting
