#include "engines/postgres/PostgresDialect.h"

#include "jetsql/JetFunctionNames.h"
#include "jetsql/SqlCrosstab.h"
#include "jetsql/SqlText.h"
#include "jetsql/SqlToken.h"
#include "jetsql/SqlTranslate.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <utility>

namespace pellmor::data {
namespace {

using namespace jetsql;

class PostgresTarget final : public SqlTarget {
public:
    explicit PostgresTarget(jetsql::DeclaredKindLookup declaredKind = {}, PostgresSchemaLookup schemaOf = {})
        : declaredKind_(std::move(declaredKind)), schemaOf_(std::move(schemaOf))
    {
    }
    std::string name(std::string_view written) const override { return jetsql::sqlQuotedIdentifier(postgresName(written)); }
    std::string table(std::string_view written) const override
    {
        const std::string schema = schemaOf_ ? schemaOf_(postgresName(written)) : std::string();
        return schema.empty() ? name(written) : jetsql::sqlQuotedIdentifier(schema) + '.' + name(written);
    }
    std::string label(std::string_view written) const override { return jetsql::sqlQuotedIdentifier(written); }
    bool labelsColumns() const override { return true; }
    // A date as a literal of no type yet: the server takes it as a timestamp
    // beside a date column and as text beside a text column, as SQLite,
    // which keeps dates as text, compares it with both; alone, it reads as
    // the text SQLite gives.
    std::string date(std::string_view written, Position at) const override { return isoDateLiteral(written, at); }
    std::string_view ignoringCase() const override { return " COLLATE pellmor.jettext"; }
    // A varchar column under the collation would become text only inside
    // a function's argument, and the server would no longer find it there
    // as the same expression as it was grouped: it goes as text at once.
    std::string textIgnoringCase(const std::string& value) const override
    {
        return "CAST(" + value + " AS text)" + std::string(ignoringCase());
    }
    // The server searches and matches text only under a collation that
    // tells every character apart; the grouped expression stays inside.
    std::string textAsArgument(const std::string& caseless) const override
    {
        return '(' + caseless + ") COLLATE pg_catalog.\"default\"";
    }
    // The server refuses a collation on a number or a date.
    bool ignoringCaseTakesAnyValue() const override { return false; }
    // ILIKE folds case by the database's locale; the collation that ignores
    // case cannot serve LIKE on this server, and \\ would escape by default.
    // It stays for a plain written pattern, where the planner can read a
    // prefix such as '400%' for an index; a list, or a pattern known only
    // when the statement runs, goes to the function that reads lists.
    std::string like(const std::string& value, const std::string& pattern, bool negated, bool plain) const override
    {
        if (plain)
            return value + (negated ? " NOT ILIKE " : " ILIKE ") + pattern + " ESCAPE ''";
        const std::string call = std::string(postgresJetSchema) + "._like(" + value + ", " + pattern + ')';
        return negated ? "(NOT " + call + ')' : call;
    }
    std::string functionName(std::string_view written) const override
    {
        for (const std::string_view jetName : jetFunctionNames())
            if (equalsIgnoringCase(jetName, written))
                return std::string(postgresJetSchema) + '.' + postgresName(jetName);
        return std::string(written);
    }
    std::string castType(const std::string& jetType) const override
    {
        switch (castKind(jetType)) {
        case CastKind::Text: return "text";
        case CastKind::Integer: return "bigint";
        case CastKind::Real: return "double precision";
        case CastKind::Decimal: return "numeric";
        case CastKind::Other: break;
        }
        return jetType;
    }
    // The server sorts NULLs last ascending and first descending by itself.
    std::string_view nullsOrder(SortOrder order) const override
    {
        return order == SortOrder::Desc ? " NULLS LAST" : " NULLS FIRST";
    }
    bool conditionsAreTruthValues() const override { return true; }
    std::string truthAsNumber(const std::string& truth) const override { return "-CAST(" + truth + " AS integer)"; }
    std::string sortKeyIgnoringCase(const std::string& value) const override
    {
        return std::string(postgresJetSchema) + "._sort_key(" + value + ")";
    }
    std::string distinctIgnoringCase(const std::string& values) const override
    {
        const std::string key = sortKeyIgnoringCase("v");
        return "SELECT CAST(v AS TEXT) FROM (SELECT DISTINCT ON (" + key + ") v FROM (" + values
               + ") AS __values ORDER BY " + key + " NULLS FIRST, v) AS __distinct ORDER BY " + key;
    }
    // The server compares no number with text by itself ("operator does not
    // exist: bigint = character varying"), so it is asked how the table
    // declares the column.
    bool comparesCodesAsNumbers() const override { return true; }
    ValueKind declaredKind(const std::string& table, const std::string& column) const override
    {
        return declaredKind_ ? declaredKind_(table, column) : ValueKind::Unknown;
    }
    // What SQLite's affinity takes for a number: digits with a sign, a
    // decimal point and an exponent, blanks around them.
    std::string textAsNumber(const std::string& text) const override
    {
        return "CASE WHEN " + text + " ~ '^[[:space:]]*[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)?[[:space:]]*$' "
               "THEN CAST(" + text + " AS numeric) END";
    }

