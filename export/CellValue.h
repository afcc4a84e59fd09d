// What one value of a result becomes in a workbook cell: what the spreadsheet
// itself would have made of the value the grid shows, yet without losing a
// digit or a leading zero.
//
//   Integer 42, Real 1234.5                → number cells 42 and 1234.5
//   Integer 9007199254740993 (beyond 2^53) → text "9007199254740993"
//   Text "007", Text "12"                  → text cells as they stand
//   date column "2024-01-15"               → date cell shown 15.01.2024
//   date column "2024-01-15 08:30:00"      → date cell shown 15.01.2024 08:30:00
//   date column "1899-12-31"               → text "31.12.1899" (the program's
//                                            short date form)
//   NULL                                   → no cell
#pragma once

#include "export/Spreadsheet.h"

#include <string>
#include <string_view>

namespace pellmor::data {
class Snapshot;
}

namespace pellmor::exporting {

// How date cells are shown: the day alone, or with the time when it is not midnight.
inline constexpr std::string_view kDateFormat = "dd.mm.yyyy";
inline constexpr std::string_view kDateTimeFormat = "dd.mm.yyyy hh:mm:ss";

struct CellValue {
    enum class Kind { Empty, Number, Date, Text };
    Kind kind = Kind::Empty;
    double number = 0;
    CellDate date;
    std::string_view numberFormat; // of a date
    std::string text;
};

CellValue cellValue(const data::Snapshot& snapshot, int row, int column);

} // namespace pellmor::exporting
