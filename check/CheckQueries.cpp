/*
 * Builds the check dialog's two SQL strings by plain concatenation. The table name always passes
 * through sqlTableName and each value through sqlQuoted, so neither goes in raw.
 */
#include "check/CheckQueries.h"

#include "jetsql/SqlText.h"

namespace pellmor::check {

std::string checkQuery(const std::string& table, const std::string& typeCode)
{
    const std::string t = jetsql::sqlTableName(table);
    return "SELECT " + t + ".ANLAGE FROM " + t + " GROUP BY " + t + ".ANLAGE, " + t + ".ABLESTYP HAVING (((" + t
           + ".ABLESTYP) = " + jetsql::sqlQuoted(typeCode) + "))";
}

std::string detailsQuery(const std::string& table, const std::string& installation)
{
    const std::string t = jetsql::sqlTableName(table);
    // The LEFT JOIN keeps readings whose type has no row in te614; for those, TEXT40 comes back
    // null.
    return "SELECT " + t + ".ANLAGE, " + t + ".SPARTE, " + t + ".ABLBELNR, " + t + ".ABLESTYP, " + t
           + ".ISTABLART, te614.TEXT40 FROM " + t + " LEFT JOIN te614 ON " + t + ".ABLESTYP = te614.ABLESART "
           + "WHERE " + t + ".ANLAGE=" + jetsql::sqlQuoted(installation) + ";";
}

} // namespace pellmor::check
