/*
 * Encodes the reading process's results into frames and decodes them on the import's side.
 * MessageWriter appends each message to a buffer: begin() writes a placeholder length and the kind
 * byte, the fields follow in little-endian, and end() patches the length. Whole frames go to the
 * pipe once 64 KiB are pending or when flush() is called. On the import's side, FrameBuffer cuts
 * the arriving bytes into frames, and each decode function reads one payload with PayloadReader in
 * exactly the order its writer wrote it, so table() and decodeTable must change together, field by
 * field.
 */
#include "tools/import/AccessWire.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace pellmor::importing::access {

namespace {

// end() flushes only after a whole frame, so the buffer can grow past this size by up to one
// frame, and the pipe sees no half frame from a size-triggered flush.
constexpr std::size_t kFlushAt = 64 * 1024;

// Reads a payload front to back, one field after another. Any read past the end throws, so a
// truncated payload fails as a garbled message instead of reading beyond its bytes.
class PayloadReader {
public:
    explicit PayloadReader(std::string_view payload) : payload_(payload) {}

    std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)[0]); }
    std::uint32_t u32()
    {
        const std::string_view b = take(4);
        std::uint32_t value = 0;
        // Builds the value from the last byte down, so the bytes 04 00 00 00 give 4.
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(b[i]);
        return value;
    }
    std::int64_t i64()
    {
        const std::string_view b = take(8);
        std::uint64_t value = 0;
        for (int i = 7; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(b[i]);
        // The cast back to signed restores negative values: eight 0xff bytes give -1.
        return static_cast<std::int64_t>(value);
    }
    // A 4-byte length, then that many bytes, returned as a view into the payload, so it lives only
    // as long as the payload.
    std::string_view bytes() { return take(u32()); }
    std::string text() { return std::string(bytes()); }

private:
    std::string_view take(std::size_t size)
    {
        // Compares the remaining size instead of position_ + size, so a huge length read from
        // damaged bytes cannot overflow the sum. position_ never passes the payload's size, so the
        // subtraction cannot wrap.
        if (payload_.size() - position_ < size)
            throw std::runtime_error("a garbled message from the Access reader");
        const std::string_view piece = payload_.substr(position_, size);
        position_ += size;
        return piece;
    }

    std::string_view payload_;
    std::size_t position_ = 0;
};

} // namespace

// The zero length is a placeholder that end() overwrites, and frameStart_ marks where it is.
void MessageWriter::begin(MessageKind kind)
{
    frameStart_ = buffer_.size();
    u32(0);
    u8(static_cast<std::uint8_t>(kind));
}

void MessageWriter::end()
{
    // The length counts the kind byte and the payload but not its own 4 bytes: a Done frame is 1 +
    // 8 = 9.
    const auto length = static_cast<std::uint32_t>(buffer_.size() - frameStart_ - 4);
    for (int i = 0; i < 4; ++i)
        buffer_[frameStart_ + i] = static_cast<char>(length >> (8 * i));
    if (buffer_.size() >= kFlushAt)
        flush();
}

void MessageWriter::u8(std::uint8_t value) { buffer_ += static_cast<char>(value); }

void MessageWriter::u32(std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        buffer_ += static_cast<char>(value >> (8 * i));
}

void MessageWriter::i64(std::int64_t value)
{
    const auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        buffer_ += static_cast<char>(bits >> (8 * i));
}

void MessageWriter::bytes(std::string_view value)
{
    u32(static_cast<std::uint32_t>(value.size()));
    buffer_ += value;
}

void MessageWriter::table(const AccessTableInfo& table)
{
    begin(MessageKind::Table);
    bytes(table.name);
    i64(table.rowCount);
    u32(static_cast<std::uint32_t>(table.columns.size()));
    for (const ImportColumn& column : table.columns) {
        bytes(column.name);
        // Type, precision and scale are narrowed to one byte each, and the length to 32 bits.
        // decodeTable widens them back in the same order.
        u8(static_cast<std::uint8_t>(column.type));
        u32(static_cast<std::uint32_t>(column.length));
        u8(static_cast<std::uint8_t>(column.precision));
        u8(static_cast<std::uint8_t>(column.scale));
        u8(column.notNull ? 1 : 0);
    }
    u32(static_cast<std::uint32_t>(table.uniqueIndexes.size()));
    for (const AccessIndex& index : table.uniqueIndexes) {
        bytes(index.name);
        u8(index.primaryKey ? 1 : 0);
        u32(static_cast<std::uint32_t>(index.columns.size()));
        for (const std::string& column : index.columns)
            bytes(column);
    }
    u32(static_cast<std::uint32_t>(table.warnings.size()));
    for (const std::string& warning : table.warnings)
        bytes(warning);
    bytes(table.linkedTo);
    // A presence byte, then, only when it is 1, four texts, two counted lists and the attachments
    // byte.
    u8(table.valuesOf ? 1 : 0);
    if (const auto& of = table.valuesOf) {
        for (const std::string* text : {&of->table, &of->column, &of->hiddenTable, &of->parentLink})
            bytes(*text);
        for (const auto* names : {&of->values, &of->key}) {
            u32(static_cast<std::uint32_t>(names->size()));
            for (const std::string& name : *names)
                bytes(name);
        }
        u8(of->attachments ? 1 : 0);
    }
    end();
}

