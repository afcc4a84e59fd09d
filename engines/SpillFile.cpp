#include "engines/SpillFile.h"

#include "engines/DbError.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace pellmor::data {

namespace {

std::string temporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    std::string name = folder && *folder ? folder : "/tmp";
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    return name;
}

// A file only this user can read, without a name: O_TMPFILE where the file
// system has it, else a named file unlinked at once.
int openNamelessFile(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    std::string name = folder + "/pellmor-result-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.c_str());
    return fd;
}

std::size_t pageSize()
{
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace

SpillFile::SpillFile()
    : folder_(temporaryFolder())
{
    std::fill(std::begin(recent_), std::end(recent_), -1);
    fd_ = openNamelessFile(folder_);
    if (fd_ < 0)
        fail("creating", errno);
}

SpillFile::~SpillFile()
{
    for (const Chunk& chunk : chunks_)
        ::munmap(chunk.map, chunk.size);
    if (fd_ >= 0)
        ::close(fd_);
}

void SpillFile::fail(const char* what, int error) const
{
    throw DbError(ErrorKind::InputOutput, error,
                  std::string("The result could not be kept: ") + what + " its temporary file in " + folder_
                      + " failed: " + std::strerror(error));
}

void SpillFile::addChunk(std::size_t atLeast)
{
    const std::size_t page = pageSize();
    const std::size_t size = std::max(kChunkBytes, (atLeast + page - 1) / page * page);
    // The space is taken before the chunk is mapped: a mapping never reads
    // a page the disk could not hold.
    if (const int error = ::posix_fallocate(fd_, static_cast<off_t>(fileEnd_), static_cast<off_t>(size)))
        fail("writing", error);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(fileEnd_));
    if (map == MAP_FAILED)
        fail("mapping", errno);
    {
        const std::lock_guard lock(mutex_);
        chunks_.push_back({static_cast<char*>(map), size, fileEnd_});
    }
    fileEnd_ += size;
    used_ = 0;
}

SpillFile::Place SpillFile::append(const iovec* pieces, int count)
{
    std::size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += pieces[i].iov_len;
    // Blocks start on eight bytes, so their offsets can be read in place.
    used_ = (used_ + 7) & ~std::size_t(7);
    if (chunks_.empty() || used_ + total > chunks_.back().size)
        addChunk(total);
    const Chunk& chunk = chunks_.back();
    const Place place{chunk.map + used_, static_cast<int>(chunks_.size()) - 1};

    std::vector<iovec> rest(pieces, pieces + count);
    std::size_t first = 0;
    off_t at = static_cast<off_t>(chunk.offset + used_);
    while (first < rest.size()) {
        const ssize_t done = ::pwritev(fd_, rest.data() + first, static_cast<int>(rest.size() - first), at);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            fail("writing", errno);
        }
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
    used_ += total;
    written_ += total;
    return place;
}

void SpillFile::touch(int chunk) const
{
    if (last_.load(std::memory_order_relaxed) == chunk)
        return;
    const std::lock_guard lock(mutex_);
    last_.store(chunk, std::memory_order_relaxed);
    int* const end = std::end(recent_);
    int* found = std::find(std::begin(recent_), end, chunk);
    if (found == end) {
        // The chunk read least lately gives back its pages. The mapping is
        // shared and read-only: they are read again from the file when
        // someone still holding a value of it reads it.
        const int dropped = recent_[kResidentChunks - 1];
        if (dropped >= 0) {
            const Chunk& old = chunks_[static_cast<std::size_t>(dropped)];
            ::madvise(old.map, old.size, MADV_DONTNEED);
        }
        found = end - 1;
    }
    std::rotate(std::begin(recent_), found, found + 1);
    recent_[0] = chunk;
}

int SpillFile::chunkCount() const
{
    const std::lock_guard lock(mutex_);
    return static_cast<int>(chunks_.size());
}

} // namespace pellmor::data
