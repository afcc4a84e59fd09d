// A temporary file of the user's alone, in TMPDIR (else /tmp), with no name
// from the start or from the moment it is made: nothing stays behind, not
// even after a crash. Every failure throws std::system_error with the
// reason's code and says what could not be done with the file in which
// folder: "The result could not be kept: writing its temporary file in /tmp
// failed: No space left on device".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/uio.h>

namespace pellmor::spill {

class TemporaryFile {
public:
    TemporaryFile();
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // All the pieces, one after the other, from the offset on.
    void write(const iovec* pieces, int count, std::uint64_t offset);
    // Exactly size bytes from the offset.
    void read(void* into, std::size_t size, std::uint64_t offset) const;
    // Takes the disk space of a range now, so that a mapping of it never
    // faults for want of space.
    void reserve(std::uint64_t offset, std::uint64_t size);

    int descriptor() const { return fd_; }
    const std::string& folder() const { return folder_; }

    // Throws the failure of doing what (a verb: "writing", "mapping") with the file.
    [[noreturn]] void fail(const char* what, int error) const;

private:
    std::string folder_;
    int fd_ = -1;
};

} // namespace pellmor::spill
