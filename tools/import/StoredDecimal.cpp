/*
 * Turns decimal text into the number SQLite stores for it. canonical strips the sign of zero,
 * leading zeros and trailing fractional zeros, so two spellings of one value give the same digits.
 * storedDecimal reads those digits as a 64-bit integer when there is no point and the value fits,
 * and as a double otherwise. It then writes the double back in shortest fixed notation and
 * canonicalises that too. Only when the round trip differs from the digits are they kept as
 * exactDigits.
 */
#include "tools/import/StoredDecimal.h"

#include <charconv>
#include <cmath>

namespace pellmor::importing {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "-0012.3400" → "-12.34", "+5." → "5", "-0.000" → "0"; nullopt for anything
// that is not a sign, digits and at most one point.
std::optional<std::string> canonical(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Empty text, a bare sign or a lone "." leaves both parts empty and is refused, while "5." and
    // ".5" pass.
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    for (const std::string_view part : {whole, fraction})
        for (const char c : part)
            if (!isDigit(c))
                return std::nullopt;
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    std::string out = whole.empty() ? "0" : std::string(whole);
    if (!fraction.empty())
        out += "." + std::string(fraction);
    // "-0.000" has become "0" by here, so negative zero loses its sign.
    if (negative && out != "0")
        out.insert(0, "-");
    return out;
}

} // namespace

std::optional<StoredDecimal> storedDecimal(std::string_view text)
{
    const std::optional<std::string> digits = canonical(text);
    if (!digits)
        return std::nullopt;
    const char* first = digits->data();
    const char* last = first + digits->size();
    // A whole number beyond 64 bits, such as "9223372036854775808", fails from_chars as out of
    // range and falls through to the double.
    if (digits->find('.') == std::string::npos) {
        std::int64_t whole = 0;
        if (const auto read = std::from_chars(first, last, whole); read.ec == std::errc() && read.ptr == last)
            return StoredDecimal{whole, std::nullopt};
    }
    double real = 0;
    const auto read = std::from_chars(first, last, real);
    if (read.ec != std::errc() || read.ptr != last || !std::isfinite(real))
        return std::nullopt;
    // The double's shortest text in plain notation, as canonical writes it.
    char shortest[400];
    const auto end = std::to_chars(shortest, shortest + sizeof shortest, real, std::chars_format::fixed).ptr;
    const std::optional<std::string> back = canonical(std::string_view(shortest, static_cast<std::size_t>(end - shortest)));
    StoredDecimal stored{real, std::nullopt};
    // "0.1" comes back as "0.1", so no digits are kept; "922337203685477.5807" has more
    // significant digits than the double's shortest text, so they are.
    if (back != digits)
        stored.exactDigits = *digits;
    return stored;
}

} // namespace pellmor::importing
