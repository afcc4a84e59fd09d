// Access values as stored in a row (little-endian bytes) turned into the text
// forms of ImportSource.h. Exact where the column is exact: currency and
// decimal values are scaled integers and stay integers until they are text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellmor::importing::access {

std::int64_t readLittleEndian(const unsigned char* bytes, int size); // sign-extended

// The shortest text that reads back as the same value: a Single as the
// single it is ("0.1", not the "0.10000000149011612" of its double).
std::string realText(double value);
std::string singleText(float value);

// A whole number of 10^-scale as decimal text: (12345, 2) → "123.45",
// (-5, 3) → "-0.005", (7, 0) → "7".
std::string scaledText(bool negative, unsigned __int128 magnitude, int scale);

// Currency: 8 bytes, a signed count of 1/10000: "4444.0000", "-0.0001".
std::string currencyText(const unsigned char* bytes);

// Decimal: 17 bytes, a sign byte (0x80 negative) and a 128-bit count of
// 10^-scale as four 32-bit words, the most significant first, each of them
// little-endian.
std::string decimalText(const unsigned char* bytes, int scale);

// Decimal of a calculated column: 16 bytes as Windows keeps a DECIMAL, 2 bytes
// unused, the scale, the sign (0x80 negative), then the 96-bit count of
// 10^-scale as its high 32 bits and its low 64 bits, each little-endian:
// "0e 00 0a 00 00000000 ec04b01fe7ae0000" is 19230.7692307692. nullopt for a
// scale beyond the 28 digits such a decimal has.
std::optional<std::string> windowsDecimalText(const unsigned char* bytes);

// The result a calculated column keeps in a row: 16 bytes, the result's
// length (4 bytes), the result in the form of its type, 3 bytes more
// ("00…00 04000000 0c000000 000000" is the Long 12). nullopt for an empty
// result, which is NULL. Throws std::runtime_error when the bytes are
// shorter than they say.
std::optional<std::string_view> calculatedResult(std::string_view stored);

// Date/time: a double counting days from 1899-12-30; its fraction is the time
// of day, also for days before that ("-1.25" is 1899-12-29 06:00). Rounded to
// the millisecond, which is shown when not zero ("2021-06-14 22:45:12.346"),
// a time of 24:00:00 being the next midnight. nullopt outside the years 100
// to 9999, which Access cannot hold.
std::optional<std::string> dateTimeText(double days);

// Date/Time Extended (Access 2019): 42 bytes of ASCII digits, the day and the
// time in 100 ns, kept with the seven digits of its fraction as Access shows
// them: "2021-06-14 22:45:12.3456789". nullopt for bytes of another form.
std::optional<std::string> extendedDateTimeText(std::string_view stored);

// A replication id (GUID) as Access shows it: "{6B29FC40-CA47-1067-B31D-00DD010662DA}".
std::string guidText(const unsigned char* bytes);

} // namespace pellmor::importing::access
