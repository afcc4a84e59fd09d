// Jet SQL as SQLite runs it with Jet's functions and the collation JETTEXT
// registered (engines/sqlite/jet/JetFunctions.h): names in double quotes only
// where SQLite needs them ([eabl 2023] is "eabl 2023", a column Order is
// "Order", a keyword to SQLite), dates as the ISO text the program stores,
// IIf(…) as "IIf"(…), text compared with a literal under COLLATE JETTEXT.
#pragma once

#include "jetsql/SqlTarget.h"
#include "jetsql/SqlTree.h"

#include <string>
#include <string_view>

namespace pellmor::data {

const jetsql::SqlTarget& sqliteTarget();

// ANLAGE stays ANLAGE; eabl 2023 becomes "eabl 2023", Order becomes "Order".
std::string sqliteName(std::string_view name);

// The statement in SQLite's SQL; throws SqlSyntaxError as translateFor does.
std::string translateToSqlite(const jetsql::ParsedStatement& statement);

} // namespace pellmor::data
