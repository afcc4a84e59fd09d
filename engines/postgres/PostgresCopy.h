// COPY … FROM STDIN in the text format: the fastest way to hand the server
// many rows, one statement whose rows go in all together or not at all.
#pragma once

#include <string>
#include <string_view>

struct pg_conn;

namespace pellmor::data {

// Appends a value in COPY's text format: backslash, tab and line breaks escaped.
void appendCopyText(std::string& data, std::string_view value);

// Appends one row in COPY's text format: values separated by tabs, the row
// ended by a line break, with backslash, tab, line breaks escaped. Every
// value is text; an empty one stays empty text, never NULL.
void appendCopyRow(std::string& data, const std::string_view* values, std::size_t count);

// Runs a COPY … FROM STDIN statement with the rows in data. Throws DbError
// with the server's reason when it refuses a row (the whole statement is then
// undone by the server).
void copyIn(pg_conn* conn, const std::string& statement, const std::string& data);

} // namespace pellmor::data
