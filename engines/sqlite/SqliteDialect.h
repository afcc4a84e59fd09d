// Jet SQL for SQLite with Jet's functions and the collation registered: the
// translation through the SQLite target, and a crosstab in its two steps.
#pragma once

#include "jetsql/SqlDialect.h"

namespace pellmor::data {

class SqliteDialect final : public jetsql::SqlDialect {
public:
    std::string translate(const jetsql::ParsedStatement& statement) const override;
    std::optional<std::string> pivotValuesQuery(const jetsql::ParsedStatement& crosstab) const override;
    std::string crosstabQuery(const jetsql::ParsedStatement& crosstab,
                              const std::vector<std::optional<std::string>>& pivotValues) const override;
};

} // namespace pellmor::data
