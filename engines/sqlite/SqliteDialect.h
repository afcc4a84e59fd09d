// Jet SQL for SQLite with Jet's functions and the collation registered: the
// translation through the SQLite target, and a crosstab in its two steps.
#pragma once

#include "engines/sqlite/SqliteTarget.h"
#include "jetsql/SqlDialect.h"

namespace pellmor::data {

class SqliteDialect final : public jetsql::SqlDialect {
public:
    // Without a lookup every column is of a kind told at run time.
    explicit SqliteDialect(jetsql::DeclaredKindLookup declaredKind = {});
    ~SqliteDialect() override;
    std::string translate(const jetsql::ParsedStatement& statement) const override;
    std::optional<std::string> pivotValuesQuery(const jetsql::ParsedStatement& crosstab) const override;
    std::string crosstabQuery(const jetsql::ParsedStatement& crosstab,
                              const std::vector<std::optional<std::string>>& pivotValues) const override;

private:
    std::unique_ptr<jetsql::SqlTarget> target_;
};

} // namespace pellmor::data
