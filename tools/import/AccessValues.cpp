/*
 * Turns raw Access field bytes into text. It reads little-endian integers, writes currency and
 * decimals as exact digit strings through scaledText, and writes floats in their shortest
 * round-trip form. Dates become "YYYY-MM-DD hh:mm:ss" via a civil-calendar conversion, GUIDs are
 * written in braces, and a calculated column's header is split from its result. Values that cannot
 * be represented yield nullopt or a runtime_error with a reason.
 */
#include "tools/import/AccessValues.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace pellmor::importing::access {

namespace {

// std::to_chars without a format gives the shortest text that reads back to the same value; 64
// chars hold any float or double.
template <typename T> std::string shortest(T value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian), after Howard
// Hinnant's days_from_civil inverse.
void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day)
{
    // Shifts the count so days run from 0000-03-01, which puts the leap day at the end of a year;
    // an era is 400 years of 146097 days. Tracing days 0: 719468 gives era 4 and dayOfEra 135080,
    // so yearOfEra 369, dayOfYear 306 and shiftedMonth 10, which is 1970-01-01.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

// Access's day 0 is 25569 days before the Unix epoch.
constexpr std::int64_t kAccessEpochFromUnix = -25569; // 1899-12-30
constexpr std::int64_t kFirstDayFromUnix = -719162;    // 0001-01-01
constexpr std::int64_t kExtendedLastDay = 3652058;     // 9999-12-31, counted from 0001-01-01
constexpr std::int64_t kMillisPerDay = 86400000;
constexpr std::int64_t kTicksPerDay = 864000000000;    // of 100 ns

// "2021-06-14 22:45:12" from the civil date and the seconds of the day.
std::string isoText(std::int64_t year, unsigned month, unsigned day, std::int64_t seconds)
{
    char text[48];
    const auto time = static_cast<int>(seconds);
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(year), month, day,
                  time / 3600, time / 60 % 60, time % 60);
    return text;
}

} // namespace

// bytes[size-1] is the most significant byte. Below 8 bytes, a set top bit fills the upper bits
// with ones. For example, 34 12 gives 4660 and fe ff gives -2.
std::int64_t readLittleEndian(const unsigned char* bytes, int size)
{
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    if (size < 8 && (bytes[size - 1] & 0x80))
        value |= ~std::uint64_t{0} << (8 * size);
    return static_cast<std::int64_t>(value);
}

std::string realText(double value) { return shortest(value); }

std::string singleText(float value) { return shortest(value); }

// Writes the magnitude's digits and pads with zeros so at least one digit precedes the point. A
// minus sign is added only when some digit is non-zero. For example, magnitude 5 at scale 4
// becomes "00005" and then "0.0005".
std::string scaledText(bool negative, unsigned __int128 magnitude, int scale)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (scale > 0) {
        if (digits.size() <= static_cast<std::size_t>(scale))
            digits.insert(0, static_cast<std::size_t>(scale) - digits.size() + 1, '0');
        digits.insert(digits.size() - static_cast<std::size_t>(scale), 1, '.');
    }
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    return negative && !zero ? "-" + digits : digits;
}

std::string currencyText(const unsigned char* bytes)
{
    const std::int64_t count = readLittleEndian(bytes, 8);
    // The magnitude of INT64_MIN does not fit int64, so negate as unsigned.
    const auto bits = static_cast<std::uint64_t>(count);
    // For example, a count of -15000 gives digits "15000" at scale 4, so the result is "-1.5000".
    const std::uint64_t magnitude = count < 0 ? 0 - bits : bits;
    return scaledText(count < 0, magnitude, 4);
}

std::string decimalText(const unsigned char* bytes, int scale)
{
    unsigned __int128 magnitude = 0;
    // Four 32-bit words follow the sign byte, most significant first. The uint32 cast discards
    // readLittleEndian's sign extension.
    for (int word = 0; word < 4; ++word)
        magnitude = (magnitude << 32) | static_cast<std::uint32_t>(readLittleEndian(bytes + 1 + 4 * word, 4));
    return scaledText((bytes[0] & 0x80) != 0, magnitude, scale);
}