void MessageWriter::row(const Row& row)
{
    begin(MessageKind::Row);
    u32(static_cast<std::uint32_t>(row.size()));
    for (const auto& value : row) {
        // The presence byte keeps NULL apart from an empty text, which is sent as 1 followed by a
        // zero length.
        u8(value ? 1 : 0);
        if (value)
            bytes(*value);
    }
    end();
}

void MessageWriter::failure(const std::string& table, std::int64_t row, const std::string& reason)
{
    begin(MessageKind::Failure);
    bytes(table);
    i64(row);
    bytes(reason);
    end();
}

void MessageWriter::done(std::int64_t rows)
{
    begin(MessageKind::Done);
    i64(rows);
    end();
}

void MessageWriter::flush()
{
    std::size_t written = 0;
    // write() may take only part of the buffer, so the loop resumes at the first unwritten byte.
    // EINTR is retried, and any other error throws; runChild catches that system_error and exits
    // with code 2.
    while (written < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + written, buffer_.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw std::system_error(errno, std::generic_category(), "the import stopped listening");
        written += static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

// Reads the fields in the order table() wrote them. A count read first drives each loop, and a
// count larger than the data fails in PayloadReader.
AccessTableInfo decodeTable(std::string_view payload)
{
    PayloadReader in(payload);
    AccessTableInfo table;
    table.name = in.text();
    table.rowCount = in.i64();
    for (std::uint32_t n = in.u32(); n > 0; --n) {
        ImportColumn column;
        column.name = in.text();
        column.type = static_cast<ColumnType>(in.u8());
        column.length = static_cast<int>(in.u32());
        column.precision = in.u8();
        column.scale = in.u8();
        column.notNull = in.u8() != 0;
        table.columns.push_back(std::move(column));
    }
    for (std::uint32_t n = in.u32(); n > 0; --n) {
        AccessIndex index;
        index.name = in.text();
        index.primaryKey = in.u8() != 0;
        for (std::uint32_t k = in.u32(); k > 0; --k)
            index.columns.push_back(in.text());
        table.uniqueIndexes.push_back(std::move(index));
    }
    for (std::uint32_t n = in.u32(); n > 0; --n)
        table.warnings.push_back(in.text());
    table.linkedTo = in.text();
    if (in.u8() != 0) {
        AccessValuesOf& of = table.valuesOf.emplace();
        for (std::string* text : {&of.table, &of.column, &of.hiddenTable, &of.parentLink})
            *text = in.text();
        for (auto* names : {&of.values, &of.key})
            for (std::uint32_t n = in.u32(); n > 0; --n)
                names->push_back(in.text());
        of.attachments = in.u8() != 0;
    }
    return table;
}

void decodeRow(std::string_view payload, Row& row)
{
    PayloadReader in(payload);
    // Resizing keeps the existing optionals, so strings from the previous row can reuse their
    // storage.
    row.resize(in.u32());
    for (auto& value : row) {
        if (in.u8() == 0) {
            value.reset();
            continue;
        }
        const std::string_view bytes = in.bytes();
        // assign() reuses the string's capacity, while emplace() creates a new string only where
        // the slot was NULL.
        if (value)
            value->assign(bytes);
        else
            value.emplace(bytes);
    }
}

FailureMessage decodeFailure(std::string_view payload)
{
    PayloadReader in(payload);
    FailureMessage failure;
    failure.table = in.text();
    failure.row = in.i64();
    failure.reason = in.text();
    return failure;
}

std::int64_t decodeDone(std::string_view payload) { return PayloadReader(payload).i64(); }

void FrameBuffer::append(const char* data, std::size_t size)
{
    // Drop what was read before growing, so the buffer holds at most one
    // unfinished frame plus the new bytes.
    if (read_ > 0) {
        bytes_.erase(0, read_);
        read_ = 0;
    }
    bytes_.append(data, size);
}

bool FrameBuffer::next(MessageKind& kind, std::string_view& payload)
{
    // A frame needs at least its 4 length bytes and the kind byte before anything can be read from
    // it.
    const std::size_t available = bytes_.size() - read_;
    if (available < 5)
        return false;
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i)
        length = (length << 8) | static_cast<unsigned char>(bytes_[read_ + i]);
    // A zero length would leave no room for the kind byte, so it can only come from damaged bytes.
    if (length == 0)
        throw std::runtime_error("a garbled message from the Access reader");
    // A frame not yet fully arrived waits for more bytes: with a length of 9 and 10 bytes
    // available, 6 < 9, so next() returns false.
    if (available - 4 < length)
        return false;
    kind = static_cast<MessageKind>(bytes_[read_ + 4]);
    // The payload is the frame without its kind byte, hence length - 1. It is a view into bytes_,
    // which the next append() erases from.
    payload = std::string_view(bytes_).substr(read_ + 5, length - 1);
    read_ += 4 + length;
    return true;
}

} // namespace pellmor::importing::access
