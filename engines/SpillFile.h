// The temporary file that holds the blocks of a result beyond its memory
// budget (a spill::TemporaryFile, whose failures it throws). Blocks are
// written with pwrite, so a full disk comes back as an error, and read
// through read-only mappings of the file, one per chunk; a block's space is
// reserved before it is written, so reading it never faults for want of
// space, and a disk with little room left still takes a result that fits.
// Pointers into the mappings stay valid as long as the file lives.
#pragma once

#include "spill/TemporaryFile.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/uio.h>
#include <vector>

namespace pellmor::data {

class SpillFile {
public:
    // Mapped at once: few mappings, and few pages kept by the chunks that
    // stay resident.
    static constexpr std::size_t kChunkBytes = std::size_t(16) << 20;
    // Chunks whose pages may stay in memory once read: the others are
    // dropped (and read again from the file when they are needed), so that
    // reading a whole result does not bring it back into memory.
    static constexpr int kResidentChunks = 2;

    // Where the pieces of one block landed.
    struct Place {
        const char* data;
        int chunk;
    };

    SpillFile() = default;
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    // Writes the pieces one after the other as one block and returns where
    // it can be read. Throws std::system_error when the file cannot take it.
    Place append(const iovec* pieces, int count);

    // Marks a chunk as read now; may drop the pages of the chunk read least
    // lately. Safe from any thread.
    void touch(int chunk) const;

    // Bytes of the file written so far, and the number of its mappings.
    std::uint64_t bytesWritten() const { return written_; }
    int chunkCount() const;
    const std::string& folder() const { return file_.folder(); }

private:
    struct Chunk {
        char* map;
        std::size_t size;
        std::uint64_t offset;
    };

    void addChunk(std::size_t atLeast);

    spill::TemporaryFile file_;
    std::uint64_t fileEnd_ = 0; // where the next chunk begins in the file
    std::uint64_t written_ = 0;
    std::size_t used_ = 0; // bytes of the last chunk taken
    std::vector<Chunk> chunks_;

    mutable std::mutex mutex_; // guards chunks_ against touch, and recent_
    mutable int recent_[kResidentChunks];
    // The chunk touched last, so that reading on in it takes no lock.
    mutable std::atomic<int> last_{-1};
};

} // namespace pellmor::data
