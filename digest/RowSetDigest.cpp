#include "digest/RowSetDigest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

namespace pellmor::data {
namespace {

// Most hashes differ in their first eight bytes: one comparison of numbers
// decides, and the rest only breaks a tie. A type, not a function, so that
// the sort and the merge compile it in.
struct HashOrder {
    static std::uint64_t leadingBytes(const unsigned char* bytes)
    {
        std::uint64_t value = 0;
        std::memcpy(&value, bytes, sizeof value);
        if constexpr (std::endian::native == std::endian::little)
            value = __builtin_bswap64(value);
        return value;
    }

    template <typename Hash>
    bool operator()(const Hash& a, const Hash& b) const
    {
        const std::uint64_t left = leadingBytes(a.bytes.data());
        const std::uint64_t right = leadingBytes(b.bytes.data());
        if (left != right)
            return left < right;
        return std::memcmp(a.bytes.data(), b.bytes.data(), a.bytes.size()) < 0;
    }
};

} // namespace

// The algorithm fetched once: naming it at each row's start would look it
// up among the providers each time, which costs more than hashing the row.
RowSetDigest::RowSetDigest()
    : sha256_(EVP_MD_fetch(nullptr, "SHA256", nullptr))
    , context_(EVP_MD_CTX_new())
{
    if (!sha256_ || !context_) {
        EVP_MD_free(sha256_);
        EVP_MD_CTX_free(context_);
        throw std::bad_alloc();
    }
}

RowSetDigest::~RowSetDigest()
{
    EVP_MD_CTX_free(context_);
    EVP_MD_free(sha256_);
}

// Reads the rows back out of their canonical form: "N", or "V<length>:" and
// that many bytes, until the line feed that ends the row. The length says
// where a value ends, so a line feed within one is no row's end.
void RowSetDigest::add(std::string_view bytes)
{
    std::size_t rowStart = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        switch (expect_) {
        case Expect::Value: {
            const std::size_t taken = std::min(remaining_, bytes.size() - i);
            i += taken;
            remaining_ -= taken;
            if (remaining_ == 0)
                expect_ = Expect::Token;
            break;
        }
        case Expect::Length:
            if (bytes[i] == ':')
                expect_ = remaining_ == 0 ? Expect::Token : Expect::Value;
            else
                remaining_ = remaining_ * 10 + static_cast<std::size_t>(bytes[i] - '0');
            ++i;
            break;
        case Expect::Token:
            if (bytes[i] == 'V') {
                expect_ = Expect::Length;
                remaining_ = 0;
            }
            ++i;
            if (bytes[i - 1] == '\n') {
                endRow(bytes.substr(rowStart, i - rowStart));
                rowStart = i;
            }
            break;
        }
    }
    row_.append(bytes.substr(rowStart));
}

void RowSetDigest::endRow(std::string_view lastPiece)
{
    std::string_view row = lastPiece;
    if (!row_.empty()) {
        row_.append(lastPiece);
        row = row_;
    }
    RowHash& hash = rows_.emplace_back();
    unsigned int size = 0;
    if (EVP_DigestInit_ex2(context_, sha256_, nullptr) != 1 || EVP_DigestUpdate(context_, row.data(), row.size()) != 1
        || EVP_DigestFinal_ex(context_, hash.bytes.data(), &size) != 1)
        throw std::bad_alloc();
    row_.clear();
}

// The hashes are spread uniformly: sorted in place by their first byte
// first (each goes straight into its bucket), the buckets are small enough
// for a plain sort.
void RowSetDigest::sortRows()
{
    std::array<std::size_t, 257> bucketStart{};
    for (const RowHash& hash : rows_)
        ++bucketStart[hash.bytes[0] + 1u];
    for (std::size_t b = 0; b < 256; ++b)
        bucketStart[b + 1] += bucketStart[b];
    std::array<std::size_t, 256> next;
    std::copy_n(bucketStart.begin(), 256, next.begin());
    for (std::size_t b = 0; b < 256; ++b) {
        while (next[b] < bucketStart[b + 1]) {
            RowHash& hash = rows_[next[b]];
            if (hash.bytes[0] == b)
                ++next[b];
            else
                std::swap(hash, rows_[next[hash.bytes[0]]++]);
        }
    }
    for (std::size_t b = 0; b < 256; ++b)
        std::sort(rows_.begin() + static_cast<std::ptrdiff_t>(bucketStart[b]),
                  rows_.begin() + static_cast<std::ptrdiff_t>(bucketStart[b + 1]), HashOrder());
}

std::string RowSetDigest::digest()
{
    if (sealedRows_ == rows_.size() && !sealed_.empty())
        return sealed_;
    sortRows();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(rows_.data(), rows_.size() * sizeof(RowHash), digest, &size, sha256_, nullptr) != 1)
        throw std::bad_alloc();
    sealed_.assign(reinterpret_cast<const char*>(digest), size);
    sealedRows_ = rows_.size();
    return sealed_;
}

} // namespace pellmor::data
