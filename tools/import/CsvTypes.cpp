// One reader per kind of value; the inference and the conversion of the
// second pass both go through them, so a column's type and its values can
// never disagree about what a number or a date is.
#include "tools/import/CsvTypes.h"

#include "config/Utf8.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace pellmor::importing {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Number {
    std::size_t integerDigits;
    std::size_t fractionDigits;
    char point; // '.' or ',', 0 for a whole number
};

// "-1234,50" → {4, 2, ','}. Digits are required on both sides of the point.
std::optional<Number> readNumber(std::string_view value)
{
    std::size_t i = 0;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        ++i;
    const std::size_t first = i;
    while (i < value.size() && isDigit(value[i]))
        ++i;
    const std::size_t integerDigits = i - first;
    if (integerDigits == 0 || (integerDigits > 1 && value[first] == '0'))
        return std::nullopt;
    if (i == value.size())
        return Number{integerDigits, 0, 0};
    const char point = value[i++];
    if (point != '.' && point != ',')
        return std::nullopt;
    const std::size_t fraction = i;
    while (i < value.size() && isDigit(value[i]))
        ++i;
    if (i == fraction || i != value.size())
        return std::nullopt;
    return Number{integerDigits, i - fraction, point};
}

bool fitsInt64(std::string_view value, const Number& number)
{
    if (number.integerDigits != 19)
        return number.integerDigits < 19;
    const std::string_view digits = value.substr(value.size() - 19);
    return digits <= (value.front() == '-' ? "9223372036854775808" : "9223372036854775807");
}

struct Moment {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool hasTime = false;
};

// The number written by `count` digits at `at`, or -1 when they are not all digits.
int digitsAt(std::string_view text, std::size_t at, std::size_t count)
{
    int number = 0;
    for (std::size_t k = at; k < at + count; ++k) {
        if (!isDigit(text[k]))
            return -1;
        number = number * 10 + (text[k] - '0');
    }
    return number;
}

bool isDay(int year, int month, int day)
{
    static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1])
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}

// "dd.mm.yyyy" or "yyyy-mm-dd", then optionally " hh:mm" or " hh:mm:ss"
// (ISO also with "T"); a day that does not exist (30.02.2024) is no date.
std::optional<Moment> readMoment(std::string_view value)
{
    if (value.size() < 10)
        return std::nullopt;
    Moment moment;
    bool iso = false;
    if (value[2] == '.' && value[5] == '.') {
        moment.day = digitsAt(value, 0, 2);
        moment.month = digitsAt(value, 3, 2);
        moment.year = digitsAt(value, 6, 4);
    } else if (value[4] == '-' && value[7] == '-') {
        iso = true;
        moment.year = digitsAt(value, 0, 4);
        moment.month = digitsAt(value, 5, 2);
        moment.day = digitsAt(value, 8, 2);
    } else {
        return std::nullopt;
    }
    if (!isDay(moment.year, moment.month, moment.day))
        return std::nullopt;
    if (value.size() == 10)
        return moment;
    const std::string_view time = value.substr(11);
    if (!(value[10] == ' ' || (iso && value[10] == 'T')) || (time.size() != 5 && time.size() != 8)
        || time[2] != ':' || (time.size() == 8 && time[5] != ':'))
        return std::nullopt;
    moment.hour = digitsAt(time, 0, 2);
    moment.minute = digitsAt(time, 3, 2);
    moment.second = time.size() == 8 ? digitsAt(time, 6, 2) : 0;
    if (moment.hour < 0 || moment.hour > 23 || moment.minute < 0 || moment.minute > 59 || moment.second < 0
        || moment.second > 59)
        return std::nullopt;
    moment.hasTime = true;
    return moment;
}

void putDigits(char* at, int number, int count)
{
    for (int k = count - 1; k >= 0; --k) {
        at[k] = static_cast<char>('0' + number % 10);
        number /= 10;
    }
}

