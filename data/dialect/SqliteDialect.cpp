/*
 * SqliteDialect passes each of its three methods on to the SQLite free functions:
 * translateToSqlite for a statement, and the crosstab functions for a crosstab's pivot-values
 * query and its final query.
 */
#include "data/dialect/SqlCrosstab.h"
#include "data/dialect/SqlDialect.h"
#include "data/dialect/SqlTranslate.h"

namespace pellmor::data::dialect {

std::string SqliteDialect::translate(const ParsedStatement& statement) const { return translateToSqlite(statement); }

std::optional<std::string> SqliteDialect::pivotValuesQuery(const ParsedStatement& crosstab) const
{
    return dialect::pivotValuesQuery(crosstab);
}

std::string SqliteDialect::crosstabQuery(const ParsedStatement& crosstab,
                                         const std::vector<std::optional<std::string>>& pivotValues) const
{
    return dialect::crosstabQuery(crosstab, pivotValues);
}

} // namespace pellmor::data::dialect
