// Reads one Jet 4.0 SQL statement into a syntax tree: SELECT (with UNION),
// the TRANSFORM … PIVOT crosstab, and the DROP/CREATE/ALTER statements the
// program sends, which are carried as written. A final ";" may follow.
#pragma once

#include "jetsql/SqlError.h"
#include "jetsql/SqlTree.h"

#include <string_view>

namespace pellmor::jetsql {

// Throws SqlSyntaxError with the line, column and what was expected there.
// Nesting (parentheses, subqueries, NOT/minus chains) deeper than
// maxSqlNesting is refused rather than risking the stack.
ParsedStatement parseSql(std::string_view text);

inline constexpr int maxSqlNesting = 200;
// Operators in one chain (a + b + c …, joins one after another); each makes
// the tree one level deeper for the printer and the translator to walk.
inline constexpr int maxSqlChain = 1000;

} // namespace pellmor::jetsql
