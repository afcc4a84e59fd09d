// A query result on the terminal: the column names, the rows the snapshot
// kept, aligned in columns with "|" between them, and the count of all rows.
#pragma once

#include "data/Snapshot.h"

#include <cstdio>

namespace pellmor::konf {

// A value the engine gives as NULL; an empty text stays empty.
inline constexpr const char* kNullText = "<null>";

void printResult(std::FILE* stream, const data::Snapshot& result);

} // namespace pellmor::konf
