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

    bool operator()(const std::array<unsigned char, 32>& a, const std::array<unsigned char, 32>& b) const
    {
        const std::uint64_t left = leadingBytes(a.data());
        const std::uint64_t right = leadingBytes(b.data());
        if (left != right)
            return left < right;
        return std::memcmp(a.data(), b.data(), a.size()) < 0;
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
        || EVP_DigestFinal_ex(context_, hash.data(), &size) != 1)
        throw std::bad_alloc();
    row_.clear();
    if (rows_.size() - sortedRows() == kRunRows)
        closeRun();
}

// The hashes are sorted while the rows come in, on the thread that hashes
// them: each run of kRunRows hashes, then two runs of one size merged into
// one, so that the digest asked for has only a few runs left to merge.
void RowSetDigest::closeRun()
{
    std::sort(rows_.begin() + static_cast<std::ptrdiff_t>(sortedRows()), rows_.end(), HashOrder());
    runEnds_.push_back(rows_.size());
    while (runEnds_.size() >= 2) {
        const std::size_t last = runEnds_.size() - 1;
        const std::size_t start = runEnds_.size() >= 3 ? runEnds_[last - 2] : 0;
        if (runEnds_[last] - runEnds_[last - 1] < runEnds_[last - 1] - start)
            break;
        mergeLastRuns();
    }
}

void RowSetDigest::mergeLastRuns()
{
    const std::size_t last = runEnds_.size() - 1;
    const std::size_t start = last >= 2 ? runEnds_[last - 2] : 0;
    std::inplace_merge(rows_.begin() + static_cast<std::ptrdiff_t>(start),
                       rows_.begin() + static_cast<std::ptrdiff_t>(runEnds_[last - 1]),
                       rows_.begin() + static_cast<std::ptrdiff_t>(runEnds_[last]), HashOrder());
    runEnds_.erase(runEnds_.end() - 2);
}

std::size_t RowSetDigest::sortedRows() const { return runEnds_.empty() ? 0 : runEnds_.back(); }

std::string RowSetDigest::digest()
{
    if (rows_.size() > sortedRows())
        closeRun();
    while (runEnds_.size() >= 2)
        mergeLastRuns();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(rows_.data(), rows_.size() * sizeof(RowHash), digest, &size, sha256_, nullptr) != 1)
        throw std::bad_alloc();
    return std::string(reinterpret_cast<const char*>(digest), size);
}

} // namespace pellmor::data
