// The layout both targets give an imported table, whatever engine holds it:
// one index on (ANLAGE, ABLESTYP), and for the clustered layout the key
// (ANLAGE, ABLBELNR) when every row has both and no two rows share them.
// Each target quotes names and runs the statements its own way.
#pragma once

#include "tools/import/ImportSource.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pellmor::importing {

using QuoteName = std::function<std::string(const std::string& name)>;
// The first row of a query, its values in order; empty when it has no row.
using FirstRow = std::function<std::vector<std::optional<std::string>>(const std::string& sql)>;

// The column of that name, compared without regard to case, or nullptr.
const ImportColumn* findColumn(const std::vector<ImportColumn>& columns, const char* name);

// "CREATE INDEX …" of the check and the details on the table (tableSql as
// the target names it), or empty text when it lacks one of the columns.
std::string checkIndexStatement(const std::string& table, const std::string& tableSql,
                                const std::vector<ImportColumn>& columns, const QuoteName& quote);

struct ClusterKey {
    std::string columnsSql; // "ANLAGE", "ABLBELNR" quoted, for PRIMARY KEY (…) and ORDER BY
    std::string refusal;    // why the rows cannot take the key; empty when they can
};
ClusterKey clusterKey(const std::string& tableSql, const std::vector<ImportColumn>& columns, const QuoteName& quote,
                      const FirstRow& firstRow);

} // namespace pellmor::importing
