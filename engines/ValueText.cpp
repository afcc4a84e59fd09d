/*
 * Turns the raw text of database values into display text under process-wide settings (a short
 * date format, a date separator and a decimal separator), each held in a function-local static
 * that the setters overwrite and every formatter reads. appendIsoDate checks the ISO shape, walks
 * the format expanding runs of d, m and y, then adds a time unless it is midnight. appendReal
 * rounds only text with more than 15 significant digits, and appendDecimal spells an exponent out
 * in plain digits. Both then swap the point for the decimal separator in the part they appended.
 */
#include "engines/ValueText.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <optional>

namespace pellmor::data {
namespace {

std::string& dateFormat()
{
    // Until setShortDateFormat is called, dates keep ISO order.
    static std::string format = "yyyy-mm-dd";
    return format;
}

std::optional<char>& separatorOverride()
{
    static std::optional<char> separator;
    return separator;
}

bool digits(std::string_view text, std::size_t from, std::size_t count)
{
    // Too short text fails before any index is read, so callers may test the shape without
    // checking sizes first.
    if (text.size() < from + count)
        return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Writes a run of the same format letter: "dd" gives two digits, "yyyy" four,
// "yy" the last two of the year.
void appendField(std::string& out, char letter, std::size_t run, std::string_view year,
                 std::string_view month, std::string_view day)
{
    switch (letter) {
    case 'd':
        // A single letter drops one leading zero: day "05" gives "5", while "15" stays "15".
        out += run >= 2 ? std::string(day) : std::string(day.substr(day[0] == '0' ? 1 : 0));
        break;
    case 'm':
        out += run >= 2 ? std::string(month) : std::string(month.substr(month[0] == '0' ? 1 : 0));
        break;
    // Any other letter is the year: "y" and "yy" give the last two digits ("2024" to "24"), three
    // or more letters give all four.
    default:
        out += run >= 3 ? std::string(year) : std::string(year.substr(2));
        break;
    }
}

} // namespace

void setShortDateFormat(std::string format) { dateFormat() = std::move(format); }
const std::string& shortDateFormat() { return dateFormat(); }

namespace {
char& dateSeparatorSetting()
{
    static char separator = '.';
    return separator;
}
} // namespace

void setDateSeparator(char separator) { dateSeparatorSetting() = separator; }
char dateSeparator() { return dateSeparatorSetting(); }

void setDecimalSeparator(char separator) { separatorOverride() = separator; }

char decimalSeparator()
{
    // Once set, the override wins over the locale for every later call.
    if (separatorOverride())
        return *separatorOverride();
    // The locale is asked once: the separator is read for every real shown.
    static const char system = [] {
        const QString point = QLocale::system().decimalPoint();
        // A locale point longer than one character or outside ASCII falls back to '.'.
        return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode()) : '.';
    }();
    return system;
}

std::string formatIsoDate(std::string_view iso)
{
    std::string out;
    appendIsoDate(out, iso);
    return out;
}

void appendIsoDate(std::string& out, std::string_view iso)
{
    // Only text whose first ten characters are yyyy-mm-dd in digits is rewritten; anything else,
    // empty text included, is appended as it came.
    if (!digits(iso, 0, 4) || iso.size() < 10 || iso[4] != '-' || !digits(iso, 5, 2) || iso[7] != '-'
        || !digits(iso, 8, 2)) {
        out += iso;
        return;
    }
    const std::string_view year = iso.substr(0, 4), month = iso.substr(5, 2), day = iso.substr(8, 2);
    const std::string& format = dateFormat();
    // Example: "dd.mm.yyyy" over "2024-03-15" yields dd, ".", mm, ".", yyyy, giving "15.03.2024".
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        if (c == 'd' || c == 'm' || c == 'y') {
            std::size_t run = 1;
            while (i + run < format.size() && format[i + run] == c)
                ++run;
            appendField(out, c, run, year, month, day);
            i += run;
        } else {
            out += c;
            ++i;
        }
    }
    std::string_view time = iso.substr(10);
    if (!time.empty() && (time[0] == ' ' || time[0] == 'T'))
        time.remove_prefix(1);
    if (time.size() >= 5 && digits(time, 0, 2) && time[2] == ':' && digits(time, 3, 2)) {
        // Eight characters are taken when there are that many, else five, and "06:30" is filled
        // out to "06:30:00"; anything after those eight is left out.
        const std::string_view clock = time.substr(0, time.size() >= 8 ? 8 : 5);
        // Midnight in either length shows the date alone.
        if (clock != "00:00:00" && clock != "00:00") {
            out += ' ';
            out += clock;
            if (clock.size() == 5)
                out += ":00";
        }
    }
}

namespace {

// Digits of the mantissa from the first one that is not zero.
int significantDigits(std::string_view number)
{
    // Point, sign and leading zeros are skipped but later zeros count: "0.000123" gives 3, "100"
    // gives 3, "50072.899999999994" gives 17.
    int count = 0;
    bool leading = true;
    for (const char c : number) {
        if (c == 'e' || c == 'E')
            break;
        if (c < '0' || c > '9')
            continue;
        if (leading && c == '0')
            continue;
        leading = false;
        ++count;
    }
    return count;
}

} // namespace

std::string formatReal(std::string_view shortest)
{
    std::string out;
    appendReal(out, shortest);
    return out;
}

namespace {

void useDecimalSeparator(std::string& out, std::size_t from)
{
    // Only characters from the given start are changed, so text already in out keeps its points.
    const char separator = decimalSeparator();
    if (separator != '.')
        for (std::size_t i = from; i < out.size(); ++i)
            if (out[i] == '.')
                out[i] = separator;
}

} // namespace

void appendDecimal(std::string& out, std::string_view digits)
{
    const std::size_t start = out.size();
    double value = 0;
    // A double's shortest text may take an exponent (1e+20); a decimal reads in plain digits.
    if (digits.find_first_of("eE") != std::string_view::npos
        && std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc()
        && std::isfinite(value)) {
        // Only exponent text that parses as a finite double comes here, so "1e+20" becomes
        // "100000000000000000000"; fixed notation of any finite double fits this buffer.
        char plain[400];
        const auto end = std::to_chars(plain, plain + sizeof plain, value, std::chars_format::fixed).ptr;
        out.append(plain, end);
    } else {
        out += digits;
    }
    useDecimalSeparator(out, start);
}

void appendReal(std::string& out, std::string_view shortest)
{
    constexpr int kShownDigits = 15;
    const std::size_t start = out.size();
    double value = 0;
    if (significantDigits(shortest) > kShownDigits
        && std::from_chars(shortest.data(), shortest.data() + shortest.size(), value).ec == std::errc()
        && std::isfinite(value)) {
        // Finite values over 15 digits are rewritten with 15 significant digits:
        // "50072.899999999994" becomes "50072.9"; general notation may choose an exponent for very
        // large or small values.
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general,
                                       kShownDigits).ptr;
        out.append(digits, end);
    } else {
        out += shortest;
    }
    useDecimalSeparator(out, start);
}

} // namespace pellmor::data
