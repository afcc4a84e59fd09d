// Jet SQL as SQLite runs it with Jet's functions and the collation JETTEXT
// registered (engines/sqlite/jet/JetFunctions.h): names in double quotes only
// where SQLite needs them ([eabl 2023] is "eabl 2023", a column Order is
// "Order", a keyword to SQLite), dates as the ISO text the program stores,
// IIf(…) as "IIf"(…), text compared with a literal under COLLATE JETTEXT.
#pragma once

#include "jetsql/SqlTarget.h"
#include "jetsql/SqlTree.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pellmor::data {

// The target that knows no table: & and + decide by the values at run time.
const jetsql::SqlTarget& sqliteTarget();
// The target of one database, which asks it how its tables declare the
// columns that & and + meet, so that numbers alone keep SQLite's own +.
std::unique_ptr<jetsql::SqlTarget> sqliteTargetOf(jetsql::DeclaredKindLookup declaredKind);

// ANLAGE stays ANLAGE; eabl 2023 becomes "eabl 2023", Order becomes "Order".
std::string sqliteName(std::string_view name);

// The statement in SQLite's SQL; throws SqlSyntaxError as translateFor does.
std::string translateToSqlite(const jetsql::ParsedStatement& statement);

} // namespace pellmor::data
