#include "export/CellValue.h"

#include "engines/Snapshot.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace pellmor::exporting {
namespace {

// A double holds every whole number up to 2^53 exactly; 2^53 + 1 already
// reads back as 2^53. A larger one would come out of the spreadsheet with
// other last digits than the database holds (an installation or document
// number, say), so it stays text, where every digit stays as it is.
constexpr std::int64_t kExactWholeNumbers = std::int64_t(1) << 53;

std::optional<double> exactNumber(data::ValueType type, std::string_view raw)
{
    const char* const end = raw.data() + raw.size();
    if (type == data::ValueType::Integer) {
        std::int64_t whole = 0;
        const auto read = std::from_chars(raw.data(), end, whole);
        if (read.ec != std::errc() || read.ptr != end || whole > kExactWholeNumbers || whole < -kExactWholeNumbers)
            return std::nullopt;
        return static_cast<double>(whole);
    }
    // A real's raw text is the shortest that reads back as its double, so
    // the double read here is the value itself. Infinity and NaN, which the
    // server may give, have no cell of their own.
    double real = 0;
    const auto read = std::from_chars(raw.data(), end, real);
    if (read.ec != std::errc() || read.ptr != end || !std::isfinite(real))
        return std::nullopt;
    return real;
}

// The digits text[from, from + count) as a number, or -1.
int digits(std::string_view text, std::size_t from, std::size_t count)
{
    if (text.size() < from + count)
        return -1;
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// "ss" or "ss.fff…" of a time, read into date.second.
bool readSeconds(std::string_view text, CellDate& date)
{
    const int whole = digits(text, 0, 2);
    if (whole < 0 || whole > 59)
        return false;
    if (text.size() == 2) {
        date.second = whole;
        return true;
    }
    const std::string_view fraction = text.substr(3);
    if (text[2] != '.' || fraction.empty()
        || fraction.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), date.second);
    return read.ec == std::errc() && read.ptr == text.data() + text.size();
}

// "yyyy-mm-dd", optionally followed by " hh:mm", " hh:mm:ss" or
// " hh:mm:ss.fff" (or a "T" for the blank), on a day the spreadsheet has:
// from 1900-01-01, its first, on.
std::optional<CellDate> spreadsheetDate(std::string_view iso)
{
    CellDate date;
    date.year = digits(iso, 0, 4);
    date.month = digits(iso, 5, 2);
    date.day = digits(iso, 8, 2);
    if (date.year < 1900 || date.month < 1 || date.month > 12 || date.day < 1 || iso[4] != '-' || iso[7] != '-'
        || date.day > daysInMonth(date.year, date.month))
        return std::nullopt;
    std::string_view time = iso.substr(10);
    if (time.empty())
        return date;
    if (time[0] != ' ' && time[0] != 'T')
        return std::nullopt;
    time.remove_prefix(1);
    date.hour = digits(time, 0, 2);
    date.minute = digits(time, 3, 2);
    if (date.hour < 0 || date.hour > 23 || date.minute < 0 || date.minute > 59 || time[2] != ':')
        return std::nullopt;
    time.remove_prefix(5);
    if (time.empty())
        return date;
    if (time[0] != ':' || !readSeconds(time.substr(1), date))
        return std::nullopt;
    return date;
}

} // namespace

CellValue cellValue(const data::Snapshot& snapshot, int row, int column)
{
    CellValue cell;
    const data::ValueType type = snapshot.type(row, column);
    const std::string_view raw = snapshot.raw(row, column);
    switch (type) {
    case data::ValueType::Null:
        return cell;
    case data::ValueType::Integer:
    case data::ValueType::Real:
        if (const auto number = exactNumber(type, raw)) {
            cell.kind = CellValue::Kind::Number;
            cell.number = *number;
            return cell;
        }
        break;
    case data::ValueType::Text:
        if (!snapshot.columns()[column].isDate)
            break;
        if (const auto date = spreadsheetDate(raw)) {
            cell.kind = CellValue::Kind::Date;
            cell.date = *date;
            const bool midnight = date->hour == 0 && date->minute == 0 && date->second == 0;
            cell.numberFormat = midnight ? kDateFormat : kDateTimeFormat;
            return cell;
        }
        break;
    case data::ValueType::Blob:
        break;
    }
    // What the grid shows: a date the spreadsheet has no day for in the
    // short date form, every digit of a number too large for a double.
    cell.kind = CellValue::Kind::Text;
    cell.text = snapshot.text(row, column);
    return cell;
}

} // namespace pellmor::exporting
