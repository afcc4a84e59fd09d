// Opening a libpq connection from the program's connection string.
#pragma once

#include "data/ConnectionString.h"

struct pg_conn;

namespace pellmor::data {

// A connected session; throws DbError sorted by the kind of the failure.
pg_conn* connectPostgres(const ConnectionString& settings, int defaultTimeoutSeconds);

} // namespace pellmor::data
