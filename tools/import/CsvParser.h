// Splits CSV text into records and fields, one record at a time, over input
// that arrives in blocks of any size (a record may span several blocks).
//
// Quoting after RFC 4180: a field that starts with a quotation mark runs to the
// next lone quotation mark and may hold separators and line breaks; a doubled
// quotation mark inside stands for one. With ';' as separator the line
//   4711;"Müller; Hans";"say ""hi"""
// has the three fields 4711 | Müller; Hans | say "hi".
// A quotation mark inside a field that did not start with one is an ordinary
// character (5" pipe). Lines end with CR LF, LF or CR alike; a line break inside
// quotes is kept as written. Lines holding nothing at all are skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pellmor::importing {

// A fault in the structure of the text; what() is the reason, naming the line
// of the file where it lies.
class CsvSyntaxError : public std::runtime_error {
public:
    enum class Kind { UnclosedQuote, TextAfterQuote, RecordTooLong, TooManyFields };
    CsvSyntaxError(Kind kind, std::int64_t line, const std::string& reason)
        : std::runtime_error(reason), kind_(kind), line_(line)
    {
    }
    Kind kind() const { return kind_; }
    std::int64_t line() const { return line_; }

private:
    Kind kind_;
    std::int64_t line_;
};

class CsvParser {
public:
    // Hands the next block of the input; an empty block ends it. A block stays
    // valid until the next call.
    using Input = std::function<std::string_view()>;

    // Bounds that keep memory small whatever the file holds: a quotation mark
    // left open would otherwise gather the rest of a large file into one field.
    // SQLite allows no more than 32767 columns in a table.
    static constexpr std::size_t kMaxRecordBytes = std::size_t(64) << 20;
    static constexpr std::size_t kMaxFields = 32767;

    CsvParser(char separator, Input input);

    // Reads the next record; false at the end of the input. Throws
    // CsvSyntaxError for a quotation mark never closed, text after a closing
    // one, or a record beyond the bounds above.
    bool next();

    std::size_t fieldCount() const { return ends_.size(); }
    // The field's value without its quotation marks, doubled ones made single.
    std::string_view field(std::size_t index) const
    {
        const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(bytes_.data() + begin, ends_[index] - begin);
    }
    // Whether the field was written in quotation marks ("" is an empty text).
    bool quoted(std::size_t index) const { return quoted_[index] != 0; }
    // The line of the file (from 1) where the current record begins.
    std::int64_t line() const { return recordLine_; }

private:
    bool refill();
    void append(const char* begin, const char* end);
    // Appends the bytes up to the next stop byte to the field, in one piece;
    // false when the block ends first.
    bool takeRunUntil(const std::array<bool, 256>& stops);
    void endField(bool quoted);
    void lineBreak(char c);
    [[noreturn]] void tooLong() const;

    char separator_;
    Input input_;
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    // The values of the current record back to back, their ends and quoting:
    // reused from record to record, so reading allocates nothing once warm.
    std::string bytes_;
    std::vector<std::size_t> ends_;
    std::vector<unsigned char> quoted_;
    // Bytes that end a run of an unquoted or a quoted field.
    std::array<bool, 256> unquotedStops_{};
    std::array<bool, 256> quotedStops_{};
    std::int64_t line_ = 1;
    std::int64_t recordLine_ = 0;
    std::int64_t quoteLine_ = 0; // where the open quoted field began, 0 outside one
    bool afterCr_ = false;       // an LF right after a CR ends no further line
};

} // namespace pellmor::importing
