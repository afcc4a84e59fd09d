#include "engines/SpillFile.h"

#include <algorithm>
#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

namespace pellmor::data {

namespace {

std::size_t pageSize()
{
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace

SpillFile::~SpillFile()
{
    for (const Chunk& chunk : chunks_)
        ::munmap(chunk.map, chunk.size);
}

void SpillFile::addChunk(std::size_t atLeast)
{
    const std::size_t page = pageSize();
    const std::size_t size = std::max(kChunkBytes, (atLeast + page - 1) / page * page);
    // The mapping may reach past the file's end: only blocks written are read.
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, file_.descriptor(), static_cast<off_t>(fileEnd_));
    if (map == MAP_FAILED)
        file_.fail("mapping", errno);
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

    // The space is taken before the block is written: a mapping never reads
    // a page the disk could not hold.
    if (total > 0)
        file_.reserve(chunk.offset + used_, total);
    file_.write(pieces, count, chunk.offset + used_);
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
