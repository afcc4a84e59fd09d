// Opening a libpq connection from the program's connection string.
#pragma once

#include "engines/ConnectionString.h"

#include <memory>

struct pg_conn;

namespace pellmor::data {

// Ends the session (PQfinish) when its owner goes.
struct PostgresCloser {
    void operator()(pg_conn* conn) const;
};
using PostgresConnection = std::unique_ptr<pg_conn, PostgresCloser>;

// A connected session; throws DbError sorted by the kind of the failure.
PostgresConnection connectPostgres(const ConnectionString& settings, int defaultTimeoutSeconds);

// Connects a session that was lost (a server restarted, a session ended by
// its administrator) once more with its own settings, waiting at most
// seconds. Throws DbError when the server cannot be reached again.
void reconnectPostgres(pg_conn* conn, int seconds);

} // namespace pellmor::data