    // The separator is the desktop's, as SQLite's CStr writes it; dates are
    // the server's timestamps, a date literal too once cast.
    std::string asText(const std::string& value, ValueKind kind) const override
    {
        const QString point = QLocale().decimalPoint();
        const std::string separator = sqlQuoted(point.size() == 1 ? point.toStdString() : std::string("."));
        const std::string typed = kind == ValueKind::Date ? "CAST(" + value + " AS timestamp)" : value;
        return std::string(postgresJetSchema) + "._jet_text(" + typed + ", " + separator + ")";
    }
    std::string plus(const std::string& left, const std::string& right) const override
    {
        return std::string(postgresJetSchema) + "._jet_plus(" + left + ", " + right + ")";
    }

private:
    jetsql::DeclaredKindLookup declaredKind_;
    PostgresSchemaLookup schemaOf_;
};

class PostgresDialect final : public SqlDialect {
public:
    explicit PostgresDialect(jetsql::DeclaredKindLookup declaredKind = {}, PostgresSchemaLookup schemaOf = {})
        : target_(std::move(declaredKind), std::move(schemaOf))
    {
    }
    std::string translate(const ParsedStatement& statement) const override { return translateFor(statement, target_); }
    std::optional<std::string> pivotValuesQuery(const ParsedStatement& crosstab) const override
    {
        return jetsql::pivotValuesQuery(crosstab, target_);
    }
    std::string crosstabQuery(const ParsedStatement& crosstab,
                              const std::vector<std::optional<std::string>>& pivotValues) const override
    {
        return jetsql::crosstabQuery(crosstab, pivotValues, target_);
    }

private:
    PostgresTarget target_;
};

} // namespace

std::string postgresName(std::string_view written)
{
    const QString name = QString::fromUtf8(written.data(), static_cast<qsizetype>(written.size()));
    const bool plainWord = !name.isEmpty() && !name.front().isDigit()
                           && std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
    return plainWord ? name.toLower().toStdString() : std::string(written);
}

const jetsql::SqlTarget& postgresTarget()
{
    static const PostgresTarget target;
    return target;
}

const jetsql::SqlDialect& postgresDialect()
{
    static const PostgresDialect dialect;
    return dialect;
}

std::unique_ptr<jetsql::SqlDialect> postgresDialectOf(jetsql::DeclaredKindLookup declaredKind,
                                                      PostgresSchemaLookup schemaOf)
{
    return std::make_unique<PostgresDialect>(std::move(declaredKind), std::move(schemaOf));
}

} // namespace pellmor::data
