// An exact decimal (a currency or decimal value) as the SQLite target keeps
// it. SQLite has no decimal type: text keeps every digit but compares as
// text ('99.5' > '100.25'), so a decimal is stored as a number, which
// compares, sorts and aggregates as one. A whole value that fits 64 bits is an
// integer, exact. Any other value is a double, which is exact for every value
// of up to 15 significant digits and for most of 16 and 17: the double is
// taken when its shortest text is the value's own. Beyond that (a currency of
// 922337203685477.5807) the nearest double still compares as the number it
// is, and the exact digits are kept beside it (exactDigits).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pellmor::importing {

struct StoredDecimal {
    std::variant<std::int64_t, double> number;
    // The value's own digits when the number cannot hold them all.
    std::optional<std::string> exactDigits;
};

// nullopt for text that is not a decimal number ("1234.5000", "-0.25", "7").
std::optional<StoredDecimal> storedDecimal(std::string_view text);

} // namespace pellmor::importing
