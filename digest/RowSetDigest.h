// The SHA-256 of rows whatever their order. A query without ORDER BY gets its
// rows in the order the engine's plan meets them, and a server's plan follows
// its statistics, so the same rows come in another order from one run to the
// next; a digest of the rows as a set shows that they are still the same.
// Each row's canonical form (ResultDigest) is hashed on its own, the row
// hashes are sorted bytewise, and the digest is the SHA-256 over their 32
// bytes each in that order. A row that comes twice counts twice.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/types.h>

namespace pellmor::data {

class RowSetDigest {
public:
    RowSetDigest();
    ~RowSetDigest();
    RowSetDigest(const RowSetDigest&) = delete;
    RowSetDigest& operator=(const RowSetDigest&) = delete;

    // The next piece of the canonical rows; a row may begin in one piece
    // and end in a later one.
    void add(std::string_view bytes);

    // The 32 bytes of the digest of the rows ended so far; kept until a row
    // more comes, so that the thread that hashes the rows can take it as
    // soon as the last one is in.
    std::string digest();

private:
    // A struct, not the array alone: the array's own swap goes byte by
    // byte, where a struct is swapped as one block.
    struct RowHash {
        std::array<unsigned char, 32> bytes;
    };
    enum class Expect { Token, Length, Value };

    void endRow(std::string_view lastPiece);
    void sortRows();

    EVP_MD* sha256_;
    EVP_MD_CTX* context_;
    Expect expect_ = Expect::Token;
    std::size_t remaining_ = 0;
    std::string row_; // the row's bytes from earlier pieces
    std::vector<RowHash> rows_;
    std::string sealed_; // the digest of the first sealedRows_ rows
    std::size_t sealedRows_ = 0;
};

} // namespace pellmor::data
