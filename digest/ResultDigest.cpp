#include "digest/ResultDigest.h"

#include "digest/RowSetDigest.h"
#include "digest/TrailSwitch.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <exception>
#include <fstream>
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

void CanonicalRows::value(std::string_view bytes)
{
    char head[24];
    head[0] = 'V';
    char* end = std::to_chars(head + 1, head + sizeof head - 1, bytes.size()).ptr;
    *end++ = ':';
    put(head, static_cast<std::size_t>(end - head));
    put(bytes.data(), bytes.size());
}

void CanonicalRows::handOn(bool full)
{
    if (used_ == 0)
        return;
    buffer_.resize(used_);
    full_(buffer_, full);
    used_ = 0;
    buffer_.resize(std::max(buffer_.capacity(), kBufferBytes));
}

// A row handed on whole grows the buffer until it ends.
void CanonicalRows::makeRoom(std::size_t size)
{
    if (!rowEnd_)
        handOn(true);
    if (buffer_.size() < used_ + size)
        buffer_.resize(std::max(used_ + size, std::max(2 * buffer_.size(), kBufferBytes)));
}

// The hashing runs on a thread of its own, fed full buffers and sources of
// rows in the order they came, so that a large result costs its reader
// little or nothing. The thread starts with the first full buffer or the
// first rows meant for it: a small result never starts one.
struct ResultDigest::Hash {
    struct Work {
        std::string bytes;
        RowSource rows;
        bool seal = false; // take the digest of the rows so far
    };

    explicit Hash(RowOrder order)
        : context(EVP_MD_CTX_new())
        , rowSet(order == RowOrder::Ignored ? std::make_unique<RowSetDigest>() : nullptr)
        , rows([this](std::string& buffer, bool) { update(buffer); })
    {
        if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1)
            throw std::bad_alloc();
        // The rows this thread encodes need not be read back out of a buffer.
        if (rowSet)
            rows.onEachRow([this](std::string_view row) { rowSet->addRow(row); });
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

    void update(std::string_view bytes)
    {
        if (rowSet)
            rowSet->add(bytes);
        else
            EVP_DigestUpdate(context, bytes.data(), bytes.size());
    }

    // A buffer of the owner's rows: hashed here while no thread runs and the
    // digest is wanted now, else handed over for an empty one.
    void take(std::string& buffer, bool full)
    {
        std::unique_lock lock(mutex);
        if (!worker.joinable() && !full) {
            update(buffer);
            return;
        }
        start();
        // Never more than a few buffers ahead of the hashing.
        done.wait(lock, [this] { return buffersAhead < kBuffersAhead; });
        queue.push_back({std::move(buffer), {}});
        ++buffersAhead;
        buffer.clear();
        if (!spare.empty()) {
            buffer = std::move(spare.back());
            spare.pop_back();
        }
        lock.unlock();
        wake.notify_one();
    }

    void give(RowSource source)
    {
        {
            const std::lock_guard lock(mutex);
            start();
            queue.push_back({{}, std::move(source)});
        }
        wake.notify_one();
    }

    void sealInBackground()
    {
        {
            const std::lock_guard lock(mutex);
            if (!worker.joinable())
                return;
            queue.push_back({{}, {}, true});
        }
        wake.notify_one();
    }

    bool running()
    {
        const std::lock_guard lock(mutex);
        return worker.joinable();
    }

    // Waits until everything handed over is hashed.
    void drain()
    {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return queue.empty() && !busy; });
        if (failure)
            std::rethrow_exception(failure);
    }

    void start()
    {
        if (!worker.joinable())
            worker = std::thread([this] { run(); });
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            // A digest no one will ask for any more leaves its queue unread.
            if (stopping)
                return;
            Work work = std::move(queue.front());
            queue.pop_front();
            busy = true;
            lock.unlock();
            try {
                if (work.seal) {
                    rowSet->digest();
                } else if (work.rows) {
                    work.rows(rows);
                    rows.handOn();
                } else {
                    update(work.bytes);
                }
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            busy = false;
            if (!work.rows && !work.seal) {
                --buffersAhead;
                spare.push_back(std::move(work.bytes));
            }
            done.notify_all();
        }
    }

    static constexpr std::size_t kBuffersAhead = 8;
    EVP_MD_CTX* context;
    std::unique_ptr<RowSetDigest> rowSet; // for a digest that ignores the order
    CanonicalRows rows; // the thread's own, for the sources it reads
    std::thread worker;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<Work> queue;
    std::size_t buffersAhead = 0;
    std::vector<std::string> spare;
    std::exception_ptr failure;
    bool busy = false;
    bool stopping = false;
};

ResultDigest::ResultDigest(RowOrder order)
    : hash_(std::make_unique<Hash>(order))
    , rows_([this](std::string& buffer, bool full) { hash_->take(buffer, full); })
{
}

ResultDigest::~ResultDigest() = default;

void ResultDigest::addRowsInBackground(RowSource source)
{
    rows_.handOn();
    hash_->give(std::move(source));
}

void ResultDigest::addRows(RowSource source)
{
    if (!hash_->running()) {
        source(rows_);
        return;
    }
    rows_.handOn();
    hash_->give(std::move(source));
}

void ResultDigest::sealInBackground()
{
    if (!hash_->rowSet)
        return;
    rows_.handOn();
    hash_->sealInBackground();
}

void ResultDigest::takeBytes(std::string& bytes)
{
    rows_.handOn();
    if (bytes.empty())
        return;
    hash_->take(bytes, true);
    bytes.clear();
}

std::string ResultDigest::hex() const
{
    rows_.handOn();
    hash_->drain();
    if (hash_->rowSet) {
        const std::string digest = hash_->rowSet->digest();
        return hexOf(reinterpret_cast<const unsigned char*>(digest.data()), static_cast<unsigned int>(digest.size()));
    }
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
    if (trailKept())
        digest_.addBytes(bytes);
    size_ += bytes.size();
}

void ByteDigest::take(std::string& bytes)
{
    size_ += bytes.size();
    if (trailKept())
        digest_.takeBytes(bytes);
    else
        bytes.clear();
}

std::string ByteDigest::hex() const { return digest_.hex(); }

FileDigest digestOfFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    ByteDigest digest;
    std::string piece;
    while (in) {
        piece.resize(1 << 18);
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        piece.resize(static_cast<std::size_t>(in.gcount()));
        digest.take(piece);
    }
    if (!in.eof())
        throw std::runtime_error("cannot read " + file.string());
    return {digest.size(), digest.hex()};
}

} // namespace pellmor::data
