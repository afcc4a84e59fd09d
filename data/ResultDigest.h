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
#include <memory>
#include <string>
#include <string_view>

namespace pellmor::data {

class ResultDigest {
public:
    ResultDigest();
    ~ResultDigest();
    ResultDigest(const ResultDigest&) = delete;
    ResultDigest& operator=(const ResultDigest&) = delete;

    void addNull();
    void addValue(std::string_view canonical);
    void endRow();
    // The digest of the rows so far, as 64 lower-case hexadecimal digits.
    std::string hex() const;
    // Bytes hashed as they are, with no encoding of values or rows.
    void addBytes(std::string_view bytes);

private:
    void put(const char* bytes, std::size_t size);
    void flush() const;

    struct Hash;
    std::unique_ptr<Hash> hash_;
    // Hashing a few bytes at a time would cost more than the rows; the
    // values gather here first.
    mutable std::string pending_;
    mutable std::size_t used_ = 0;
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
    std::uintmax_t size() const { return size_; }
    std::string hex() const;

private:
    ResultDigest digest_; // its hash, fed the bytes as they are
    std::uintmax_t size_ = 0;
};

} // namespace pellmor::data
