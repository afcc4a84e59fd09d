/*
 * Keeps one workbook folder per run in a function-local static path. workbookFolder makes it with
 * mkdtemp under Qt's temporary path, on first use and again whenever it has vanished.
 * removeWorkbookFolder deletes it and forgets the path. removeStaleWorkbookFolders deletes this
 * user's older folders found by name prefix, skipping the current one; both removals log errors
 * instead of throwing.
 */
#include "export/WorkbookFolder.h"

#include "engines/IgnoredErrors.h"
#include "export/Spreadsheet.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pellmor::exporting {
namespace {

std::filesystem::path& runFolder()
{
    // Empty until workbookFolder succeeds, and again after removeWorkbookFolder.
    static std::filesystem::path folder;
    return folder;
}

// The user's id in the name keeps users apart in a shared temporary directory.
std::string folderPrefix() { return "pellmor-workbooks-" + std::to_string(::getuid()) + "-"; }

std::filesystem::path temporaryDirectory() { return QDir::tempPath().toStdString(); }

} // namespace

std::filesystem::path workbookFolder()
{
    std::filesystem::path& folder = runFolder();
    // A folder deleted from outside is made anew under a new name, not reused.
    if (!folder.empty() && std::filesystem::is_directory(folder))
        return folder;
    // mkdtemp replaces the six X characters in place, so name must be a writable buffer.
    std::string name = (temporaryDirectory() / (folderPrefix() + "XXXXXX")).string();
    // mkdtemp makes the folder with mode 0700: the owner's alone.
    if (!::mkdtemp(name.data()))
        throw SpreadsheetError("No folder for workbooks can be made in " + temporaryDirectory().string() + ": "
                               + std::strerror(errno));
    folder = name;
    return folder;
}

void removeWorkbookFolder() noexcept
{
    std::filesystem::path& folder = runFolder();
    if (folder.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (error)
        data::logIgnoredError("remove the workbook folder " + folder.string(),
                              std::filesystem::filesystem_error("remove", folder, error));
    // Cleared even when removal failed, so a later workbookFolder makes a fresh folder.
    folder.clear();
}

int removeStaleWorkbookFolders(std::chrono::hours olderThan) noexcept
{
    int removed = 0;
    try {
        const std::string prefix = folderPrefix();
        const auto limit = std::chrono::system_clock::now() - olderThan;
        for (const auto& entry : std::filesystem::directory_iterator(temporaryDirectory())) {
            const std::filesystem::path& path = entry.path();
            // The run's own folder shares the prefix and must not be deleted while in use.
            if (path.filename().string().rfind(prefix, 0) != 0 || path == runFolder())
                continue;
            struct stat info {};
            // lstat: a link named like a folder of ours is not followed.
            if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
                continue;
            // Age is the folder's modification time; one changed within olderThan is kept.
            if (std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec) > limit)
                continue;
            std::error_code error;
            std::filesystem::remove_all(path, error);
            if (error)
                data::logIgnoredError("remove the stale workbook folder " + path.string(),
                                      std::filesystem::filesystem_error("remove", path, error));
            else
                ++removed;
        }
    } catch (const std::exception& e) {
        // Any exception, such as an unreadable temporary directory, ends the scan and returns the
        // count removed so far.
        data::logIgnoredError("look for stale workbook folders", e);
    }
    return removed;
}

} // namespace pellmor::exporting
