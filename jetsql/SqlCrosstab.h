// Jet's crosstab (TRANSFORM <value> SELECT … GROUP BY … PIVOT <p> [IN (…)])
// run on an engine in two steps: without an IN list the caller first lists the
// pivot values with pivotValuesQuery, since the columns of the result depend
// on the data; then crosstabQuery gives one column per value.
//
// Each cell computes every aggregate of the TRANSFORM value over the cell's
// records only (aggregate FILTER (WHERE <pivot matches>)); a cell without a
// record is NULL before any wrapper applies, as in Jet, so Count(*) shows
// nothing there and Nz(Count(*), 0) shows 0.
#pragma once

#include "jetsql/SqlTarget.h"
#include "jetsql/SqlTree.h"

#include <optional>
#include <string>
#include <vector>

namespace pellmor::jetsql {

// The query that lists the pivot values (when the crosstab has no IN list):
// the distinct values of the pivot expression over the records passing WHERE,
// in one column, NULL first, text ordered without regard to case. nullopt
// with an IN list, which names the columns itself. Throws SqlSyntaxError when
// the statement is not a crosstab.
std::optional<std::string> pivotValuesQuery(const ParsedStatement& crosstab, const SqlTarget& target);

// The final query for the target, given the pivot values as text (nullopt for a NULL
// value) in the order pivotValuesQuery listed them; with an IN list the
// values are those of the list and pivotValues is not used. Columns: the row
// headings as written, then one per value, named by the value as text ("<>"
// for NULL). Throws SqlSyntaxError when the statement is not a crosstab or a
// row heading is * .
std::string crosstabQuery(const ParsedStatement& crosstab, const std::vector<std::optional<std::string>>& pivotValues,
                          const SqlTarget& target);

// How many row headings a crosstab's result begins with (its SELECT's
// items); 0 for any other statement.
int crosstabRowHeadings(const ParsedStatement& statement);

} // namespace pellmor::jetsql
