#include "jetsql/JetFunctionNames.h"

#include <array>

namespace pellmor::jetsql {
namespace {

constexpr std::array<std::string_view, 53> names = {
    // Logic
    "IIf", "Nz", "IsNull", "Switch", "Choose",
    // Text
    "Left", "Mid", "Right", "Len", "InStr", "Trim", "LTrim", "RTrim", "UCase", "LCase", "Replace",
    "Space", "String", "StrReverse",
    // Numbers and conversions
    "Val", "CStr", "Str", "CLng", "CInt", "CDbl", "Int", "Fix", "Round", "Abs", "Sgn", "Sqr", "IsNumeric",
    // Dates
    "Year", "Month", "Day", "Hour", "Minute", "Second", "Weekday", "DatePart", "DateAdd", "DateDiff",
    "DateSerial", "Date", "Now", "IsDate",
    // Text form of values
    "Format",
    // Aggregates
    "First", "Last", "StDev", "StDevP", "Var", "VarP",
};

} // namespace

std::span<const std::string_view> jetFunctionNames() { return names; }

} // namespace pellmor::jetsql
