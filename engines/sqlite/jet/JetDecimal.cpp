/*
 * Rounds a double in decimal by working on the digits of its shortest scientific text from
 * std::to_chars. The mantissa digits are split around the decimal point into whole and fraction,
 * and the fraction is cut or zero-padded to the requested length. The dropped digits then decide,
 * through roundsUp, whether increment adds one at the last kept place. The result is rebuilt by
 * placing the point counted from the end of the digit string, so a carry that lengthens it, as
 * 9.995 to "10.00", still comes out right.
 */
#include "engines/sqlite/jet/JetDecimal.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace pellmor::data::jet::detail {
namespace {

// Adds one to the last digit of a run of decimal digits, carrying leftwards:
// "0999" → "1000"; "999" → "1000".
void increment(std::string& digits)
{
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

bool roundsUp(const std::string& dropped, char lastKept, Tie tie)
{
    if (dropped.empty() || dropped[0] < '5')
        return false;
    // Anything above an exact half rounds up; a 5 followed only by zeros is a tie.
    if (dropped[0] > '5' || dropped.find_first_not_of('0', 1) != std::string::npos)
        return true;
    // ToEven rounds a tie up only after an odd digit: 123.45 to one place stays 123.4.
    return tie == Tie::AwayFromZero || (lastKept - '0') % 2 == 1;
}

} // namespace

std::string roundDecimal(double value, int decimals, Tie tie)
{
    // The shortest form in scientific notation: "-1.2345e+02".
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const std::string text(buffer, end);
    const bool negative = text[0] == '-';
    const auto ePos = text.find('e');
    std::string mantissa = text.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0));
    // A one-digit mantissa such as "5e+00" has no point to remove.
    if (mantissa.size() > 1)
        mantissa.erase(1, 1); // the point after the first digit
    // "1.2345e+02" gives digits 12345 and pointAt 3, so whole is 123 and fraction is 45.
    const int pointAt = std::atoi(text.c_str() + ePos + 1) + 1; // digits before the point

    std::string whole;
    std::string fraction;
    if (pointAt <= 0) {
        whole = "0";
        // 0.004 is "4e-03" with pointAt -2: two zeros go before the 4, giving fraction 004.
        fraction = std::string(static_cast<std::size_t>(-pointAt), '0') + mantissa;
    } else if (static_cast<std::size_t>(pointAt) >= mantissa.size()) {
        whole = mantissa + std::string(pointAt - mantissa.size(), '0');
    } else {
        whole = mantissa.substr(0, pointAt);
        fraction = mantissa.substr(pointAt);
    }

    const auto keep = static_cast<std::size_t>(decimals);
    std::string digits = whole + fraction.substr(0, std::min(keep, fraction.size()));
    digits.append(keep - std::min(keep, fraction.size()), '0');
    const std::string dropped = fraction.size() > keep ? fraction.substr(keep) : std::string();
    if (roundsUp(dropped, digits.back(), tie))
        increment(digits);

    std::string result = digits.substr(0, digits.size() - keep);
    if (keep > 0)
        result += '.' + digits.substr(digits.size() - keep);
    // No sign is written when every digit rounded to zero.
    if (negative && digits.find_first_not_of('0') != std::string::npos)
        result.insert(result.begin(), '-');
    return result;
}

} // namespace pellmor::data::jet::detail