// "YYYY-MM-DD", or "YYYY-MM-DD HH:MM:SS" with the time.
void assignMoment(std::string& out, const Moment& moment, bool withTime)
{
    out.assign(withTime ? 19 : 10, '-');
    char* text = out.data();
    putDigits(text, moment.year, 4);
    putDigits(text + 5, moment.month, 2);
    putDigits(text + 8, moment.day, 2);
    if (!withTime)
        return;
    text[10] = ' ';
    putDigits(text + 11, moment.hour, 2);
    text[13] = ':';
    putDigits(text + 14, moment.minute, 2);
    text[16] = ':';
    putDigits(text + 17, moment.second, 2);
}

int clampedInt(std::size_t number) { return static_cast<int>(std::min<std::size_t>(number, INT_MAX)); }

} // namespace

void CsvColumnType::observe(std::string_view value)
{
    if (value.empty())
        return;
    seen_ = true;
    longestBytes_ = std::max(longestBytes_, value.size());
    // No value has more characters than bytes: most values need no count.
    if (value.size() > longestCharacters_)
        longestCharacters_ = std::max(longestCharacters_, config::utf8::characterCount(value));
    if (integer_ || decimal_) {
        const std::optional<Number> number = readNumber(value);
        if (!number) {
            integer_ = decimal_ = false;
        } else {
            integer_ = integer_ && number->point == 0 && fitsInt64(value, *number);
            if (number->point != 0) {
                decimal_ = decimal_ && (point_ == 0 || point_ == number->point);
                point_ = number->point;
            }
            integerDigits_ = std::max(integerDigits_, number->integerDigits);
            fractionDigits_ = std::max(fractionDigits_, number->fractionDigits);
        }
    }
    if (date_ || dateTime_) {
        const std::optional<Moment> moment = readMoment(value);
        if (!moment)
            date_ = dateTime_ = false;
        else if (moment->hasTime)
            date_ = false;
    }
}

ImportColumn CsvColumnType::column(std::string name, CsvEncoding encoding) const
{
    ImportColumn column;
    column.name = std::move(name);
    if (!seen_) {
        column.type = ColumnType::Text;
    } else if (integer_) {
        column.type = ColumnType::Integer;
    } else if (decimal_ && point_ != 0) {
        column.type = ColumnType::Decimal;
        column.precision = clampedInt(integerDigits_ + fractionDigits_);
        column.scale = clampedInt(fractionDigits_);
    } else if (date_) {
        column.type = ColumnType::Date;
    } else if (dateTime_) {
        column.type = ColumnType::DateTime;
    } else {
        column.type = ColumnType::Text;
        column.length = clampedInt(encoding == CsvEncoding::Utf8 ? longestCharacters_ : longestBytes_);
    }
    return column;
}

bool csvIntegerValue(std::string_view value, std::string& out)
{
    const std::optional<Number> number = readNumber(value);
    if (!number || number->point != 0 || !fitsInt64(value, *number))
        return false;
    if (value.front() == '+')
        value.remove_prefix(1);
    out.assign(value);
    return true;
}

bool csvDecimalValue(std::string_view value, std::string& out)
{
    const std::optional<Number> number = readNumber(value);
    if (!number)
        return false;
    if (value.front() == '+')
        value.remove_prefix(1);
    out.assign(value);
    if (number->point == ',')
        out[out.size() - number->fractionDigits - 1] = '.';
    return true;
}

bool csvDateValue(std::string_view value, std::string& out)
{
    const std::optional<Moment> moment = readMoment(value);
    if (!moment || moment->hasTime)
        return false;
    assignMoment(out, *moment, false);
    return true;
}

bool csvDateTimeValue(std::string_view value, std::string& out)
{
    const std::optional<Moment> moment = readMoment(value);
    if (!moment)
        return false;
    assignMoment(out, *moment, true);
    return true;
}

} // namespace pellmor::importing
