// A CSV file read front to back in large blocks through one buffer, which is
// all the memory a pass over a file of any size takes besides one record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace pellmor::importing {

// The file cannot be opened or read; what() is the system's reason.
class CsvReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CsvFile {
public:
    // What tells one state of the file from another between two passes.
    struct Stamp {
        std::uint64_t size = 0;
        std::int64_t modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };

    explicit CsvFile(const std::filesystem::path& path);
    ~CsvFile();
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;

    // The next block; empty at the end of the file. Only the last block is
    // shorter than the buffer. Valid until the next call.
    std::string_view read();
    bool atEnd() const { return atEnd_; }
    std::uint64_t position() const { return position_; }
    const Stamp& stamp() const { return stamp_; }

private:
    int fd_ = -1;
    std::vector<char> buffer_;
    std::uint64_t position_ = 0;
    bool atEnd_ = false;
    Stamp stamp_;
};

} // namespace pellmor::importing