std::optional<std::string> windowsDecimalText(const unsigned char* bytes)
{
    // Byte 2 is the scale, the top bit of byte 3 is the sign, and bytes 4–7 and 8–15 are the high
    // 32 and low 64 bits of a 96-bit magnitude.
    const int scale = bytes[2];
    if (scale > 28)
        return std::nullopt;
    const auto high = static_cast<std::uint32_t>(readLittleEndian(bytes + 4, 4));
    const auto low = static_cast<std::uint64_t>(readLittleEndian(bytes + 8, 8));
    const unsigned __int128 magnitude = (static_cast<unsigned __int128>(high) << 64) | low;
    return scaledText((bytes[3] & 0x80) != 0, magnitude, scale);
}

std::optional<std::string_view> calculatedResult(std::string_view stored)
{
    // The result's length is a 4-byte number at byte 16, and the result starts at byte 20. A
    // length of 0 means null. Subtracting 20 cannot wrap because the size was checked first.
    constexpr std::size_t kLengthAt = 16;
    constexpr std::size_t kResultAt = kLengthAt + 4;
    if (stored.size() < kResultAt)
        throw std::runtime_error("its calculated value is shorter than its header");
    const auto length = static_cast<std::uint32_t>(
        readLittleEndian(reinterpret_cast<const unsigned char*>(stored.data()) + kLengthAt, 4));
    if (length > stored.size() - kResultAt)
        throw std::runtime_error("its calculated value is shorter than the " + std::to_string(length)
                                 + " bytes it says it has");
    if (length == 0)
        return std::nullopt;
    return stored.substr(kResultAt, length);
}

std::optional<std::string> dateTimeText(double days)
{
    // Far beyond the year 9999 (2958465 days); checked before any conversion
    // to an integer could overflow.
    if (!std::isfinite(days) || std::fabs(days) > 1e7)
        return std::nullopt;
    // The day truncates toward zero and the time is counted from the absolute fraction. So -1.25
    // gives day -1 (1899-12-29) at 06:00:00.
    auto day = static_cast<std::int64_t>(std::trunc(days));
    auto millis = static_cast<std::int64_t>(std::llround(std::fabs(days - std::trunc(days)) * kMillisPerDay));
    // Rounding can reach a whole day. For example, a fraction of 0.9999999999 gives 86400000 ms
    // and moves to 00:00:00 of the next day.
    if (millis >= kMillisPerDay) {
        millis -= kMillisPerDay;
        ++day;
    }
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned dayOfMonth = 0;
    civilFromDays(day + kAccessEpochFromUnix, year, month, dayOfMonth);
    if (year < 100 || year > 9999)
        return std::nullopt;
    std::string text = isoText(year, month, dayOfMonth, millis / 1000);
    // Milliseconds are appended only when non-zero: 0.5 days plus 1 ms gives "12:00:00.001".
    if (millis % 1000 != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(millis % 1000));
        text += fraction;
    }
    return text;
}

std::optional<std::string> extendedDateTimeText(std::string_view stored)
{
    // "0000000000000737592:0000000000459000000:7" and a NUL: days since
    // 0001-01-01, ticks of 100 ns since midnight, the digits of a fraction
    // that Access shows (always 7 so far).
    const auto number = [&](std::size_t at, std::size_t length) -> std::optional<std::int64_t> {
        std::int64_t value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (stored[i] < '0' || stored[i] > '9')
                return std::nullopt;
            value = value * 10 + (stored[i] - '0');
        }
        return value;
    };
    // The fixed form has 19 digits, ':' at 19, 19 digits, ':' at 39 and at least one more byte.
    // Days may not pass 9999-12-31, and ticks must stay under one day.
    if (stored.size() < 41 || stored[19] != ':' || stored[39] != ':')
        return std::nullopt;
    const auto days = number(0, 19);
    const auto ticks = number(20, 19);
    if (!days || !ticks || *days > kExtendedLastDay || *ticks >= kTicksPerDay)
        return std::nullopt;
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned dayOfMonth = 0;
    civilFromDays(*days + kFirstDayFromUnix, year, month, dayOfMonth);
    char fraction[16];
    // Ticks divided by 10^7 give the seconds, and the remainder gives seven fraction digits. For
    // example, 459000000 ticks become 00:00:45.9000000.
    std::snprintf(fraction, sizeof fraction, ".%07lld", static_cast<long long>(*ticks % 10000000));
    return isoText(year, month, dayOfMonth, *ticks / 10000000) + fraction;
}

// For example, bytes 00 01 … 0f give {03020100-0504-0706-0809-0A0B0C0D0E0F}.
std::string guidText(const unsigned char* b)
{
    char text[40];
    // The first three groups are little-endian numbers, the last two bytes as they are.
    std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return std::string(text);
}

} // namespace pellmor::importing::access
