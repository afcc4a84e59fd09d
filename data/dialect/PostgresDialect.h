// Jet SQL for PostgreSQL. The server folds unquoted names to lower case, so
// every name is sent folded and quoted, and every result column is labelled
// with the name the query wrote (ANLAGE, not anlage). Jet's functions and the
// collation that ignores case live in the program's own schema on the server.
#pragma once

#include "data/dialect/SqlDialect.h"
#include "data/dialect/SqlTarget.h"

#include <string_view>

namespace pellmor::data::dialect {

// The schema of the Jet functions and the collation on the server.
inline constexpr std::string_view postgresJetSchema = "pellmor";

const SqlTarget& postgresTarget();
const SqlDialect& postgresDialect();

// A Jet name as PostgreSQL finds the object created under it: "Zähler Nr"
// becomes "zähler nr".
std::string postgresName(std::string_view written);

} // namespace pellmor::data::dialect
