// How a field's bytes become a value: plain, in a long-value page (memo,
// OLE) or as the stored result of a calculated column.
#include "tools/import/AccessMdbSession.h"

#include "tools/import/AccessValues.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace pellmor::importing::access {

namespace {

// readLittleEndian sign-extends a 4-byte value. The cast keeps the low 32 bits, so bytes ff ff ff
// ff give 4294967295, not -1.
std::uint32_t le32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(readLittleEndian(bytes, 4));
}

// Memo and OLE values: 12 bytes in the row (length and kind in the first 4,
// the page and row of the value in the next 4), the value inline after them,
// in one row of a long-value page, or in a chain of such rows each beginning
// with the page and row of the next.
void readLongValue(MdbHandle* mdb, const unsigned char* field, std::size_t size, std::string& out)
{
    // The header must lie wholly inside the field before its flag and pointer bytes are read.
    if (size < MDB_MEMO_OVERHEAD)
        throw std::runtime_error("its long value is shorter than its header");
    const std::uint32_t header = le32(field);
    // The low 30 bits are the length. Bit 31 marks an inline value, bit 30 a value in one
    // long-value row, and neither marks a chain. An inline value takes every byte after the
    // header, whatever the length says.
    const std::uint32_t length = header & 0x3fffffff;
    if (header & 0x80000000) {
        out.assign(reinterpret_cast<const char*>(field) + MDB_MEMO_OVERHEAD, size - MDB_MEMO_OVERHEAD);
        return;
    }
    std::uint32_t pageRow = le32(field + 4);
    void* page = nullptr;
    int start = 0;
    std::size_t rowSize = 0;
    if (header & 0x40000000) {
        // The row must hold at least length bytes; only the first length bytes are taken.
        if (mdb_find_pg_row(mdb, static_cast<int>(pageRow), &page, &start, &rowSize) != 0 || rowSize < length)
            throw std::runtime_error("its long value lies outside its page");
        out.assign(static_cast<const char*>(page) + start, length);
        return;
    }
    out.clear();
    // The reservation is capped at 16 MiB so a damaged length cannot reserve a huge buffer up
    // front. out still grows past it as chunks arrive.
    out.reserve(std::min<std::size_t>(length, 16 << 20));
    while (out.size() < length) {
        // A zero pointer ends the chain. Reaching it before length bytes are collected means the
        // value is cut short.
        if (pageRow == 0)
            throw std::runtime_error("its long value ends before its length");
        if (mdb_find_pg_row(mdb, static_cast<int>(pageRow), &page, &start, &rowSize) != 0 || rowSize <= 4)
            throw std::runtime_error("its long value lies outside its pages");
        const auto* chunk = static_cast<const unsigned char*>(page) + start;
        // Each chunk starts with the next pointer, and the data follows it. The last chunk is
        // trimmed to what is still missing. For example, with length 10 and chunks of 8 data
        // bytes, the second chunk adds only 2.
        out.append(reinterpret_cast<const char*>(chunk) + 4, std::min<std::size_t>(rowSize - 4, length - out.size()));
        // The loop ends once length is reached, even if the last chunk's pointer is not zero.
        pageRow = le32(chunk);
    }
}

} // namespace

// A yes/no column that is not calculated has no stored bytes: a set null bit means "0", otherwise
// "1". For all other values, null resets the optional. The field must then lie within the current
// page in mdb->pg_buf before it is decoded as a calculated or a stored value.
void MdbSession::decodeValue(const MdbField& field, const ColumnPlan& plan, std::optional<std::string>& value)
{
    if (plan.valueType == type::Boolean && !plan.calculated) { // the value is the null bit itself
        value = field.is_null ? "0" : "1";
        return;
    }
    if (field.is_null) {
        value.reset();
        return;
    }
    const auto size = static_cast<std::size_t>(field.siz);
    const auto pageSize = static_cast<std::size_t>(mdb->fmt->pg_size);
    // Negative start or size are rejected before the casts to size_t, which would otherwise wrap
    // and pass the page check.
    if (field.start < 0 || field.siz < 0 || static_cast<std::size_t>(field.start) + size > pageSize)
        throw std::runtime_error("its value lies outside its page");
    const unsigned char* bytes = mdb->pg_buf + field.start;
    if (plan.calculated)
        decodeCalculated(bytes, size, plan, value);
    else
        decodeStored(bytes, size, plan, value ? *value : value.emplace());
}

