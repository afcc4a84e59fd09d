// Numbers as CSV exports write them: a sign, digits, maybe grouped in
// thousands, maybe a decimal part, maybe a currency sign after them. Which of
// "." and "," is the decimal mark decides what a value means:
//   mark ","  12.345,6 → 12345.6   1.234 → 1234    1,234 → 1.234
//   mark "."  12,345.6 → 12345.6   1.234 → 1.234   1,234 → 1234
// A group after the first holds three digits, the first one to three and no
// leading zero; a number without groups has no leading zero either ("007" is a
// code, "0,5" a number). A currency sign may follow, after one blank or none:
// "12,50 €", "12,50€", "12,50 EUR", "3.99 $".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pellmor::importing {

enum class CsvCurrency : unsigned char { None, Euro, Dollar };

// "€", "EUR" → Euro; "$" → Dollar. Also the euro sign of Windows-1252 and a
// no-break space before the sign, since the file's encoding is not known yet
// when its values are first read.
CsvCurrency csvCurrency(std::string_view value);
// The value without the currency sign csvCurrency found and the blank before it.
std::string_view csvWithoutCurrency(std::string_view value, CsvCurrency currency);
const char* csvCurrencyName(CsvCurrency currency);

struct CsvNumber {
    std::size_t integerDigits = 0;
    std::size_t fractionDigits = 0;
    bool fraction = false;  // a decimal mark was written
    bool fitsInt64 = false; // no decimal mark, and within 64 bits
};

// The number a value (without its currency sign) writes with `mark` as the
// decimal mark; nullopt when it is none.
std::optional<CsvNumber> readCsvNumber(std::string_view value, char mark);

// Sets out to the number in the form of an Integer or a Decimal column ("-12345.6",
// sign "-" only, no groups, "." as the point) and returns true; false when the
// value is no such number (with `integer`, one without a decimal part within 64 bits).
bool csvNumberValue(std::string_view value, char mark, bool integer, std::string& out);

} // namespace pellmor::importing
