// A small reader over the text, one field at a time, since days and months
// may have one digit or two and the year two or four.
#include "tools/import/CsvMoment.h"

namespace pellmor::importing {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Walks the text with one index that each call moves past what it matched, so the day readers call
// number and take in the order the fields are written, and atEnd tells whether anything is left.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // A number of at least `fewest` and at most `most` digits; -1 when there is none.
    int number(std::size_t fewest, std::size_t most, std::size_t* length = nullptr)
    {
        // Reads at most `most` digits, then fails if fewer than `fewest` were read or a further
        // digit follows: "123" with most 2 reads 12, sees '3' and gives -1. The index stays after
        // the digits read even when it fails.
        std::size_t count = 0;
        int value = 0;
        while (at_ < text_.size() && count < most && isDigit(text_[at_])) {
            value = value * 10 + (text_[at_++] - '0');
            ++count;
        }
        if (length)
            *length = count;
        return count >= fewest && (at_ == text_.size() || !isDigit(text_[at_])) ? value : -1;
    }
    bool take(char c)
    {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool atEnd() const { return at_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

bool isDay(int year, int month, int day)
{
    // February allows 29 here; the last line narrows it to 28 outside leap years, so 29.02.2024 is
    // a day and 29.02.2023 is not.
    static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1])
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}

bool readGermanDay(Reader& reader, CsvMoment& moment)
{
    moment.day = reader.number(1, 2);
    if (moment.day < 0 || !reader.take('.'))
        return false;
    moment.month = reader.number(1, 2);
    if (moment.month < 0 || !reader.take('.'))
        return false;
    std::size_t digits = 0;
    // Two to four digits are read; a two-digit year becomes 2000–2029 below 30 (24 → 2024) or
    // 1930–1999 from 30 on, and three digits ("5.3.202") are refused.
    moment.year = reader.number(2, 4, &digits);
    if (digits == 2)
        moment.year += moment.year < 30 ? 2000 : 1900;
    return moment.year >= 0 && digits != 3;
}

bool readIsoDay(Reader& reader, CsvMoment& moment)
{
    // The ISO form has fixed widths, four, two and two digits, so "2024-3-5" is no date.
    moment.year = reader.number(4, 4);
    if (moment.year < 0 || !reader.take('-'))
        return false;
    moment.month = reader.number(2, 2);
    if (moment.month < 0 || !reader.take('-'))
        return false;
    moment.day = reader.number(2, 2);
    return moment.day >= 0;
}

bool readTime(Reader& reader, CsvMoment& moment)
{
    // The hour may have one digit, the minutes and the optional seconds two; without seconds the
    // second stays 0. Anything after the time ("14:30x") makes it no time.
    moment.hour = reader.number(1, 2);
    if (moment.hour < 0 || moment.hour > 23 || !reader.take(':'))
        return false;
    moment.minute = reader.number(2, 2);
    if (moment.minute < 0 || moment.minute > 59)
        return false;
    if (reader.take(':')) {
        moment.second = reader.number(2, 2);
        if (moment.second < 0 || moment.second > 59)
            return false;
    }
    moment.hasTime = true;
    return reader.atEnd();
}

void putDigits(char* at, int number, int count)
{
    // Fills `count` places from the right, so 5 with count 2 is "05".
    for (int k = count - 1; k >= 0; --k) {
        at[k] = static_cast<char>('0' + number % 10);
        number /= 10;
    }
}

} // namespace

std::optional<CsvMoment> readCsvMoment(std::string_view value)
{
    // The shortest date is 1.1.24; whatever does not start with a digit is none.
    if (value.size() < 6 || !isDigit(value.front()))
        return std::nullopt;
    // Only the ISO form has '-' at index 4; "15.03.2024" has '.' at index 2 and goes to the German
    // reader.
    const bool iso = value.size() >= 5 && value[4] == '-';
    Reader reader(value);
    CsvMoment moment;
    if (!(iso ? readIsoDay(reader, moment) : readGermanDay(reader, moment))
        || !isDay(moment.year, moment.month, moment.day))
        return std::nullopt;
    if (reader.atEnd())
        return moment;
    // 'T' between day and time is only taken in the ISO form.
    if (!(reader.take(' ') || (iso && reader.take('T'))) || !readTime(reader, moment))
        return std::nullopt;
    return moment;
}

void assignCsvMoment(std::string& out, const CsvMoment& moment, bool withTime)
{
    // The '-' fill already gives the separators at offsets 4 and 7; only the digits and the time's
    // separators are written over it.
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

} // namespace pellmor::importing
