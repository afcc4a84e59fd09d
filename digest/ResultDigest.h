// The SHA-256 of a result, taken while its rows come in, so that an auditor
// can show later that a query still gives the rows it gave. Each value is
// hashed in one canonical text form that no locale changes: whole numbers in
// digits, reals in their shortest form with a point, dates in ISO form, text
// as its UTF-8 bytes. A row is its values in order, each written as
//   N                      for NULL
//   V<length>:<bytes>      for any other value (length in bytes, decimal)
// followed by a line feed; so NULL and empty text differ, and no value can
// pass for two.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pellmor::data {

// Writes rows in the canonical form into a buffer and hands every full
// buffer on; the digest keeps one for the rows added by its owner and the
// hashing thread one for the rows it reads itself.
class CanonicalRows {
public:
    // Takes the buffer's bytes and may swap in another buffer; full is false
    // when the bytes are handed on because the digest is wanted now.
    using Full = std::function<void(std::string& buffer, bool full)>;
    explicit CanonicalRows(Full full)
        : full_(std::move(full))
    {
    }

    // Each row, once ended, handed to this rather than gathered with the
    // others into a buffer (a digest that hashes each row on its own).
    using RowEnd = std::function<void(std::string_view row)>;
    void onEachRow(RowEnd rowEnd) { rowEnd_ = std::move(rowEnd); }

    void null() { put("N", 1); }
    void value(std::string_view bytes);
    void endRow()
    {
        put("\n", 1);
        if (rowEnd_) {
            rowEnd_({buffer_.data(), used_});
            used_ = 0;
        } else if (used_ >= kBufferBytes) {
            handOn(true);
        }
    }
    // Bytes as they are, with no encoding of values or rows.
    void bytes(std::string_view bytes)
    {
        put(bytes.data(), bytes.size());
        if (used_ >= kBufferBytes)
            handOn(true);
    }
    // Hands on what the buffer holds, however little.
    void handOn(bool full = false);

private:
    static constexpr std::size_t kBufferBytes = 1 << 16;

    void put(const char* bytes, std::size_t size)
    {
        // An empty value may have no memory at all to point to.
        if (size == 0)
            return;
        if (used_ + size > buffer_.size())
            makeRoom(size);
        std::memcpy(buffer_.data() + used_, bytes, size);
        used_ += size;
    }
    void makeRoom(std::size_t size);

    Full full_;
    RowEnd rowEnd_;
    std::string buffer_;
    std::size_t used_ = 0;
};

// Whether the digest follows the rows' order (the rows as one stream of
// bytes) or takes them as a set (RowSetDigest).
enum class RowOrder { Kept, Ignored };

class ResultDigest {
public:
    // Rows a source writes when asked; it reads what it writes from memory
    // that stays unchanged until the digest is asked for or destroyed.
    using RowSource = std::function<void(CanonicalRows&)>;

    explicit ResultDigest(RowOrder order = RowOrder::Kept);
    ~ResultDigest();
    ResultDigest(const ResultDigest&) = delete;
    ResultDigest& operator=(const ResultDigest&) = delete;

    void addNull() { rows_.null(); }
    void addValue(std::string_view canonical) { rows_.value(canonical); }
    void endRow() { rows_.endRow(); }
    // Bytes hashed as they are, with no encoding of values or rows (a
    // digest that keeps the order only).
    void addBytes(std::string_view bytes) { rows_.bytes(bytes); }
    // The same for a buffer taken as it stands, hashed in the background; it
    // is left empty, perhaps holding the room of an earlier buffer.
    void takeBytes(std::string& bytes);
    // Rows that the hashing thread encodes itself, after everything added
    // before: their reader pays nothing for them.
    void addRowsInBackground(RowSource source);
    // Rows encoded on this thread, or queued behind the rows still waiting
    // for the hashing thread.
    void addRows(RowSource source);
    // Rows encoded on this thread always: the hashing thread gets their
    // bytes, not the memory they are read from, which may change after.
    void addRowsHere(const RowSource& source) { source(rows_); }

    // All rows are in: a digest that takes them as a set is taken on the
    // hashing thread, if one runs, while its owner goes on.
    void sealInBackground();

    // The digest of the rows so far, as 64 lower-case hexadecimal digits.
    std::string hex() const;

private:
    struct Hash;
    std::unique_ptr<Hash> hash_;
    mutable CanonicalRows rows_;
};

// The SHA-256 of bytes, as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

// The SHA-256 of bytes that come piece by piece, such as a file as it is written.
class ByteDigest {
public:
    ByteDigest();
    ~ByteDigest();
    ByteDigest(const ByteDigest&) = delete;
    ByteDigest& operator=(const ByteDigest&) = delete;

    void add(std::string_view bytes);
    // Bytes taken without a copy; the buffer is left empty (ResultDigest::takeBytes).
    void take(std::string& bytes);
    std::uintmax_t size() const { return size_; }
    std::string hex() const;

private:
    ResultDigest digest_; // its hash, fed the bytes as they are
    std::uintmax_t size_ = 0;
};

// The size and SHA-256 of a file, read piece by piece; throws
// std::runtime_error naming the file when it cannot be read to its end.
struct FileDigest {
    std::uintmax_t size = 0;
    std::string sha256;
};
FileDigest digestOfFile(const std::filesystem::path& file);

} // namespace pellmor::data
