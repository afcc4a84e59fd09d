// How PostgreSQL failures become the database layer's one error type: the
// SQLSTATE decides the kind, and travels in the message and the engine code.
#pragma once

#include "engines/DbError.h"

#include <string>
#include <string_view>

struct pg_conn;
struct pg_result;

namespace pellmor::data {

// The kind a five-character SQLSTATE stands for; an empty one is Other.
ErrorKind kindOfSqlState(std::string_view sqlState);

// The SQLSTATE as a number (its five characters read in base 36), so that a
// caller comparing engine codes can tell "42P01" from "22001"; 0 when empty.
int sqlStateCode(std::string_view sqlState);

// The error of a failed statement result, with the server's message and its SQLSTATE.
DbError resultError(const pg_result* result, const pg_conn* conn, const std::string& sql);

// The error of a failed connection attempt. The attempt must have been made
// with verbose errors, so that the server's SQLSTATE appears in the message;
// the message given to the user is the plain one. Without an SQLSTATE the
// server gave no answer at all (refused, unknown host, settings libpq could
// not use to reach it): an input/output failure.
DbError openError(const pg_conn* conn);

} // namespace pellmor::data
