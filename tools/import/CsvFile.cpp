// Plain POSIX reads into our own buffer: a stdio stream would copy every byte
// once more through a buffer of its own.
#include "tools/import/CsvFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellmor::importing {
namespace {

// Large enough that the system calls cost nothing next to the parsing, small
// enough to stay in the processor's cache while the parser walks it.
constexpr std::size_t kBlockBytes = std::size_t(1) << 20;

[[noreturn]] void fail(int error) { throw CsvReadError(std::strerror(error)); }

} // namespace

CsvFile::CsvFile(const std::filesystem::path& path)
{
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        fail(errno);
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        const int error = errno;
        ::close(fd_);
        fail(error);
    }
    // Opening a directory succeeds; only its first read would fail.
    if (S_ISDIR(status.st_mode)) {
        ::close(fd_);
        fail(EISDIR);
    }
    stamp_.size = static_cast<std::uint64_t>(status.st_size);
    stamp_.modifiedNs = std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    buffer_.resize(kBlockBytes);
}

CsvFile::~CsvFile() { ::close(fd_); }

std::string_view CsvFile::read()
{
    std::size_t filled = 0;
    while (!atEnd_ && filled < buffer_.size()) {
        const ssize_t got = ::read(fd_, buffer_.data() + filled, buffer_.size() - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (got == 0)
            atEnd_ = true;
        filled += static_cast<std::size_t>(got);
    }
    position_ += filled;
    return std::string_view(buffer_.data(), filled);
}

} // namespace pellmor::importing
