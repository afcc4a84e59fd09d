// Rounding a double as the decimal number it was written as. 0.125 is exact in
// binary, but 2.675 is 2.67499999… there; Jet rounds what the user typed, so
// the digits rounded here are those of the shortest text that reads back as
// the same double ("2.675"), not those of the binary value.
#pragma once

#include <string>

namespace pellmor::data::jet::detail {

enum class Tie {
    ToEven,       // Round and CLng: 2.5 → 2, 3.5 → 4, 0.125 → 0.12
    AwayFromZero, // Format: 2.5 → "3", 0.125 → "0.13"
};

// The value rounded to `decimals` (≥ 0) fraction digits, as plain digits with
// '.' and a leading '-' when negative: (-1234.5, 0, ToEven) → "-1234";
// (0.004, 2, …) → "0.00", never "-0.00".
std::string roundDecimal(double value, int decimals, Tie tie);

} // namespace pellmor::data::jet::detail
