// The SHA-256 of rows whatever their order. A query without ORDER BY gets its
// rows in the order the engine's plan meets them, and a server's plan follows
// its statistics, so the same rows come in another order from one run to the
// next; a digest of the rows as a set shows that they are still the same.
// Each row's canonical form (ResultDigest) is hashed on its own, the row
// hashes are sorted bytewise, and the digest is the SHA-256 over their 32
// bytes each in that order. A row that comes twice counts twice.
// The row hashes of a large result do not stay in memory: every run of
// kRunHashes is sorted and written to a temporary file, and the digest reads
// the runs back bucket by bucket of their first byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/types.h>

namespace pellmor::spill {
class TemporaryFile;
}

namespace pellmor::data {

class RowSetDigest {
public:
    // Row hashes held in memory at most (32 bytes each); a first run may
    // be half as long.
    static constexpr std::size_t kRunHashes = std::size_t(1) << 19;

    RowSetDigest();
    ~RowSetDigest();
    RowSetDigest(const RowSetDigest&) = delete;
    RowSetDigest& operator=(const RowSetDigest&) = delete;

    // The next piece of the canonical rows; a row may begin in one piece
    // and end in a later one.
    void add(std::string_view bytes);
    // One whole row in its canonical form, its line feed included.
    void addRow(std::string_view row);

    // The 32 bytes of the digest of the rows ended so far; kept until a row
    // more comes, so that the thread that hashes the rows can take it as
    // soon as the last one is in. Throws std::system_error when the row
    // hashes of a large result cannot be written or read again.
    std::string digest();

private:
    // A struct, not the array alone: the array's own swap goes byte by
    // byte, where a struct is swapped as one block.
    struct RowHash {
        std::array<unsigned char, 32> bytes;
    };
    // Where each first byte's hashes begin in a sorted run, and the end.
    using BucketStarts = std::array<std::uint32_t, 257>;
    struct Run {
        std::uint64_t offset; // in the file
        BucketStarts buckets;
    };
    enum class Expect { Token, Length, Value };

    void endRow(std::string_view lastPiece);
    BucketStarts sortRows();
    void writeRun();
    void digestRuns(const BucketStarts& inMemory, EVP_MD_CTX* context);

    Expect expect_ = Expect::Token;
    std::size_t remaining_ = 0;
    std::string row_; // the row's bytes from earlier pieces
    std::vector<RowHash> rows_; // the run being gathered
    std::unique_ptr<spill::TemporaryFile> file_; // the runs written, once there are
    std::vector<Run> runs_;
    std::uint64_t runRows_ = 0; // the hashes in the runs
    std::exception_ptr failure_; // of writing a run
    std::uint64_t fileEnd_ = 0;
    std::string sealed_; // the digest of the first sealedRows_ rows
    std::uint64_t sealedRows_ = 0;
};

} // namespace pellmor::data
