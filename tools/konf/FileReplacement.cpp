// The whole-file read and the replacement through a temporary file, with
// every system call checked.
#include "FileReplacement.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellmor::konf {
namespace {

// "cannot write /etc/pellmor/konf.ini: No space left on device". The words
// come as plain pointers so that nothing can change errno before it is read.
[[noreturn]] void fail(const char* what, const std::filesystem::path& path, const char* more = "")
{
    const int error = errno;
    throw FileError(std::string(what) + " " + path.string() + more + ": " + std::strerror(error));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // close(2) can report a failed write of a network file system, so its
    // answer counts.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// The temporary file goes away unless it has become the file.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& beside)
        : path_((beside.parent_path() / std::string(".").append(beside.filename().string()).append(".XXXXXX")).string()),
          fd_(::mkstemp(path_.data()))
    {
        if (fd_.get() < 0)
            fail("cannot create a temporary file beside", beside);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (!renamed_)
            ::unlink(path_.c_str());
    }
    int fd() const { return fd_.get(); }
    bool close() { return fd_.close(); }
    void renameTo(const std::filesystem::path& target)
    {
        if (::rename(path_.c_str(), target.c_str()) != 0)
            fail("cannot replace", target);
        renamed_ = true;
    }

private:
    std::string path_;
    Descriptor fd_;
    bool renamed_ = false;
};

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& target)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            fail("cannot write", target);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// mkstemp makes a file of ours readable by us alone; the program's users
// must go on reading konf.ini as before. The owner goes first: a change of
// owner may clear set-id bits that chmod then puts back.
void takeOver(int fd, const struct stat& old, const std::filesystem::path& target)
{
    struct stat fresh {};
    if (::fstat(fd, &fresh) != 0)
        fail("cannot write", target);
    if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        fail("cannot give the owner and group of", target, " to its new content");
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        fail("cannot give the permissions of", target, " to its new content");
}

} // namespace

std::string readWholeFile(const std::filesystem::path& file)
{
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        fail("cannot read", file);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        fail("cannot read", file);
    if (!S_ISREG(status.st_mode))
        throw FileError("cannot read " + file.string() + ": not a regular file");
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail("cannot read", file);
        if (got == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

void replaceFile(const std::filesystem::path& file, std::string_view bytes)
{
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(file, error);
    if (error)
        throw FileError("cannot find " + file.string() + ": " + error.message());
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0)
        fail("cannot read", target);

    TemporaryFile temporary(target);
    takeOver(temporary.fd(), old, target);
    writeAll(temporary.fd(), bytes, target);
    if (::fsync(temporary.fd()) != 0)
        fail("cannot write", target);
    if (!temporary.close())
        fail("cannot write", target);
    temporary.renameTo(target);
}

} // namespace pellmor::konf
