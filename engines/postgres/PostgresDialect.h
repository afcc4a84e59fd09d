// Jet SQL for PostgreSQL. The server folds unquoted names to lower case, so
// every name is sent folded and quoted, and every result column is labelled
// with the name the query wrote (ANLAGE, not anlage). Jet's functions and the
// collation that ignores case live in the program's own schema on the server.
#pragma once

#include "jetsql/SqlDialect.h"
#include "jetsql/SqlTarget.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pellmor::data {

// The schema of the Jet functions and the collation on the server.
inline constexpr std::string_view postgresJetSchema = "pellmor";

// The target and dialect that know no table: every code column counts as text.
const jetsql::SqlTarget& postgresTarget();
const jetsql::SqlDialect& postgresDialect();
// The schema a table, by its folded name, is to be read from; empty to find
// it by the search path.
using PostgresSchemaLookup = std::function<std::string(const std::string& folded)>;

// The dialect of one session, which asks it how a table declares the columns
// that its queries compare with text, group and sort, and where its tables are.
std::unique_ptr<jetsql::SqlDialect> postgresDialectOf(jetsql::DeclaredKindLookup declaredKind,
                                                      PostgresSchemaLookup schemaOf = {});

// A Jet name as PostgreSQL finds the object created under it. Jet ignores
// case in names, PostgreSQL folds a name written without quotes to lower
// case: a name that could be written so (letters, digits, underscores) is
// taken in lower case, "ZählerNr" as "zählernr", TMP1 as tmp1. A name that
// only quotes can hold ("e Strom/Gas") was made with its letters as they
// are, and keeps them.
std::string postgresName(std::string_view written);

} // namespace pellmor::data
