#include "data/ResultDigest.h"

#include <openssl/evp.h>

#include <charconv>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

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

// The hashing runs on a thread of its own, fed the gathered buffers, so that
// a large result costs its reader little more than the copy into a buffer.
// The thread starts with the first full buffer: a small result never has one.
struct ResultDigest::Hash {
    Hash()
        : context(EVP_MD_CTX_new())
    {
        if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1)
            throw std::bad_alloc();
    }
    ~Hash()
    {
        if (worker.joinable()) {
            {
                const std::lock_guard lock(mutex);
                stopping = true;
            }
            wake.notify_all();
            worker.join();
        }
        EVP_MD_CTX_free(context);
    }

    // Hands a full buffer over and gives back an empty one to fill.
    std::string hand(std::string&& full)
    {
        std::unique_lock lock(mutex);
        if (!worker.joinable())
            worker = std::thread([this] { run(); });
        // Never more than a few buffers ahead of the hashing.
        done.wait(lock, [this] { return queue.size() < kBuffersAhead; });
        queue.push_back(std::move(full));
        std::string empty;
        if (!spare.empty()) {
            empty = std::move(spare.back());
            spare.pop_back();
        }
        lock.unlock();
        wake.notify_one();
        empty.clear();
        return empty;
    }

    // Waits until every buffer handed over is hashed.
    void drain()
    {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return queue.empty() && !busy; });
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty())
                return;
            std::string buffer = std::move(queue.front());
            queue.pop_front();
            busy = true;
            lock.unlock();
            EVP_DigestUpdate(context, buffer.data(), buffer.size());
            lock.lock();
            busy = false;
            spare.push_back(std::move(buffer));
            done.notify_all();
        }
    }

    static constexpr std::size_t kBuffersAhead = 8;
    EVP_MD_CTX* context;
    std::thread worker;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<std::string> queue;
    std::vector<std::string> spare;
    bool busy = false;
    bool stopping = false;
};

ResultDigest::ResultDigest()
    : hash_(std::make_unique<Hash>())
{
}

ResultDigest::~ResultDigest() = default;

void ResultDigest::put(const char* bytes, std::size_t size)
{
    if (used_ + size > pending_.size()) {
        flush();
        if (pending_.size() < kPendingBytes)
            pending_.resize(kPendingBytes);
        if (size > pending_.size())
            pending_.resize(size);
    }
    std::memcpy(pending_.data() + used_, bytes, size);
    used_ += size;
}

void ResultDigest::addNull() { put("N", 1); }

void ResultDigest::addValue(std::string_view canonical)
{
    // One copy of the value and its head into the buffer, no more: a
    // million rows make this the hot path.
    char head[24];
    head[0] = 'V';
    char* end = std::to_chars(head + 1, head + sizeof head - 1, canonical.size()).ptr;
    *end++ = ':';
    put(head, static_cast<std::size_t>(end - head));
    put(canonical.data(), canonical.size());
}

void ResultDigest::endRow()
{
    put("\n", 1);
    if (used_ >= kPendingBytes)
        flush();
}

void ResultDigest::addBytes(std::string_view bytes)
{
    put(bytes.data(), bytes.size());
    if (used_ >= kPendingBytes)
        flush();
}

void ResultDigest::flush() const
{
    if (used_ == 0)
        return;
    pending_.resize(used_);
    pending_ = hash_->hand(std::move(pending_));
    pending_.resize(kPendingBytes);
    used_ = 0;
}

std::string ResultDigest::hex() const
{
    flush();
    hash_->drain();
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
