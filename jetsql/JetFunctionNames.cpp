/*
 * Keeps the catalogue in a constant array with static storage and hands it out as a span, so the
 * view stays valid for the whole run.
 */
#include "jetsql/JetFunctionNames.h"

namespace pellmor::jetsql {
namespace {

// Jet's own spelling and case; the grouping is for the reader, and the span yields the names in
// this order.
constexpr std::string_view names[] = {
    // Logic
    "IIf", "Nz", "IsNull", "Switch", "Choose",
    // Text
    "Left", "Mid", "Right", "Len", "InStr", "Trim", "LTrim", "RTrim", "UCase", "LCase", "Replace",
    "Space", "String", "StrReverse", "InStrRev", "StrComp", "StrConv", "Asc", "AscW", "Chr", "ChrW",
    // Numbers and conversions
    "Val", "CStr", "Str", "CLng", "CInt", "CDbl", "Int", "Fix", "Round", "Abs", "Sgn", "Sqr", "IsNumeric",
    "CByte", "CCur", "CSng", "CDec", "CBool", "Hex", "Oct", "Exp", "Log", "Atn", "Sin", "Cos", "Tan", "Partition",
    // Dates
    "Year", "Month", "Day", "Hour", "Minute", "Second", "Weekday", "DatePart", "DateAdd", "DateDiff",
    "DateSerial", "Date", "Now", "IsDate", "WeekdayName", "MonthName", "TimeSerial", "DateValue", "TimeValue",
    "CDate",
    // Text form of values
    "Format",
    // Aggregates
    "First", "Last", "StDev", "StDevP", "Var", "VarP",
};

} // namespace

std::span<const std::string_view> jetFunctionNames() { return names; }

} // namespace pellmor::jetsql
