// What one engine makes of a parsed Jet statement: its own SQL for a plain
// query, and the two steps of a crosstab (list the pivot values, then one
// column per value). Each engine gives its own; the runner does the rest.
#pragma once

#include "jetsql/SqlTree.h"

#include <optional>
#include <string>
#include <vector>

namespace pellmor::jetsql {

class SqlDialect {
public:
    virtual ~SqlDialect() = default;
    // Each throws SqlSyntaxError for what the engine cannot be given.
    virtual std::string translate(const ParsedStatement& statement) const = 0;
    // nullopt when the crosstab lists its values itself (IN).
    virtual std::optional<std::string> pivotValuesQuery(const ParsedStatement& crosstab) const = 0;
    virtual std::string crosstabQuery(const ParsedStatement& crosstab,
                                      const std::vector<std::optional<std::string>>& pivotValues) const = 0;
};

} // namespace pellmor::jetsql
