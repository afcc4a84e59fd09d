// The type of a CSV column, learnt from every one of its values in the whole
// file, and its values turned into the form that type names. A column is
//   Integer  when every value is a whole number that fits 64 bits, without a
//            leading zero ("0" and "-5" are fine, "007" is a code: Text);
//   Decimal  when every value is a number and some have a decimal part; the
//            digits stay exact ("1.234,50" → "1234.50"), never passing through
//            a double;
//   Date     when every value is a day, "15.03.2024", "5.3.24" or "2024-03-15" (→ "2024-03-15");
//   DateTime when every value is a day, some with a time "15.03.2024 06:30",
//            "2024-03-15 06:30:15" or "2024-03-15T06:30:15" (→ "2024-03-15 06:30:00"),
//            a day alone being midnight, as the program's own download writes it;
//   Text     otherwise, and when the column holds no value at all.
// Numbers are read as CsvNumber.h and dates as CsvMoment.h have it. Which mark
// is a column's decimal mark is what its values say; where they could be read
// either way ("1.234"), the file's decimal mark decides. Values are taken as
// written: " 42" with its blank is text.
//
// A column that stays text though most of its values are numbers or dates
// keeps count of the values that are not, and of the first three of them, so
// that the import can say why; a type given for the column (--column) turns
// the first value that does not fit it into a failure instead.
#pragma once

#include "tools/import/CsvDialect.h"
#include "tools/import/CsvNumber.h"
#include "tools/import/ImportSource.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellmor::importing {

// The types a column can be given on the command line: "text", "integer",
// "decimal", "date" (a date with a time where the values have one).
enum class CsvGivenType { Text, Integer, Decimal, Date };
std::optional<CsvGivenType> parseCsvGivenType(std::string_view name);
const char* csvGivenTypeName(CsvGivenType type);

class CsvColumnType {
public:
    // Values that do not fit a kind of value: how many, and the first three
    // with their rows, as a note shows them.
    struct Misfits {
        std::int64_t count = 0;
        std::vector<std::pair<std::int64_t, std::string>> first; // row and value, at most three
        void add(std::int64_t row, std::string_view value)
        {
            if (++count <= 3)
                keep(row, value);
        }
        void keep(std::int64_t row, std::string_view value);
    };

    explicit CsvColumnType(std::optional<CsvGivenType> given = std::nullopt) : given_(given) {}

    // One value of the column, from data row `row`. An empty one says nothing
    // about the type. False when the value does not fit the given type, as
    // the values before it are read.
    bool observe(std::string_view value, std::int64_t row);
    std::optional<CsvGivenType> given() const { return given_; }
    // The decimal mark only that can read all of the column's numbers; 0 when
    // either can, or the column is no number.
    char onlyMark() const;
    // The decimal mark the column's values are read with in a file whose mark is `fileMark`.
    char mark(char fileMark) const;
    // The column as its values allow it; a Text column's length is its
    // longest value in characters of the file's encoding.
    ImportColumn column(std::string name, CsvEncoding encoding, char fileMark) const;
    // What the import says about the column: why it stays text though most of
    // its values are numbers or dates, that a currency sign is left out, which
    // mark read numbers that either could.
    std::vector<std::string> notes(const std::string& name, CsvEncoding encoding, char fileMark) const;

private:
    struct MarkReading {
        Misfits misfits; // values that are no number with this mark
        bool integer = true;
        bool fraction = false;
        std::size_t integerDigits = 0;
        std::size_t fractionDigits = 0;
        bool fits() const { return misfits.count == 0; }
    };
    const MarkReading& reading(char mark) const { return marks_[mark == ',' ? 0 : 1]; }
    ColumnType typeFor(char mark) const;

    std::optional<CsvGivenType> given_;
    bool seen_ = false;
    bool code_ = false; // a value is digits with a leading zero: a code, and the column text
    std::int64_t values_ = 0;
    std::array<MarkReading, 2> marks_; // ',' and '.'
    Misfits notMoments_;
    Misfits beyond64Bits_; // whole numbers too large for an Integer column
    bool time_ = false;
    CsvCurrency currency_ = CsvCurrency::None;
    std::string eitherWay_; // the first number that reads differently with either mark ("1.234")
    std::size_t longestBytes_ = 0;
    std::size_t longestCharacters_ = 0; // when the bytes are UTF-8
};

// The file's decimal mark: the one its columns that can be read one way only
// agree on, by majority; on a tie, "," in a file separated by ";" or tabs (a
// German export, the program's own download) and "." in one separated by ",".
char csvFileMark(const std::vector<CsvColumnType>& columns, char separator);

// Set out to the value in the form of the type and return true, or return
// false when the value is not of that type. A Date value is a day alone; a
// DateTime value may be a day alone (midnight).
bool csvDateValue(std::string_view value, std::string& out);
bool csvDateTimeValue(std::string_view value, std::string& out);

} // namespace pellmor::importing
