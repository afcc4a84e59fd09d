// What a spreadsheet would take for a formula in a CSV file, and the guard
// that keeps it text: anyone who may write into the data or the trail
// chooses the values, and a cell such as =HYPERLINK("http://x") or
// -2+3+cmd|' /C calc'!A0 must not be computed when the file is opened.
//
// A value is read as a formula when it, or any part of it after a separator
// a spreadsheet may split on (, ; tab CR LF "), begins with =, +, -, @, a tab
// or a CR, unless that part is a plain number, time or offset ("-5", "12,5"
// splits into "12" and "5", "+01:00"). The guard puts an apostrophe before
// the value, which a spreadsheet shows as the text it is:
//   =1+1 becomes '=1+1, a;=1+1 becomes 'a;=1+1, -5 and 12,5 stay.
#pragma once

#include <string>
#include <string_view>

namespace pellmor::exporting {

bool readAsFormula(std::string_view value);

// What a CSV writer must know of a value, found in one look per byte (a
// download writes millions): whether it holds ; " CR or LF, which a line
// must quote, and whether it is read as a formula.
struct CsvValueLook {
    bool needsQuotes = false;
    bool formula = false;
};
CsvValueLook lookAtCsvValue(std::string_view value);

// The value, with an apostrophe before it when it is read as a formula.
std::string withoutFormula(std::string_view value);

} // namespace pellmor::exporting
