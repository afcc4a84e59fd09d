// The audit trail on the terminal, one line an entry, or as CSV for the
// working papers.
#pragma once

#include "TrailReading.h"

#include <cstdio>
#include <string>

namespace pellmor::konf {

// ID, time, user@host, action, outcome ("succeeded", "failed", or "-" for an
// entry written before outcomes were kept), table, type, rows ("+" when cut
// off), duration, the first 12 digits of the result's digest, the file
// written and, when a step failed, its reason, aligned in columns, then the
// number of entries.
void printTrailTable(std::FILE* stream, const Trail& trail);

// Every column of the table, headed by its name, as RFC 4180 writes CSV:
// commas between fields, CRLF after each record, a field holding a comma, a
// quotation mark or a line break in quotation marks with inner ones doubled
// (Say "hi", Anna becomes "Say ""hi"", Anna"); NULL is an empty field.
// Values are written as stored, in UTF-8.
void printTrailCsv(std::FILE* stream, const Trail& trail);

// One CSV field as above.
std::string csvField(std::string_view value);

} // namespace pellmor::konf
