// Spreadsheet column names: 1 → A, 26 → Z, 27 → AA, 256 → IV, on past IV up
// to XFD (16,384), the last column a workbook has.
#pragma once

#include <string>
#include <vector>

namespace pellmor::exporting {

inline constexpr int kLastColumn = 16384;

// Names of the columns 1..count (count at most kLastColumn).
std::vector<std::string> BuildColumnNames(int count = 256);

// "AA17" → column 27, row 17; false for anything that is not a cell address.
bool parseCellAddress(const std::string& address, int& column, int& row);

} // namespace pellmor::exporting
