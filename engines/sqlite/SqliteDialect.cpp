#include "engines/sqlite/SqliteDialect.h"

#include "engines/sqlite/SqliteTarget.h"
#include "jetsql/SqlCrosstab.h"

namespace pellmor::data {

std::string SqliteDialect::translate(const jetsql::ParsedStatement& statement) const
{
    return translateToSqlite(statement);
}

std::optional<std::string> SqliteDialect::pivotValuesQuery(const jetsql::ParsedStatement& crosstab) const
{
    return jetsql::pivotValuesQuery(crosstab, sqliteTarget());
}

std::string SqliteDialect::crosstabQuery(const jetsql::ParsedStatement& crosstab,
                                         const std::vector<std::optional<std::string>>& pivotValues) const
{
    return jetsql::crosstabQuery(crosstab, pivotValues, sqliteTarget());
}

} // namespace pellmor::data
