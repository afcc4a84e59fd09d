// What a failed download leaves behind, said in its error box. The file is
// written beside its target and renamed over it only when complete, so a
// failure leaves the target as it was: missing, or an earlier run's file,
// which the auditor must not take for this run's.
#pragma once

#include <filesystem>
#include <string>

namespace pellmor::exporting {

// "The file eableablg_target_x_red.csv was not written." and, when a file of
// that name is there, that it is from an earlier run.
std::string unwrittenDownloadNote(const std::filesystem::path& target);

} // namespace pellmor::exporting
