// The messages the reading process (AccessWorker.h) sends to the import: a
// table's definition, a row, a failure, the end. Each is a frame of 4 bytes
// of length (little-endian, kind and payload), a kind byte and the payload.
// Both ends are this same program, so the encoding needs no version. A value
// is a presence byte, then a 4-byte length and the bytes: NULL and an empty
// text stay apart.
#pragma once

#include "tools/import/AccessSchema.h"
#include "tools/import/ImportSource.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pellmor::importing::access {

enum class MessageKind : std::uint8_t { Table = 1, Row = 2, Failure = 3, Done = 4 };

// Buffers frames and writes them to a pipe; used in the reading process only.
class MessageWriter {
public:
    explicit MessageWriter(int fd) : fd_(fd) {}
    void table(const AccessTableInfo& table);
    void row(const Row& row);
    void failure(const std::string& table, std::int64_t row, const std::string& reason);
    void done(std::int64_t rows);
    // Writes what is buffered. Throws std::system_error when the import has
    // stopped listening (it failed or was interrupted).
    void flush();

private:
    void begin(MessageKind kind);
    void end();
    void u8(std::uint8_t value);
    void u32(std::uint32_t value);
    void i64(std::int64_t value);
    void bytes(std::string_view value);

    int fd_;
    std::string buffer_;
    std::size_t frameStart_ = 0;
};

struct FailureMessage {
    std::string table;
    std::int64_t row = 0;
    std::string reason;
};

AccessTableInfo decodeTable(std::string_view payload);
// Fills row (resized to the values sent), reusing its strings' storage.
void decodeRow(std::string_view payload, Row& row);
FailureMessage decodeFailure(std::string_view payload);
std::int64_t decodeDone(std::string_view payload);

// Cuts a byte stream into frames.
class FrameBuffer {
public:
    void append(const char* data, std::size_t size);
    // The next whole frame; the payload stays valid until the next append.
    bool next(MessageKind& kind, std::string_view& payload);

private:
    std::string bytes_;
    std::size_t read_ = 0;
};

} // namespace pellmor::importing::access
