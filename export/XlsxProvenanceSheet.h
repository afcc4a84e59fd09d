// The second sheet of an exported workbook, "Query": where the rows of the
// first sheet come from, one field a row, its label in column A and its value
// in column B; the query keeps its line breaks in one wrapped cell.
#pragma once

#include "export/WorkbookProvenance.h"

#include <string>
#include <string_view>

struct lxw_workbook;

namespace pellmor::exporting {

// The most characters a cell of a workbook holds.
inline constexpr std::size_t kCellCharacters = 32767;

// Adds the sheet after the existing ones. Throws SpreadsheetError.
void addProvenanceSheet(lxw_workbook* workbook, const WorkbookProvenance& provenance);

// A value as a cell keeps it: line breaks as the single LF a spreadsheet
// breaks a cell's line with ("a\r\nb" is kept as "a\nb"), and a text longer
// than a cell holds cut there with a last line saying so, rather than the
// whole export failing.
std::string provenanceCellText(std::string_view text);

} // namespace pellmor::exporting
