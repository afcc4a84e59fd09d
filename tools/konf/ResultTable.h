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

// A text on one line of the terminal: a line break or tab written as an
// escape ("\n", "\t"), any other control character, which a terminal would
// act on (an escape sequence), as its code ("\x1b").
std::string oneLineText(std::string_view text);

// Lines of cells aligned in columns with " | " between them; the first line
// is the heading, followed by a rule. Each cell is written as oneLineText.
void printAlignedTable(std::FILE* stream, const std::vector<std::vector<std::string>>& lines);

} // namespace pellmor::konf
