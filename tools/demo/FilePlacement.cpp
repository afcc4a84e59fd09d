/*
 * Writes files under a temporary name beside the target and gives them the target's name only once
 * they are complete. TemporaryFile owns the name "<target>.tmp": its constructor clears a stale
 * file of that name, its destructor removes the file unless moveTo has placed it, and moveTo
 * either renames over the target or, without replace, hard-links so that an existing target is
 * kept. writeNewFile builds on it for a string of bytes.
 */
#include "FilePlacement.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace pellmor::demo {
namespace {

// The caller passes errno along at once, before any other call can change it.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error)
{
    throw std::runtime_error("cannot " + what + " " + path.string() + ": " + std::strerror(error));
}

} // namespace

TemporaryFile::TemporaryFile(const std::filesystem::path& target) : path_(target.string() + ".tmp")
{
    std::error_code error;
    // The error_code overload keeps a missing stale file from throwing.
    std::filesystem::remove(path_, error);
}

TemporaryFile::~TemporaryFile()
{
    if (!placed_) {
        std::error_code error;
        std::filesystem::remove(path_, error);
    }
}

bool TemporaryFile::moveTo(const std::filesystem::path& target, bool replace)
{
    if (replace) {
        if (::rename(path_.c_str(), target.c_str()) != 0)
            fail("create", target, errno);
        placed_ = true;
        return true;
    }
    // A hard link fails when the target exists, where a rename would replace
    // it: a file that appeared while we were writing is not overwritten.
    if (::link(path_.c_str(), target.c_str()) != 0) {
        // The temporary file stays unplaced here, so the destructor removes it.
        if (errno == EEXIST)
            return false;
        fail("create", target, errno);
    }
    std::error_code error;
    // After the link both names refer to the same data, so dropping the temporary name leaves the
    // target intact.
    std::filesystem::remove(path_, error);
    placed_ = true;
    return true;
}

bool writeNewFile(const std::filesystem::path& target, std::string_view bytes)
{
    // This check is only a shortcut; the link in moveTo still refuses a file that appears after
    // it.
    if (std::filesystem::exists(target))
        return false;
    TemporaryFile temporary(target);
    {
        std::ofstream out(temporary.path(), std::ios::binary | std::ios::trunc);
        if (!out)
            fail("create", temporary.path(), errno);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so checking the stream after close also catches errors that
        // only show up on the final write.
        out.close();
        if (!out)
            fail("write", temporary.path(), errno);
    }
    return temporary.moveTo(target, false);
}

} // namespace pellmor::demo
