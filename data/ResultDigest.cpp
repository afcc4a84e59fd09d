#include "data/ResultDigest.h"

#include <openssl/evp.h>

#include <charconv>
#include <new>
#include <stdexcept>

namespace pellmor::data {
namespace {

constexpr std::size_t kPendingBytes = 1 << 16;

std::string hexOf(const unsigned char* bytes, unsigned int size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
    return out;
}

} // namespace

struct ResultDigest::Hash {
    Hash()
        : context(EVP_MD_CTX_new())
    {
        if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1)
            throw std::bad_alloc();
    }
    ~Hash() { EVP_MD_CTX_free(context); }
    EVP_MD_CTX* context;
};

ResultDigest::ResultDigest()
    : hash_(std::make_unique<Hash>())
{
    pending_.reserve(kPendingBytes + 256);
}

ResultDigest::~ResultDigest() = default;

void ResultDigest::addNull() { pending_ += 'N'; }

void ResultDigest::addValue(std::string_view canonical)
{
    char length[24];
    const auto end = std::to_chars(length, length + sizeof length, canonical.size()).ptr;
    pending_ += 'V';
    pending_.append(length, end);
    pending_ += ':';
    pending_ += canonical;
}

void ResultDigest::endRow()
{
    pending_ += '\n';
    if (pending_.size() >= kPendingBytes)
        flush();
}

void ResultDigest::addBytes(std::string_view bytes)
{
    pending_ += bytes;
    if (pending_.size() >= kPendingBytes)
        flush();
}

void ResultDigest::flush() const
{
    EVP_DigestUpdate(hash_->context, pending_.data(), pending_.size());
    pending_.clear();
}

std::string ResultDigest::hex() const
{
    flush();
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!copy || EVP_MD_CTX_copy_ex(copy, hash_->context) != 1 || EVP_DigestFinal_ex(copy, digest, &size) != 1) {
        EVP_MD_CTX_free(copy);
        throw std::bad_alloc();
    }
    EVP_MD_CTX_free(copy);
    return hexOf(digest, size);
}

std::string sha256Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
    return hexOf(digest, size);
}

ByteDigest::ByteDigest() = default;
ByteDigest::~ByteDigest() = default;

void ByteDigest::add(std::string_view bytes)
{
    digest_.addBytes(bytes);
    size_ += bytes.size();
}

std::string ByteDigest::hex() const { return digest_.hex(); }

} // namespace pellmor::data
