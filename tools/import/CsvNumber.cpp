// One reader per decimal mark: the inference tries both, the second pass reads
// with the one the column was found to use.
#include "tools/import/CsvNumber.h"

namespace pellmor::importing {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool endsWith(std::string_view value, std::string_view end)
{
    return value.size() > end.size() && value.substr(value.size() - end.size()) == end;
}

// Bytes to cut for the sign: 3 for the UTF-8 euro sign or "EUR", else 1 for the Windows-1252 euro
// byte or '$'.
std::size_t signLength(CsvCurrency currency, std::string_view value)
{
    switch (currency) {
    case CsvCurrency::Euro:
        return endsWith(value, "\xE2\x82\xAC") || endsWith(value, "EUR") ? 3 : 1;
    case CsvCurrency::Dollar:
        return 1;
    default:
        return 0;
    }
}

// The digits of a number written with `mark`, without groups and sign, into out.
void appendDigits(std::string_view value, std::string& out)
{
    for (const char c : value)
        if (isDigit(c))
            out.push_back(c);
}

} // namespace

CsvCurrency csvCurrency(std::string_view value)
{
    // Most values are decided by their last byte alone.
    const char last = value.empty() ? '0' : value.back();
    // Every sign ends in one of these bytes, so any other last byte settles the value without
    // comparing suffixes.
    if (last != '\xAC' && last != 'R' && last != '\x80' && last != '$')
        return CsvCurrency::None;
    if (endsWith(value, "\xE2\x82\xAC") || endsWith(value, "EUR") || endsWith(value, "\x80"))
        return CsvCurrency::Euro;
    if (endsWith(value, "$"))
        return CsvCurrency::Dollar;
    return CsvCurrency::None;
}

std::string_view csvWithoutCurrency(std::string_view value, CsvCurrency currency)
{
    if (currency == CsvCurrency::None)
        return value;
    value.remove_suffix(signLength(currency, value));
    // The UTF-8 no-break space is two bytes; a plain blank or the single Windows-1252 no-break
    // byte is one.
    if (endsWith(value, "\xC2\xA0"))
        value.remove_suffix(2);
    else if (endsWith(value, " ") || endsWith(value, "\xA0"))
        value.remove_suffix(1);
    return value;
}

const char* csvCurrencyName(CsvCurrency currency)
{
    return currency == CsvCurrency::Euro ? "€" : currency == CsvCurrency::Dollar ? "$" : "";
}

std::optional<CsvNumber> readCsvNumber(std::string_view value, char mark)
{
    // The group mark is always the other of '.' and ',', so one value reads differently under each
    // mark.
    const char group = mark == ',' ? '.' : ',';
    std::size_t i = 0;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        ++i;
    const std::size_t first = i;
    while (i < value.size() && isDigit(value[i]))
        ++i;
    CsvNumber number;
    number.integerDigits = i - first;
    // Refuses a value with no digits before anything else and codes like "007"; "0" alone and
    // "0,5" still pass.
    if (number.integerDigits == 0 || (number.integerDigits > 1 && value[first] == '0'))
        return std::nullopt;
    if (i < value.size() && value[i] == group) {
        // With mark ',' "1234.567" and "0.123" are no numbers, since the first group holds one to
        // three digits without a leading zero.
        if (number.integerDigits > 3 || value[first] == '0')
            return std::nullopt;
        while (i < value.size() && value[i] == group) {
            // Each group is its mark and exactly three digits; "1.23" fails here, and "1.2345"
            // fails later when '5' is not the decimal mark.
            if (value.size() - i < 4 || !isDigit(value[i + 1]) || !isDigit(value[i + 2]) || !isDigit(value[i + 3]))
                return std::nullopt;
            i += 4;
            number.integerDigits += 3;
        }
    }
    // After the decimal mark come one or more digits and nothing else, so "12," and "12,5x" are
    // refused; such numbers never set fitsInt64.
    if (i < value.size()) {
        if (value[i++] != mark)
            return std::nullopt;
        const std::size_t fraction = i;
        while (i < value.size() && isDigit(value[i]))
            ++i;
        if (i == fraction || i != value.size())
            return std::nullopt;
        number.fraction = true;
        number.fractionDigits = i - fraction;
        return number;
    }
    number.fitsInt64 = number.integerDigits < 19;
    // The sign and group marks are dropped first, so the 19 digits compare with the limit as
    // strings of equal length, which orders them as numbers; the extra one on the negative side
    // lets the smallest value fit.
    if (number.integerDigits == 19) {
        std::string digits;
        appendDigits(value, digits);
        number.fitsInt64 = digits <= (value.front() == '-' ? "9223372036854775808" : "9223372036854775807");
    }
    return number;
}

bool csvNumberValue(std::string_view value, char mark, bool integer, std::string& out)
{
    value = csvWithoutCurrency(value, csvCurrency(value));
    const std::optional<CsvNumber> number = readCsvNumber(value, mark);
    if (!number || (integer && !number->fitsInt64))
        return false;
    // The digit count equals the length only without a sign, groups or decimal part, so the value
    // is already in column form.
    if (!number->fraction && number->integerDigits == value.size()) {
        out.assign(value); // digits alone, as most are
        return true;
    }
    out.clear();
    if (value.front() == '-')
        out.push_back('-');
    // "-12.345,6" with mark ',': size 9, one fraction digit, point at 7; "12345" is taken from
    // "-12.345" and ".6" added, giving "-12345.6". A '+' sign is dropped.
    const std::size_t point = number->fraction ? value.size() - number->fractionDigits - 1 : value.size();
    appendDigits(value.substr(0, point), out);
    if (number->fraction) {
        out.push_back('.');
        out.append(value.substr(point + 1));
    }
    return true;
}

} // namespace pellmor::importing
