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

// Whether a statement failed because its session is gone, so that it never
// reached the server or died with the session: libpq finds the connection
// broken (a closed socket gives no SQLSTATE at all), or the server says it
// ended the session (class 08, or 57P01 to 57P03 of a shutdown, a crash or a
// server still starting).
bool sessionLost(const DbError& error, const pg_conn* conn);

} // namespace pellmor::data
