// Jet's TOP. Without ORDER BY, TOP 5 is LIMIT 5. With ORDER BY, Jet also
// returns the rows that tie with the last one at the cut, which LIMIT would
// drop; the query is ranked in a derived table and cut on the rank:
//
//   SELECT TOP 2 ANLAGE FROM t ORDER BY STAND DESC
//   SELECT __c1 AS ANLAGE FROM (SELECT ANLAGE AS __c1, STAND AS __k1,
//     rank() OVER (ORDER BY STAND DESC) AS __r FROM t) WHERE __r <= 2 ORDER BY __k1 DESC
//
// TOP 25 PERCENT keeps the rows whose rank is at most ceil(25% of the count),
// written (__r - 1) * 100 < 25 * __n so that no ceil() is needed.
#include "jetsql/SqlTranslateCore.h"

#include "jetsql/SqlError.h"

namespace pellmor::jetsql {

std::string SqlTranslator::topQuery(const Query& q)
{
    const Select& s = q.first;
    const Top& top = *s.top;
    const auto refuse = [&s](const std::string& why) { throw SqlSyntaxError(s.at.line, s.at.column, why); };
    if (!q.unions.empty())
        refuse("TOP in a UNION is not translated");
    if (q.orderBy.empty() && !top.percent)
        return select(s) + " LIMIT " + top.count;
    // The helper columns would make every row distinct.
    if (removesDuplicates(s))
        refuse("TOP with DISTINCT is not translated when the rows are sorted or cut by percent");

    std::string inner = "SELECT ";
    std::string outer = "SELECT ";
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        const SelectItem& item = s.items[i];
        if (!item.expr)
            throw SqlSyntaxError(item.at.line, item.at.column,
                                 "TOP needs its columns named, not *, when the rows are sorted or cut by percent");
        const std::string helper = "__c" + std::to_string(i + 1);
        grouping(true);
        std::string plain;
        const std::string text = resultValue(*item.expr, false, plain);
        // The name SQLite would have given the column without the wrapping.
        std::string name = item.alias;
        if (name.empty()) {
            const auto* column = std::get_if<ColumnRef>(&item.expr->node);
            name = column ? column->column : plain;
        }
        inner += (i ? ", " : "") + text + " AS " + helper;
        outer += (i ? ", " : "") + helper + " AS " + resultName(name);
    }
    std::string keys;
    std::string outerOrder;
    grouping(true);
    for (std::size_t i = 0; i < q.orderBy.size(); ++i) {
        const OrderItem& item = q.orderBy[i];
        const std::string helper = "__k" + std::to_string(i + 1);
        const std::string direction = std::string(item.order == SortOrder::Desc ? " DESC" : " ASC")
                                      + std::string(target_.nullsOrder(item.order == SortOrder::Desc ? SortOrder::Desc
                                                                                                     : SortOrder::Asc));
        const std::string key = sortKey(*item.expr);
        inner += ", " + key + " AS " + helper;
        keys += (i ? ", " : "") + key + direction;
        outerOrder += (i ? ", " : " ORDER BY ") + helper + direction;
    }
    if (keys.empty())
        inner += ", row_number() OVER () AS __r";
    else
        inner += ", rank() OVER (ORDER BY " + keys + ") AS __r";
    std::string cut = "__r <= " + top.count;
    if (top.percent) {
        inner += ", count(*) OVER () AS __n";
        cut = "(__r - 1) * 100 < " + top.count + " * __n";
    }
    // Every engine takes a derived table with a name; PostgreSQL needs one.
    return outer + " FROM (" + inner + tail(s) + ") AS __top WHERE " + cut + outerOrder;
}

} // namespace pellmor::jetsql
