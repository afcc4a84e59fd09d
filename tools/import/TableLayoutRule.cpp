/*
 * Builds an imported table's layout from columns found by name without regard to case.
 * checkIndexStatement gives the index statement on (ANLAGE, ABLESTYP), or empty text when a column
 * is missing. clusterKey proposes (ANLAGE, ABLBELNR) as key, then asks the caller's FirstRow for a
 * row with a null in either column and, only if there is none, for a pair that occurs twice.
 * Either finding becomes the refusal. The caller quotes names and runs the SQL through QuoteName
 * and FirstRow.
 */
#include "tools/import/TableLayoutRule.h"

#include <strings.h>

namespace pellmor::importing {

const ImportColumn* findColumn(const std::vector<ImportColumn>& columns, const char* name)
{
    // The first match in column order wins.
    for (const ImportColumn& column : columns)
        if (strcasecmp(column.name.c_str(), name) == 0)
            return &column;
    return nullptr;
}

std::string checkIndexStatement(const std::string& table, const std::string& tableSql,
                                const std::vector<ImportColumn>& columns, const QuoteName& quote)
{
    // One index on (ANLAGE, ABLESTYP) covers the check's grouping and finds
    // the details; an index on ANLAGE alone would lure the planner away from
    // it and make the check several times slower.
    const ImportColumn* anlage = findColumn(columns, "ANLAGE");
    const ImportColumn* type = findColumn(columns, "ABLESTYP");
    if (!anlage || !type)
        return {};
    // The index name is the raw table name plus a suffix, quoted as one name: table eabl gives
    // eabl_anlage_ablestyp.
    return "CREATE INDEX " + quote(table + "_anlage_ablestyp") + " ON " + tableSql + " (" + quote(anlage->name) + ", "
           + quote(type->name) + ")";
}

ClusterKey clusterKey(const std::string& tableSql, const std::vector<ImportColumn>& columns, const QuoteName& quote,
                      const FirstRow& firstRow)
{
    const ImportColumn* anlage = findColumn(columns, "ANLAGE");
    const ImportColumn* beleg = findColumn(columns, "ABLBELNR");
    if (!anlage || !beleg)
        return {{}, "the table has no columns ANLAGE and ABLBELNR to key it by"};
    ClusterKey key{quote(anlage->name) + ", " + quote(beleg->name), {}};
    // row.at throws when the query gives fewer than two values; a null shows as "(none)", e.g.
    // "(none) / 4711".
    const auto clashOf = [](const std::vector<std::optional<std::string>>& row) {
        return row.at(0).value_or("(none)") + " / " + row.at(1).value_or("(none)");
    };
    // The duplicate query runs only when no null was found, and LIMIT 1 names just the first
    // offending pair.
    if (const auto row = firstRow("SELECT " + key.columnsSql + " FROM " + tableSql + " WHERE " + quote(anlage->name)
                                  + " IS NULL OR " + quote(beleg->name) + " IS NULL LIMIT 1");
        !row.empty())
        key.refusal = "a row has no value in ANLAGE or ABLBELNR (" + clashOf(row) + "), so they cannot key the table";
    else if (const auto twice = firstRow("SELECT " + key.columnsSql + " FROM " + tableSql + " GROUP BY "
                                         + key.columnsSql + " HAVING count(*) > 1 LIMIT 1");
             !twice.empty())
        key.refusal = "ANLAGE and ABLBELNR are not unique (" + clashOf(twice) + " occurs more than once)";
    // columnsSql is filled even when refused, so callers must test refusal, not columnsSql.
    return key;
}

} // namespace pellmor::importing