// A calculated column stores a header followed by its result; a memo-typed one first goes through
// the long-value reader. An empty result is null. Fixed-size types must have exactly their size,
// and the bytes are then decoded as a stored value of the same type.
void MdbSession::decodeCalculated(const unsigned char* bytes, std::size_t size, const ColumnPlan& plan,
                                        std::optional<std::string>& value)
{
    std::string longValue;
    std::string_view stored(reinterpret_cast<const char*>(bytes), size);
    if (plan.valueType == type::Memo) {
        readLongValue(mdb, bytes, size, longValue);
        stored = longValue;
    }
    const std::optional<std::string_view> result = calculatedResult(stored);
    if (!result) {
        value.reset();
        return;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(result->data());
    std::string& out = value ? *value : value.emplace();
    const auto exactly = [&](std::size_t length) {
        if (result->size() != length)
            throw std::runtime_error("its calculated value has " + std::to_string(result->size())
                                     + " bytes, not the " + std::to_string(length) + " of its type");
    };
    switch (plan.valueType) {
    case type::Boolean:
        // Yes is -1, as Access computes it.
        exactly(1);
        // Only 0 and 0xff (-1) are accepted; for example, 0x01 is rejected.
        if (data[0] != 0 && data[0] != 0xff)
            throw std::runtime_error("its calculated yes/no value is neither yes nor no");
        out = data[0] ? "1" : "0";
        return;
    case type::Decimal: {
        exactly(16);
        // The calculated decimal uses the 16-byte layout with its own scale byte, unlike the
        // 17-byte stored decimal that takes its scale from the column.
        std::optional<std::string> decimal = windowsDecimalText(data);
        if (!decimal)
            throw std::runtime_error("its calculated decimal has a scale beyond 28");
        out = std::move(*decimal);
        return;
    }
    // The text is decoded here directly because the memo's long value was already read above.
    // Passing it to decodeStored would treat the text as a long-value header.
    case type::Text: case type::Memo:
        text.decode(data, result->size(), out);
        return;
    case type::Byte:
        exactly(1);
        break;
    case type::Integer:
        exactly(2);
        break;
    case type::Long: case type::Single:
        exactly(4);
        break;
    case type::LargeNumber: case type::Currency: case type::Double: case type::DateTime:
        exactly(8);
        break;
    case type::Guid:
        exactly(16);
        break;
    default:
        break;
    }
    // The exact-size check above matters because decodeStored's need only checks a minimum length.
    decodeStored(data, result->size(), plan, out);
}

// Turns a field's bytes into text by the plan's type. need checks only a minimum, so extra bytes
// after a fixed-size value are ignored.
void MdbSession::decodeStored(const unsigned char* bytes, std::size_t size, const ColumnPlan& plan,
                                    std::string& out)
{
    const auto need = [&](std::size_t length) {
        if (size < length)
            throw std::runtime_error("its value is shorter than its type");
    };
    switch (plan.valueType) {
    case type::Byte:
        need(1);
        out = std::to_string(bytes[0]);
        break;
    case type::Integer:
        need(2);
        out = std::to_string(readLittleEndian(bytes, 2));
        break;
    // A complex column's own value is a 4-byte number. readValues matches it against the hidden
    // table's link column.
    case type::Long: case type::Complex:
        need(4);
        out = std::to_string(readLittleEndian(bytes, 4));
        break;
    case type::LargeNumber:
        need(8);
        out = std::to_string(readLittleEndian(bytes, 8));
        break;
    case type::Currency:
        need(8);
        out = currencyText(bytes);
        break;
    case type::Decimal:
        // One sign byte followed by four 32-bit words; the scale comes from the column's
        // definition.
        need(17);
        out = decimalText(bytes, plan.column.scale);
        break;
    case type::Single: {
        need(4);
        float single = 0;
        std::memcpy(&single, bytes, sizeof single);
        out = singleText(single);
        break;
    }
    case type::Double: case type::DateTime: {
        need(8);
        double number = 0;
        std::memcpy(&number, bytes, sizeof number);
        if (plan.valueType == type::Double) {
            out = realText(number);
        } else if (auto text = dateTimeText(number)) {
            out = std::move(*text);
        } else {
            throw std::runtime_error("it holds a date outside the years 100 to 9999");
        }
        break;
    }
    // No need check: extendedDateTimeText checks the length itself and rejects anything shorter
    // than its 41-byte form.
    case type::DateTimeExtended:
        if (auto text = extendedDateTimeText(std::string_view(reinterpret_cast<const char*>(bytes), size)))
            out = std::move(*text);
        else
            throw std::runtime_error("it holds no date of the Date/Time Extended form");
        break;
    case type::Guid:
        need(16);
        out = guidText(bytes);
        break;
    case type::Text:
        text.decode(bytes, size, out);
        break;
    case type::Memo: {
        std::string stored;
        readLongValue(mdb, bytes, size, stored);
        text.decode(reinterpret_cast<const unsigned char*>(stored.data()), stored.size(), out);
        break;
    }
    // OLE bytes are kept as they are, with no text decoding.
    case type::Ole:
        readLongValue(mdb, bytes, size, out);
        break;
    default: // type::Binary
        out.assign(reinterpret_cast<const char*>(bytes), size);
        break;
    }
}

} // namespace pellmor::importing::access
