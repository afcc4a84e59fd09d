/*
 * Adapts the SQLite target to the Jet SQL dialect: the constructor builds one target from the
 * lookup of column kinds, and each method passes its statement with that target to the matching
 * jetsql function. A crosstab takes two steps: pivotValuesQuery gives the query for the pivot's
 * values, and crosstabQuery takes those values as given.
 */
#include "engines/sqlite/SqliteDialect.h"

#include "jetsql/SqlCrosstab.h"
#include "jetsql/SqlTranslate.h"

#include <utility>

namespace pellmor::data {

SqliteDialect::SqliteDialect(jetsql::DeclaredKindLookup declaredKind) : target_(sqliteTargetOf(std::move(declaredKind))) {}

SqliteDialect::~SqliteDialect() = default;

std::string SqliteDialect::translate(const jetsql::ParsedStatement& statement) const
{
    return jetsql::translateFor(statement, *target_);
}

std::optional<std::string> SqliteDialect::pivotValuesQuery(const jetsql::ParsedStatement& crosstab) const
{
    return jetsql::pivotValuesQuery(crosstab, *target_);
}

std::string SqliteDialect::crosstabQuery(const jetsql::ParsedStatement& crosstab,
                                         const std::vector<std::optional<std::string>>& pivotValues) const
{
    return jetsql::crosstabQuery(crosstab, pivotValues, *target_);
}

} // namespace pellmor::data
