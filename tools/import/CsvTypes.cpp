// One reader per kind of value; the inference and the conversion of the
// second pass both go through them, so a column's type and its values can
// never disagree about what a number or a date is.
#include "tools/import/CsvTypes.h"

#include "config/Utf8.h"
#include "tools/import/CsvMoment.h"
#include "tools/import/CsvText.h"
#include "tools/import/ProgressDisplay.h"

#include <algorithm>
#include <climits>

namespace pellmor::importing {
namespace {

// Index 0 is the comma reading and index 1 the point reading. marks_ and numbers in observe use
// the same order.
constexpr std::array<char, 2> kMarks{',', '.'};

// A value of two or more digits with a leading zero, such as "0815", is a code. The column then
// stays text, keeping its zeros. "0" alone and "-01" are not codes.
bool isCode(std::string_view value)
{
    if (value.size() < 2 || value.front() != '0')
        return false;
    return std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Sizes above INT_MAX become INT_MAX, so a huge count cannot wrap when stored as an int.
int clampedInt(std::size_t number) { return static_cast<int>(std::min<std::size_t>(number, INT_MAX)); }

std::string markName(char mark) { return std::string("\"") + mark + "\""; }

// "column N stays text: 2 of 9 values are not numbers: row 2 "n/a", row 4 "-""
std::string misfitNote(const std::string& name, const CsvColumnType::Misfits& misfits, std::int64_t values,
                       const std::string& what, CsvEncoding encoding)
{
    std::string note = "column " + name + " stays text: " + groupedNumber(misfits.count) + " of "
                       + groupedNumber(values) + " values " + (misfits.count == 1 ? "is " : "are ") + what;
    const char* separator = ": ";
    for (const auto& [row, value] : misfits.first) {
        note += separator + ("row " + std::to_string(row) + " \"" + csvShownValue(value, encoding) + "\"");
        separator = ", ";
    }
    return note;
}

} // namespace

// An exact match against the names csvGivenTypeName returns, so "integer" gives Integer. Any other
// spelling gives nullopt.
std::optional<CsvGivenType> parseCsvGivenType(std::string_view name)
{
    for (const CsvGivenType type : {CsvGivenType::Text, CsvGivenType::Integer, CsvGivenType::Decimal, CsvGivenType::Date})
        if (name == csvGivenTypeName(type))
            return type;
    return std::nullopt;
}

const char* csvGivenTypeName(CsvGivenType type)
{
    switch (type) {
    case CsvGivenType::Integer:
        return "integer";
    case CsvGivenType::Decimal:
        return "decimal";
    case CsvGivenType::Date:
        return "date";
    default:
        return "text";
    }
}

void CsvColumnType::Misfits::keep(std::int64_t row, std::string_view value)
{
    // A byte more than is shown tells that the value goes on.
    first.emplace_back(row, value.substr(0, kCsvShownBytes + 4));
}

bool CsvColumnType::observe(std::string_view value, std::int64_t row)
{
    // Empty values are NULL. They count toward neither values_ nor any misfit, and they fit every
    // given type.
    if (value.empty())
        return true;
    seen_ = true;
    ++values_;
    longestBytes_ = std::max(longestBytes_, value.size());
    // No value has more characters than bytes: most values need no count.
    if (value.size() > longestCharacters_)
        longestCharacters_ = std::max(longestCharacters_, config::utf8::characterCount(value));
    // A column given as Text, or already known to hold a code, needs no further reading of its
    // values.
    if (given_ == CsvGivenType::Text || code_)
        return true;
    if (isCode(value)) {
        code_ = true; // neither number nor date can the column be any more
        // A code breaks a given Integer, Decimal or Date type (Text returned earlier), but is no
        // error in a column with no given type.
        return !given_;
    }

    // Every number and every date starts with a digit or a sign: the words
    // of a text column are told at their first byte.
    const char first = value.front();
    if (!(first >= '0' && first <= '9') && first != '-' && first != '+') {
        marks_[0].misfits.add(row, value);
        marks_[1].misfits.add(row, value);
        marks_[0].integer = marks_[1].integer = false;
        notMoments_.add(row, value);
        return !given_;
    }

    const CsvCurrency currency = csvCurrency(value);
    const std::string_view bare = csvWithoutCurrency(value, currency);
    std::array<std::optional<CsvNumber>, 2> numbers;
    numbers[0] = readCsvNumber(bare, kMarks[0]);
    // Digits alone, with or without a sign, read alike with either mark.
    const bool digitsAlone = numbers[0] && !numbers[0]->fraction
                             && numbers[0]->integerDigits + (first == '-' || first == '+') == bare.size();
    numbers[1] = digitsAlone ? numbers[0] : readCsvNumber(bare, kMarks[1]);
    // The first value both marks accept, other than plain digits, is kept for the note that shows
    // how the chosen mark reads it.
    if (numbers[0] && numbers[1] && !digitsAlone && eitherWay_.empty())
        eitherWay_ = value.substr(0, kCsvShownBytes + 4);
    if ((numbers[0] || numbers[1]) && currency != CsvCurrency::None) {
        if (currency_ != CsvCurrency::None && currency_ != currency)
            numbers = {}; // amounts in two currencies are no one column of numbers
        else
            currency_ = currency;
    }
    if ((numbers[0] && !numbers[0]->fraction && !numbers[0]->fitsInt64)
        || (numbers[1] && !numbers[1]->fraction && !numbers[1]->fitsInt64))
        beyond64Bits_.add(row, value);
    for (std::size_t m = 0; m < kMarks.size(); ++m) {
        MarkReading& reading = marks_[m];
        const std::optional<CsvNumber>& number = numbers[m];
        if (!number) {
            reading.misfits.add(row, value);
            reading.integer = false;
            continue;
        }
        // The integer flag stays true only while every number read under this mark fits in 64
        // bits. fraction turns true once any number has one. The digit counts keep their maximum
        // over all values.
        reading.integer = reading.integer && number->fitsInt64;
        reading.fraction = reading.fraction || number->fraction;
        reading.integerDigits = std::max(reading.integerDigits, number->integerDigits);
        reading.fractionDigits = std::max(reading.fractionDigits, number->fractionDigits);
    }
    if (numbers[0] || numbers[1]) {
        notMoments_.add(row, value); // no number is a date: 1.234 is none, 1.2.34 no number
    } else if (const std::optional<CsvMoment> moment = readCsvMoment(value)) {
        time_ = time_ || moment->hasTime;
    } else {
        notMoments_.add(row, value);
    }

    // Judged on the readings gathered so far, not only on this value. Integer needs a mark under
    // which the column is still whole; Decimal needs any mark that still fits.
    switch (given_.value_or(CsvGivenType::Text)) {
    case CsvGivenType::Integer:
        return (marks_[0].fits() && marks_[0].integer) || (marks_[1].fits() && marks_[1].integer);
    case CsvGivenType::Decimal:
        return marks_[0].fits() || marks_[1].fits();
    case CsvGivenType::Date:
        return notMoments_.count == 0;
    default:
        return true;
    }
}

char CsvColumnType::onlyMark() const
{
    // Returns 0 when no value was seen, when the column holds a code, or when both marks fit or
    // both fail. A single mark is returned only when exactly one reads the column.
    if (!seen_ || code_ || marks_[0].fits() == marks_[1].fits())
        return 0;
    return marks_[0].fits() ? kMarks[0] : kMarks[1];
}

char CsvColumnType::mark(char fileMark) const
{
    if (given_ == CsvGivenType::Integer) {
        // Whole numbers given as such: the mark that reads every one as whole.
        const bool fileMarkWhole = reading(fileMark).fits() && reading(fileMark).integer;
        // If the file's mark does not read every value as whole, the other mark is used. With file
        // mark ',' that is '.'.
        return fileMarkWhole ? fileMark : fileMark == ',' ? '.' : ',';
    }
    const char only = onlyMark();
    return only ? only : fileMark;
}

ColumnType CsvColumnType::typeFor(char mark) const
{
    const MarkReading& number = reading(mark);
    const bool noGiven = !given_;
    // The order decides ties: Integer wins over Decimal, and Decimal over Date. Given types skip
    // the checks on the values.
    if (given_ == CsvGivenType::Text || (noGiven && (!seen_ || code_)))
        return ColumnType::Text;
    if (given_ == CsvGivenType::Integer || (noGiven && number.fits() && number.integer))
        return ColumnType::Integer;
    if (given_ == CsvGivenType::Decimal || (noGiven && number.fits() && number.fraction))
        return ColumnType::Decimal;
    if (given_ == CsvGivenType::Date || (noGiven && notMoments_.count == 0))
        return time_ ? ColumnType::DateTime : ColumnType::Date;
    return ColumnType::Text;
}

ImportColumn CsvColumnType::column(std::string name, CsvEncoding encoding, char fileMark) const
{
    ImportColumn column;
    column.name = std::move(name);
    const char mark = this->mark(fileMark);
    column.type = typeFor(mark);
    if (column.type == ColumnType::Decimal) {
        const MarkReading& number = reading(mark);
        // Precision and scale come from the widest parts over all values, which need not be one
        // value: "123,4" and "5,678" give integer 3 and fraction 3, so precision 6 and scale 3. A
        // Decimal column with no digits still gets precision 1.
        column.precision = std::max(1, clampedInt(number.integerDigits + number.fractionDigits));
        column.scale = clampedInt(number.fractionDigits);
    } else if (column.type == ColumnType::Text) {
        // For Windows-1252 each byte is one character, so the byte count serves as the length.
        column.length = clampedInt(encoding == CsvEncoding::Utf8 ? longestCharacters_ : longestBytes_);
    }
    return column;
}

std::vector<std::string> CsvColumnType::notes(const std::string& name, CsvEncoding encoding, char fileMark) const
{
    std::vector<std::string> notes;
    const ColumnType type = typeFor(mark(fileMark));
    if ((type == ColumnType::Integer || type == ColumnType::Decimal) && currency_ != CsvCurrency::None)
        notes.push_back("column " + name + ": the currency sign " + csvCurrencyName(currency_)
                        + " is left out of its values");
    if ((type == ColumnType::Integer || type == ColumnType::Decimal) && !eitherWay_.empty() && !onlyMark()) {
        const char mark = this->mark(fileMark);
        std::string read;
        csvNumberValue(eitherWay_, mark, false, read);
        notes.push_back("column " + name + " is read with the decimal mark " + markName(mark) + " of the file, by which \""
                        + csvShownValue(eitherWay_, encoding) + "\" is " + read);
    }
    // The notes below explain why a column stays text, so they cover only columns that were
    // inferred as text and that hold non-code values.
    if (type != ColumnType::Text || given_ || code_ || !seen_)
        return notes;
    const MarkReading& read = reading(mark(fileMark));
    if (read.fits() && !read.fraction && beyond64Bits_.count > 0) {
        notes.push_back(misfitNote(name, beyond64Bits_, values_, "beyond the whole numbers of 64 bits", encoding));
        return notes;
    }
    // The kind of value most of the column's values are, when most are one;
    // numbers that fit either mark alike are named without one.
    const Misfits& comma = reading(',').misfits;
    const Misfits& point = reading('.').misfits;
    // The number misfits are those of the mark with fewer; on a tie, those of the file's mark.
    const Misfits& numbers = comma.count != point.count ? (comma.count < point.count ? comma : point) : reading(fileMark).misfits;
    const bool markMatters = comma.count != point.count || comma.first != point.first;
    const bool dates = notMoments_.count < numbers.count;
    const Misfits& fewest = dates ? notMoments_ : numbers;
    // A note is written only when misfits are a minority. 2 misfits of 9 values: 2 < 7, so a note
    // is written. 5 of 9: 5 >= 4, so there is none.
    if (fewest.count == 0 || fewest.count >= values_ - fewest.count)
        return notes;
    const bool one = fewest.count == 1;
    std::string kind = dates ? (one ? "a date" : "dates") : (one ? "a number" : "numbers");
    if (!dates && markMatters)
        kind += " with the decimal mark " + markName(&numbers == &comma ? ',' : '.');
    notes.push_back(misfitNote(name, fewest, values_, "not " + kind, encoding));
    return notes;
}

char csvFileMark(const std::vector<CsvColumnType>& columns, char separator)
{
    std::size_t commas = 0;
    std::size_t points = 0;
    for (const CsvColumnType& column : columns) {
        const char only = column.onlyMark();
        commas += only == ',';
        points += only == '.';
    }
    // The mark with the most columns that read only by it wins. With separator ';', two columns
    // for ',' and one for '.' give ','. On a tie the mark is '.' when the separator is ',',
    // otherwise ','.
    if (commas != points)
        return commas > points ? ',' : '.';
    return separator == ',' ? '.' : ',';
}

bool csvDateValue(std::string_view value, std::string& out)
{
    const std::optional<CsvMoment> moment = readCsvMoment(value);
    // A value with a time of day is not a Date value, even though DateTime accepts it.
    if (!moment || moment->hasTime)
        return false;
    assignCsvMoment(out, *moment, false);
    return true;
}

bool csvDateTimeValue(std::string_view value, std::string& out)
{
    const std::optional<CsvMoment> moment = readCsvMoment(value);
    if (!moment)
        return false;
    assignCsvMoment(out, *moment, true);
    return true;
}

} // namespace pellmor::importing
