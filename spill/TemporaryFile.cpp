/*
 * Keeps data in a file that never has a lasting directory entry. The constructor picks the folder
 * from TMPDIR, opens the file there and throws through fail when it cannot. write, read and
 * reserve all take explicit offsets through pwritev, pread and posix_fallocate, so they never move
 * a shared file position. write and read loop until every byte is done, retrying on EINTR and
 * turning any other error into std::system_error. The destructor closes the descriptor, and
 * copying is deleted so that only one object ever closes it.
 */
#include "spill/TemporaryFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace pellmor::spill {
namespace {

std::string temporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    std::string name = folder && *folder ? folder : "/tmp";
    // Trailing slashes are dropped so that "/tmp/" joins as "/tmp/pellmor-result-…". The size
    // check keeps "/" itself intact.
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    return name;
}

// O_TMPFILE where the file system has it, else a named file unlinked at once.
int openNamelessFile(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Only the three codes for a file system without O_TMPFILE fall through to the named file. Any
    // other error, such as EACCES, is returned as it is.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    std::string name = folder + "/pellmor-result-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.c_str());
    return fd;
}

} // namespace

TemporaryFile::TemporaryFile()
    : folder_(temporaryFolder())
    , fd_(openNamelessFile(folder_))
{
    if (fd_ < 0)
        fail("creating", errno);
}

TemporaryFile::~TemporaryFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void TemporaryFile::fail(const char* what, int error) const
{
    throw std::system_error(error, std::generic_category(),
                            std::string("The result could not be kept: ") + what + " its temporary file in " + folder_
                                + " failed");
}

void TemporaryFile::write(const iovec* pieces, int count, std::uint64_t offset)
{
    // Copied because a partial write shortens the front entries in place. With pieces of 4 and 6
    // bytes and 7 written, the first is skipped, left is 3, and the second becomes 3 bytes
    // starting 3 bytes in.
    std::vector<iovec> rest(pieces, pieces + count);
    std::size_t first = 0;
    auto at = static_cast<off_t>(offset);
    while (first < rest.size()) {
        const ssize_t done = ::pwritev(fd_, rest.data() + first, static_cast<int>(rest.size() - first), at);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            fail("writing", errno);
        }
        // Zero progress would otherwise loop forever.
        if (done == 0)
            fail("writing", EIO);
        at += done;
        auto left = static_cast<std::size_t>(done);
        while (first < rest.size() && left >= rest[first].iov_len)
            left -= rest[first++].iov_len;
        if (left) {
            rest[first].iov_base = static_cast<char*>(rest[first].iov_base) + left;
            rest[first].iov_len -= left;
        }
    }
}

void TemporaryFile::read(void* into, std::size_t size, std::uint64_t offset) const
{
    auto* at = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t done = ::pread(fd_, at, size, static_cast<off_t>(offset));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            fail("reading", errno);
        }
        // End of file before size bytes means the range was never written, which is reported as
        // EIO.
        if (done == 0)
            fail("reading", EIO);
        at += done;
        size -= static_cast<std::size_t>(done);
        offset += static_cast<std::uint64_t>(done);
    }
}

void TemporaryFile::reserve(std::uint64_t offset, std::uint64_t size)
{
    if (const int error = ::posix_fallocate(fd_, static_cast<off_t>(offset), static_cast<off_t>(size)))
        fail("writing", error);
}

} // namespace pellmor::spill
