// The unit an entry's query is run again in. Any auditor may write an entry,
// and its query runs with the rights of whoever verifies it, so nothing an
// auditor can create may be found or run in that session: the unit only
// reads, it ends by being undone, and on a server it has a time limit, a
// search path of pg_catalog and pellmor alone (no schema an auditor can
// write), every table named with its schema, and each relation the query
// reads checked under a lock held to the unit's end.
//   server: BEGIN; SET TRANSACTION READ ONLY; SET statement_timeout …;
//           SET LOCAL search_path = pg_catalog, pellmor;
//           LOCK TABLE "alice"."tmp2" IN ACCESS SHARE MODE; the catalog read
//   SQLite: BEGIN; PRAGMA query_only = ON; a time limit per statement;
//           TMP1 and TMP2 read from sqlite_schema …
//           ROLLBACK; PRAGMA query_only = OFF
#pragma once

#include "engines/Engine.h"

#include <string>
#include <vector>

namespace pellmor::konf {

// How long one statement of the run may take on a server, unless the
// verifier sets less.
inline constexpr int kVerifySeconds = 600;

// Opens the unit for a query that names these tables; on a server the
// scratch tables among them are those of the role scratchOwner. Returns
// why the query must not run in it: a scratch table that is no plain table
// of its own (a view, a foreign or partitioned table, one with a
// row-security policy, a rule, a trigger, tables inheriting from it, a
// column of a type someone made), or such a relation whose owner is neither
// a superuser nor the verifier; empty when it may. Throws DbError. Either
// way the unit is to be ended.
std::string beginReadOnlyUnit(data::Engine& engine, const std::vector<std::string>& tables,
                              const std::string& scratchOwner, int seconds = kVerifySeconds);
// Undoes the unit and lets the session write again. Throws DbError.
void endReadOnlyUnit(data::Engine& engine);

// Why the scratch tables among these, those of the role scratchOwner on a
// server, cannot be read by this session; empty when they can.
std::string scratchTableRefusal(data::Engine& engine, const std::vector<std::string>& tables,
                                const std::string& scratchOwner);

// Whether the session's role is a superuser of the server, whose rights no
// grant limits (never on SQLite).
bool runsAsSuperuser(data::Engine& engine);

} // namespace pellmor::konf
