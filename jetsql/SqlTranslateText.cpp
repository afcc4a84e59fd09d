// Date literals and the kinds of CAST types, as every target reads them.
#include "jetsql/SqlTranslateCore.h"

#include "jetsql/SqlToken.h"

#include "jetsql/SqlError.h"
#include "jetsql/SqlText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace pellmor::jetsql {

namespace {

// Reads the digits at text[at…] into value; false when there are none.
bool readNumber(std::string_view text, std::size_t& at, int& value)
{
    // std::from_chars stops at the first character it cannot use; a number too large for int gives
    // result_out_of_range, so it counts as no number and the literal is refused.
    const char* begin = text.data() + at;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error != std::errc() || end == begin)
        return false;
    at += static_cast<std::size_t>(end - begin);
    return true;
}

// Consumes c only when it is the next character; otherwise at stays where it was.
bool skip(std::string_view text, std::size_t& at, char c)
{
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

// Only spaces are skipped, not tabs.
void skipBlanks(std::string_view text, std::size_t& at)
{
    while (at < text.size() && text[at] == ' ')
        ++at;
}

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Needs month from 1 to 12; the caller's condition tests the month before it reaches this
    // call.
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

} // namespace

// Reads yyyy-mm-dd or m/d/y, optionally followed by h:mm[:ss] with AM or PM, and returns it quoted
// as 'YYYY-MM-DD[ HH:MM:SS]'; #1/5/24 3:07 PM# gives '2024-01-05 15:07:00'.
std::string isoDateLiteral(std::string_view written, Position at)
{
    const auto refuse = [&] {
        throw SqlSyntaxError(at.line, at.column, "not a date: #" + std::string(written) + "#");
    };
    std::size_t i = 0;
    skipBlanks(written, i);
    int year = 0, month = 0, day = 0;
    int first = 0;
    if (!readNumber(written, i, first))
        refuse();
    // A dash after the first number means the year comes first; otherwise the order is
    // month/day/year.
    if (skip(written, i, '-')) {
        year = first;
        if (!readNumber(written, i, month) || !skip(written, i, '-') || !readNumber(written, i, day))
            refuse();
    } else {
        month = first;
        if (!skip(written, i, '/') || !readNumber(written, i, day) || !skip(written, i, '/'))
            refuse();
        // The window applies only to years written with one or two digits; #1/5/0024# keeps 24 and
        // is refused below as under 100.
        const std::size_t yearStart = i;
        if (!readNumber(written, i, year))
            refuse();
        // #1/5/24# is 2024 and #1/5/67# 1967: Jet's window for two-digit years.
        if (i - yearStart <= 2)
            year += year < 30 ? 2000 : 1900;
    }
    // The day is checked against the month, so #2/29/2023# is refused and #2/29/2024# is accepted.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        refuse();
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    std::string iso = text;

    skipBlanks(written, i);
    // Anything left after the date must be a time.
    if (i < written.size()) {
        int hour = 0, minute = 0, second = 0;
        if (!readNumber(written, i, hour) || !skip(written, i, ':') || !readNumber(written, i, minute))
            refuse();
        // Seconds are optional, but a second colon must be followed by digits.
        if (skip(written, i, ':') && !readNumber(written, i, second))
            refuse();
        skipBlanks(written, i);
        const std::string_view rest = written.substr(i);
        const auto is = [&rest](std::string_view word) {
            // OR with 0x20 lowercases ASCII letters, so the word must be given in lowercase and
            // "Pm" or "PM" match "pm".
            if (rest.size() != word.size())
                return false;
            for (std::size_t k = 0; k < word.size(); ++k)
                if ((rest[k] | 0x20) != word[k])
                    return false;
            return true;
        };
        // 12:30 AM is half past midnight, 12:30 PM half past noon.
        if (is("am") || is("pm")) {
            if (hour < 1 || hour > 12)
                refuse();
            // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
            hour = hour % 12 + (is("pm") ? 12 : 0);
        } else if (!rest.empty()) {
            refuse();
        }
        // Without AM or PM the hour may run from 0 to 23.
        if (hour > 23 || minute > 59 || second > 59)
            refuse();
        std::snprintf(text, sizeof text, " %02d:%02d:%02d", hour, minute, second);
        iso += text;
    }
    return sqlQuoted(iso);
}

CastKind castKind(const std::string& jetType)
{
    std::string base;
    // Only the name before the first '(' or space counts, lowercased: "VARCHAR(50)" is read as
    // "varchar".
    for (char c : jetType) {
        if (c == '(' || c == ' ')
            break;
        base += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Date and time types are counted as text.
    static constexpr std::string_view text[] = {"text", "varchar", "char", "nvarchar", "nchar", "memo",
                                                "longtext", "string", "datetime", "date", "time"};
    static constexpr std::string_view integer[] = {"integer", "int", "long", "short", "smallint",
                                                   "byte", "tinyint", "counter", "autoincrement", "bit",
                                                   "yesno", "logical", "bigint"};
    static constexpr std::string_view real[] = {"double", "float", "single", "real"};
    static constexpr std::string_view numeric[] = {"decimal", "numeric", "currency", "money"};
    const auto in = [&base](const auto& names) {
        return std::find(std::begin(names), std::end(names), base) != std::end(names);
    };
    if (in(text))
        return CastKind::Text;
    if (in(integer))
        return CastKind::Integer;
    if (in(real))
        return CastKind::Real;
    if (in(numeric))
        return CastKind::Decimal;
    // A name in none of the lists, or an empty one, gives Other.
    return CastKind::Other;
}

} // namespace pellmor::jetsql
