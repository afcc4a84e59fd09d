// Turns a parsed Jet (Access) statement into SQL that SQLite runs with the
// Jet functions registered (registerJetFunctions), giving the rows Jet would:
// #3/15/2024# becomes '2024-03-15', a & b keeps a NULL side as empty text,
// TOP 5 with ORDER BY keeps the ties at the cut, a text compared with
// 'Zähler' ignores case as Jet does (collation jetTextCollation).
#pragma once

#include "data/dialect/SqlTarget.h"
#include "data/dialect/SqlTree.h"

#include <string>

namespace pellmor::data::dialect {

// DROP and CREATE come back as written. A TRANSFORM, a date that is none and a
// TOP this translation cannot place throw SqlSyntaxError at the node's position.
std::string translateToSqlite(const ParsedStatement& statement);
// The same for another engine's target.
std::string translateFor(const ParsedStatement& statement, const SqlTarget& target);

} // namespace pellmor::data::dialect
