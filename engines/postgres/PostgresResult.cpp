/*
 * Gives libpq results an owner that frees them with PQclear, and runs one statement with text
 * parameters, throwing the server's error for any other outcome.
 */
#include "engines/postgres/PostgresResult.h"

#include "engines/postgres/PostgresErrors.h"

#include <libpq-fe.h>

namespace pellmor::data {

void PostgresResultDeleter::operator()(pg_result* result) const
{
    PQclear(result);
}

PostgresResult execPostgres(pg_conn* conn, const std::string& sql, int count, const char* const* values)
{
    PostgresResult result(PQexecParams(conn, sql.c_str(), count, nullptr, values, nullptr, nullptr, 0));
    const ExecStatusType status = PQresultStatus(result.get());
    // Any other status, the COPY states included, is thrown as the statement's error.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw resultError(result.get(), conn, sql);
    return result;
}

} // namespace pellmor::data
