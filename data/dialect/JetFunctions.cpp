/*
 * Registers every Jet function group, the case-ignoring collation and LIKE on one SQLite
 * connection, and exposes the fixed list of Jet function names. Registration is per connection, so
 * each new connection needs its own call.
 */
#include "data/dialect/JetFunctions.h"

#include "data/dialect/JetArgs.h"

#include <array>

namespace pellmor::data::dialect {
namespace {

// The declared size must match the count: more names fail to compile, and fewer would leave empty
// views at the end.
constexpr std::array<std::string_view, 52> names = {
    // Logic
    "IIf", "Nz", "IsNull", "Switch", "Choose",
    // Text
    "Left", "Mid", "Right", "Len", "InStr", "Trim", "LTrim", "RTrim", "UCase", "LCase", "Replace",
    "Space", "String", "StrReverse",
    // Numbers and conversions
    "Val", "CStr", "CLng", "CInt", "CDbl", "Int", "Fix", "Round", "Abs", "Sgn", "Sqr", "IsNumeric",
    // Dates
    "Year", "Month", "Day", "Hour", "Minute", "Second", "Weekday", "DatePart", "DateAdd", "DateDiff",
    "DateSerial", "Date", "Now", "IsDate",
    // Text form of values
    "Format",
    // Aggregates
    "First", "Last", "StDev", "StDevP", "Var", "VarP",
};

} // namespace

void registerJetFunctions(sqlite3* db)
{
    detail::registerLogicFunctions(db);
    detail::registerTextFunctions(db);
    detail::registerNumberFunctions(db);
    detail::registerDateFunctions(db);
    detail::registerFormatFunction(db);
    detail::registerAggregates(db);
    detail::registerCollation(db);
    detail::registerLike(db);
}

// The span views the static array, so it stays valid for the whole program.
std::span<const std::string_view> jetFunctionNames() { return names; }

} // namespace pellmor::data::dialect
