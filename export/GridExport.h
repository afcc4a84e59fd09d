// Copies the rows of a dataset into a new workbook of the spreadsheet
// application: a bold header of the field names from FirstRow on, one row per
// record with each value in the cell that holds it whole (numbers as numbers,
// text as text with its leading zeros, dates as dates; see CellValue.h), the
// written columns fitted; then a second sheet, "Query", with where the rows
// come from (the provenance given, with the number of records written). The
// application is released, never quit, whether the export succeeded or not; a
// failure then reaches the caller.
#pragma once

#include "export/WorkbookProvenance.h"

#include <string>
#include <vector>

namespace pellmor::data {
class Dataset;
}

namespace pellmor::exporting {

class SpreadsheetConnector;

// Gives the workbook's file.
std::string exportDataset(data::Dataset& dataset, const std::vector<std::string>& fieldNames, int firstColumn,
                          int firstRow, SpreadsheetConnector& connector, const std::string& locale,
                          WorkbookProvenance provenance);

} // namespace pellmor::exporting
