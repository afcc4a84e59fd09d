// Ownership of libpq results, and the statements the engine runs for itself.
#pragma once

#include <memory>
#include <string>

struct pg_conn;
struct pg_result;

namespace pellmor::data {

struct PostgresResultDeleter {
    void operator()(pg_result* result) const;
};
using PostgresResult = std::unique_ptr<pg_result, PostgresResultDeleter>;

// Runs a statement with text parameters (none when count is 0) and returns
// its result. Throws DbError when the server refuses it.
PostgresResult execPostgres(pg_conn* conn, const std::string& sql, int count = 0,
                            const char* const* values = nullptr);

} // namespace pellmor::data
