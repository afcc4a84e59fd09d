// A query result on the terminal: the column names, the rows the snapshot
// kept, aligned in columns with "|" between them, and the count of all rows.
// Other tables of the tool (the audit trail) are aligned the same way.
#pragma once

#include "engines/Snapshot.h"

#include <cstdio>
#include <string>
#include <vector>

namespace pellmor::konf {

// A value the engine gives as NULL; an empty text stays empty.
inline constexpr const char* kNullText = "<null>";

void printResult(std::FILE* stream, const data::Snapshot& result);

// Lines of cells aligned in columns with " | " between them; the first line
// is the heading, followed by a rule. Each cell is written as oneLineText
// (Output.h).
void printAlignedTable(std::FILE* stream, const std::vector<std::vector<std::string>>& lines);

} // namespace pellmor::konf
