#include "engines/sqlite/SqliteTarget.h"

#include "engines/sqlite/jet/JetFunctions.h"
#include "jetsql/JetFunctionNames.h"
#include "jetsql/SqlText.h"
#include "jetsql/SqlToken.h"
#include "jetsql/SqlTranslate.h"

#include <sqlite3.h>

#include <utility>

namespace pellmor::data {

std::string sqliteName(std::string_view name)
{
    // Order, Group, Left: names Jet allows in brackets are keywords to SQLite.
    if (jetsql::isPlainIdentifier(name) && !sqlite3_keyword_check(name.data(), static_cast<int>(name.size())))
        return std::string(name);
    return jetsql::sqlQuotedIdentifier(name);
}

std::string translateToSqlite(const jetsql::ParsedStatement& statement)
{
    return jetsql::translateFor(statement, sqliteTarget());
}

namespace {

// " COLLATE JETTEXT": where text is compared, sorted or told apart as Jet
// does, without regard to case.
const std::string& collatedAsJet()
{
    static const std::string collate = " COLLATE " + std::string(jet::jetTextCollation);
    return collate;
}

// SQLite's type of the same kind of value as the Jet type; a type Jet does
// not know is passed on as written.
std::string sqliteType(const std::string& jetType)
{
    switch (jetsql::castKind(jetType)) {
    case jetsql::CastKind::Text: return "TEXT";
    case jetsql::CastKind::Integer: return "INTEGER";
    case jetsql::CastKind::Real: return "REAL";
    case jetsql::CastKind::Decimal: return "NUMERIC";
    case jetsql::CastKind::Other: break;
    }
    return jetType;
}

// It declares no column as a number: beside a column declared INTEGER,
// NUMERIC or REAL, SQLite's affinity reads a text (of TMP1, te614, a literal)
// as the number it writes, so '01' equals 1 and '007' equals 7, and leaves a
// text that writes none ('A-17') unequal to every number; that is the rule
// the server's translation follows, and the index of the column still serves.
class SqliteTarget final : public jetsql::SqlTarget {
public:
    explicit SqliteTarget(jetsql::DeclaredKindLookup declaredKind = {}) : declaredKind_(std::move(declaredKind)) {}
    std::string name(std::string_view written) const override { return sqliteName(written); }
    // SQLite shows a column under the name the query wrote.
    std::string label(std::string_view written) const override { return sqliteName(written); }
    bool labelsColumns() const override { return false; }
    std::string date(std::string_view written, jetsql::Position at) const override { return jetsql::isoDateLiteral(written, at); }
    std::string_view ignoringCase() const override { return collatedAsJet(); }
    std::string textIgnoringCase(const std::string& value) const override { return value + collatedAsJet(); }
    // SQLite applies a collation to text only.
    bool ignoringCaseTakesAnyValue() const override { return true; }
    // The registered like() ignores case and reads lists by itself; SQLite
    // has no escape character unless one is named.
    std::string like(const std::string& value, const std::string& pattern, bool negated, bool) const override
    {
        return value + (negated ? " NOT LIKE " : " LIKE ") + pattern;
    }
    std::string functionName(std::string_view written) const override
    {
        // IsNull, Left and Right are SQLite keywords: "Left"(s, 2) is a call.
        for (const std::string_view jetName : jetsql::jetFunctionNames())
            if (jetsql::equalsIgnoringCase(jetName, written))
                return '"' + std::string(jetName) + '"';
        return std::string(written);
    }
    std::string castType(const std::string& jetType) const override { return sqliteType(jetType); }
    // SQLite already puts NULLs first ascending and last descending.
    std::string_view nullsOrder(jetsql::SortOrder) const override { return {}; }
    // SQLite takes any value as a condition, as Jet does.
    bool conditionsAreTruthValues() const override { return false; }
    // SQLite's truth values are 1 and 0.
    std::string truthAsNumber(const std::string& truth) const override { return "-(" + truth + ")"; }
    // The collation leaves numbers alone.
    std::string sortKeyIgnoringCase(const std::string& value) const override
    {
        const std::string& collate = collatedAsJet();
        const bool collated = value.size() > collate.size()
                              && value.compare(value.size() - collate.size(), collate.size(), collate) == 0;
        return collated ? value : value + collate;
    }
    // The binary DISTINCT of the values is the cheap one; the few values it
    // leaves are then made distinct without regard to case.
    std::string distinctIgnoringCase(const std::string& values) const override
    {
        return "SELECT CAST(v AS TEXT) FROM (SELECT DISTINCT v" + collatedAsJet() + " AS v FROM (" + values
               + ") AS __values) AS __distinct ORDER BY v" + collatedAsJet();
    }
    jetsql::ValueKind declaredKind(const std::string& table, const std::string& column) const override
    {
        return declaredKind_ ? declaredKind_(table, column) : jetsql::ValueKind::Unknown;
    }
    // Dates are ISO text here, known as dates only to the translation.
    std::string asText(const std::string& value, jetsql::ValueKind kind) const override
    {
        return (kind == jetsql::ValueKind::Date ? std::string(jet::jetDateTextFunction) : std::string("\"CStr\""))
               + '(' + value + ')';
    }
    std::string plus(const std::string& left, const std::string& right) const override
    {
        return std::string(jet::jetPlusFunction) + '(' + left + ", " + right + ')';
    }

private:
    jetsql::DeclaredKindLookup declaredKind_;
};

} // namespace

const jetsql::SqlTarget& sqliteTarget()
{
    static const SqliteTarget target;
    return target;
}

std::unique_ptr<jetsql::SqlTarget> sqliteTargetOf(jetsql::DeclaredKindLookup declaredKind)
{
    return std::make_unique<SqliteTarget>(std::move(declaredKind));
}


} // namespace pellmor::data
