// The unit an entry's query is run again in: it may only read, it ends by
// being undone, and on a server it has a time limit and a search path that
// finds the entry's tables where they are found today and nothing of
// anyone's making before the server's own functions and operators.
//   server: BEGIN; SET TRANSACTION READ ONLY; SET statement_timeout …;
//           SET LOCAL search_path = pg_catalog, "public", pellmor
//   SQLite: BEGIN; PRAGMA query_only = ON; a time limit per statement; …
//           ROLLBACK; PRAGMA query_only = OFF
#pragma once

#include "engines/Engine.h"

#include <string>
#include <vector>

namespace pellmor::konf {

// How long one statement of the run may take on a server.
inline constexpr int kVerifySeconds = 600;

// Opens the unit for a query that names these tables; on a server the
// scratch tables among them are those of the role scratchOwner. Throws
// DbError; the unit is then to be ended all the same.
void beginReadOnlyUnit(data::Engine& engine, const std::vector<std::string>& tables,
                       const std::string& scratchOwner);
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
