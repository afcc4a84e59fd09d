// Jet's functions (the catalogue jetsql/JetFunctionNames.h) and the collation that ignores
// case, as SQL objects in the schema pellmor of a PostgreSQL server: the
// translation (PostgresDialect) writes IIf(a, b, c) as pellmor.iif(a, b, c).
//
// The server cannot follow each auditor's locale as the SQLite functions do:
// it writes numbers and dates as under German (decimal ",", group ".",
// "Mär", "15.03.2024"), and Weekday(d, 0) takes Monday as the first day.
//
// The version installed is kept as the schema's comment ("pellmor Jet
// functions version N"): any role can read a comment from the catalog without
// a single grant, so the check at every connect needs no rights, and the
// comment changes in the same transaction as the functions.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pellmor::data {

// The version of the functions this program brings; raise it with every change of their SQL.
inline constexpr int kPostgresJetFunctionsVersion = 9;

// The advisory lock that the trail's trigger takes for each entry, so that
// entries join the chain one at a time; held until the entry's unit ends.
inline constexpr long long kPostgresTrailLockKey = 7206283516744190284LL;

// Runs one statement and gives the first column of its first row as text (nothing for no row or
// NULL); throws on failure.
using PostgresExecute = std::function<std::optional<std::string>(const std::string& sql)>;

// Creates or upgrades the schema pellmor's functions when its recorded version is older than this
// program's (or missing); does nothing when it is current, so an auditor's role needs no rights then.
// execute runs one statement (the engine's own SQL) and returns the first column of the first row as text
// (or nullopt when no row / NULL); it throws on failure. Throws DbError (engines/DbError.h) with a clear message
// naming the missing right (e.g. "the role may not create the schema pellmor: permission denied for database x
// (CREATE)") when the role cannot create what is missing.
// A version newer than this program's is left alone: an older program must
// not take back what a newer one installed.
void installPostgresJetFunctions(const PostgresExecute& execute);

// The version recorded in the schema pellmor: nothing when there is no such
// schema, 0 when it holds none. Reading it needs no right.
std::optional<int> installedPostgresJetFunctionsVersion(const PostgresExecute& execute);

// The statements that create every object, in order (without the transaction
// and the version comment).
const std::vector<std::string>& postgresJetFunctionStatements();

} // namespace pellmor::data
