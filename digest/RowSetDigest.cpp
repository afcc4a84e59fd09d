// Each row is hashed with SHA-256's own functions rather than through EVP:
// for a row of a few dozen bytes the EVP calls cost as much again as the
// hashing. OpenSSL 3 marks them deprecated and keeps them.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "digest/RowSetDigest.h"

#include "spill/TemporaryFile.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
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

// Puts the hashes in place in the order of one of their bytes, each straight
// into its bucket; returns where each bucket begins, and the end.
template <typename Hash>
std::array<std::size_t, 257> distributeByByte(Hash* first, Hash* last, std::size_t byte)
{
    std::array<std::size_t, 257> start{};
    for (const Hash* hash = first; hash < last; ++hash)
        ++start[hash->bytes[byte] + 1u];
    for (std::size_t b = 0; b < 256; ++b)
        start[b + 1] += start[b];
    std::array<std::size_t, 256> next;
    std::copy_n(start.begin(), 256, next.begin());
    for (std::size_t b = 0; b < 256; ++b) {
        while (next[b] < start[b + 1]) {
            Hash& hash = first[next[b]];
            if (hash.bytes[byte] == b)
                ++next[b];
            else
                std::swap(hash, first[next[hash.bytes[byte]]++]);
        }
    }
    return start;
}

// Hashes whose bytes before this one are equal. They are spread uniformly:
// after the first two bytes a handful is left in each bucket, put in order
// by insertion. Equal hashes (a row that comes many times) stay together
// whatever the byte and are left to a comparison sort.
template <typename Hash>
void sortFromByte(Hash* first, Hash* last, std::size_t byte)
{
    if (last - first <= 16) {
        for (Hash* next = first + 1; next < last; ++next) {
            const Hash hash = *next;
            Hash* at = next;
            for (; at > first && HashOrder()(hash, at[-1]); --at)
                *at = at[-1];
            *at = hash;
        }
        return;
    }
    if (byte == 2) {
        std::sort(first, last, HashOrder());
        return;
    }
    const std::array<std::size_t, 257> start = distributeByByte(first, last, byte);
    for (std::size_t b = 0; b < 256; ++b)
        sortFromByte(first + start[b], first + start[b + 1], byte + 1);
}

} // namespace

RowSetDigest::RowSetDigest() = default;
RowSetDigest::~RowSetDigest() = default;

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
    if (row_.empty()) {
        addRow(lastPiece);
        return;
    }
    row_.append(lastPiece);
    addRow(row_);
    row_.clear();
}

void RowSetDigest::addRow(std::string_view row)
{
    if (failure_)
        return;
    // A run is written rather than the room doubled, past half a run: the
    // hashes never take their old room and their new at once.
    if (rows_.size() == rows_.capacity() && rows_.size() >= kRunHashes / 2) {
        try {
            writeRun();
        } catch (...) {
            // Every row after is left out: the digest can only fail now.
            failure_ = std::current_exception();
            throw;
        }
    }
    RowHash& hash = rows_.emplace_back();
    SHA256_CTX context;
    SHA256_Init(&context);
    SHA256_Update(&context, row.data(), row.size());
    SHA256_Final(hash.bytes.data(), &context);
}

RowSetDigest::BucketStarts RowSetDigest::sortRows()
{
    RowHash* const first = rows_.data();
    const std::array<std::size_t, 257> start = distributeByByte(first, first + rows_.size(), 0);
    BucketStarts buckets;
    for (std::size_t b = 0; b < 256; ++b) {
        sortFromByte(first + start[b], first + start[b + 1], 1);
        buckets[b] = static_cast<std::uint32_t>(start[b]);
    }
    buckets[256] = static_cast<std::uint32_t>(start[256]);
    return buckets;
}

void RowSetDigest::writeRun()
{
    const BucketStarts buckets = sortRows();
    if (!file_)
        file_ = std::make_unique<spill::TemporaryFile>();
    const iovec piece{rows_.data(), rows_.size() * sizeof(RowHash)};
    file_->write(&piece, 1, fileEnd_);
    runs_.push_back({fileEnd_, buckets});
    fileEnd_ += piece.iov_len;
    runRows_ += rows_.size();
    if (rows_.capacity() < kRunHashes) {
        rows_ = {};
        rows_.reserve(kRunHashes);
    }
    rows_.clear();
}

// The hashes of one first byte from every run and from memory, sorted
// together, come before those of the next: the order of all of them, with
// a bucket's worth in memory at a time.
void RowSetDigest::digestRuns(const BucketStarts& inMemory, EVP_MD_CTX* context)
{
    std::vector<RowHash> bucket;
    for (std::size_t b = 0; b < 256; ++b) {
        bucket.clear();
        for (const Run& run : runs_) {
            const std::size_t count = run.buckets[b + 1] - run.buckets[b];
            const std::size_t at = bucket.size();
            bucket.resize(at + count);
            file_->read(bucket.data() + at, count * sizeof(RowHash), run.offset + run.buckets[b] * sizeof(RowHash));
        }
        bucket.insert(bucket.end(), rows_.begin() + inMemory[b], rows_.begin() + inMemory[b + 1]);
        sortFromByte(bucket.data(), bucket.data() + bucket.size(), 1);
        if (EVP_DigestUpdate(context, bucket.data(), bucket.size() * sizeof(RowHash)) != 1)
            throw std::bad_alloc();
    }
}

std::string RowSetDigest::digest()
{
    if (failure_)
        std::rethrow_exception(failure_);
    const std::uint64_t rows = runRows_ + rows_.size();
    if (sealedRows_ == rows && !sealed_.empty())
        return sealed_;
    const BucketStarts inMemory = sortRows();
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
    if (runs_.empty()) {
        if (EVP_DigestUpdate(context.get(), rows_.data(), rows_.size() * sizeof(RowHash)) != 1)
            throw std::bad_alloc();
    } else {
        digestRuns(inMemory, context.get());
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &size) != 1)
        throw std::bad_alloc();
    sealed_.assign(reinterpret_cast<const char*>(digest), size);
    sealedRows_ = rows;
    return sealed_;
}

} // namespace pellmor::data
