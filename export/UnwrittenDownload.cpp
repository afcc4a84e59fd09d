/*
 * Builds the error-box note for a failed download from the target's file name.
 */
#include "export/UnwrittenDownload.h"

namespace pellmor::exporting {

std::string unwrittenDownloadNote(const std::filesystem::path& target)
{
    std::string note = "The file " + target.filename().string() + " was not written.";
    // A failed existence check counts as no file.
    std::error_code unreadable;
    if (std::filesystem::exists(target, unreadable))
        note += " The one of that name in " + target.parent_path().string() + " is from an earlier run.";
    return note;
}

} // namespace pellmor::exporting
