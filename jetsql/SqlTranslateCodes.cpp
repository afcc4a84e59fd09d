// Code columns that a table declares as numbers. The program's statements
// compare codes (ANLAGE, ABLESTYP, …) with the text of the scratch tables, of
// te614 and te436 and of konf.ini; a table made by another tool may type them
// as numbers. Such a comparison reads the text as the number it writes, as
// SQLite's column affinity does by itself: '01' equals 1, '007' equals 7, and
// a text that writes no number ('A-17') equals no number. Where both sides
// are numbers, or neither is, the comparison stays as written, so that an
// index on a text column still serves it; a number column beside a literal
// keeps its own index too, since the literal becomes a number instead.
// BETWEEN, IN and LIKE are left to the engine.
#include "jetsql/SqlTranslateCore.h"

#include "jetsql/SqlToken.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace pellmor::jetsql {

namespace {

void collectTables(const TableRef& t, std::vector<std::pair<std::string, std::string>>& out)
{
    if (const auto* named = std::get_if<NamedTable>(&t.node))
        out.emplace_back(named->alias.empty() ? named->name : named->alias, named->name);
    else if (const auto* derived = std::get_if<DerivedTable>(&t.node))
        out.emplace_back(derived->alias, std::string()); // its columns have no declared type
    else if (const auto* join = std::get_if<Join>(&t.node)) {
        collectTables(*join->left, out);
        collectTables(*join->right, out);
    } else if (const auto* paren = std::get_if<ParenTable>(&t.node))
        collectTables(*paren->inner, out);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A code that writes a number ("01", "-7.50") as a number literal ("1",
// "(-7.50)"); nullopt for any other text.
std::optional<std::string> numberWritten(const std::string& text)
{
    std::size_t at = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        at = 1;
    }
    const std::size_t digits = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    std::string whole = text.substr(digits, at - digits);
    std::string fraction;
    if (at < text.size() && text[at] == '.') {
        const std::size_t start = ++at;
        while (at < text.size() && isDigit(text[at]))
            ++at;
        fraction = text.substr(start, at - start);
    }
    if (at != text.size() || (whole.empty() && fraction.empty()))
        return std::nullopt;
    // Leading zeros would read as another base to some engines.
    const std::size_t significant = whole.find_first_not_of('0');
    whole = significant == std::string::npos ? "0" : whole.substr(significant);
    const std::string number = whole + (fraction.empty() ? "" : "." + fraction);
    return negative ? "(-" + number + ")" : number;
}

} // namespace

SqlTranslator::Scope::Scope(SqlTranslator& translator, const Select& s) : translator_(translator)
{
    auto& scopes = translator_.scopes_;
    if (!scopes.empty() && scopes.back().select == &s)
        return;
    TableScope scope{&s, {}, {}, false};
    for (const TableRefPtr& table : s.from)
        collectTables(*table, scope.tables);
    scopes.push_back(std::move(scope));
    opened_ = true;
    if (!s.groupBy.empty())
        translator_.openGroups(s);
}

SqlTranslator::Scope::~Scope()
{
    if (opened_)
        translator_.scopes_.pop_back();
}

std::vector<std::string> SqlTranslator::tablesOf(const ColumnRef& column) const
{
    std::vector<std::string> tables;
    if (column.table.empty()) {
        if (!scopes_.empty())
            for (const auto& [name, table] : scopes_.back().tables)
                tables.push_back(table);
        return tables;
    }
    // The innermost query that names it decides; a name no FROM gives is a table's own.
    std::optional<std::string> found;
    for (auto scope = scopes_.rbegin(); scope != scopes_.rend() && !found; ++scope)
        for (const auto& [name, table] : scope->tables)
            if (!found && equalsIgnoringCase(name, column.table))
                found = table;
    tables.push_back(found.value_or(column.table));
    return tables;
}

bool SqlTranslator::isNumberColumn(const Expr& e)
{
    const auto* column = std::get_if<ColumnRef>(&withoutParentheses(e).node);
    if (!column || !target_.comparesCodesAsNumbers())
        return false;
    const std::vector<std::string> tables = tablesOf(*column);
    return std::any_of(tables.begin(), tables.end(), [&](const std::string& table) {
        return !table.empty() && declaredKind(table, column->column) == ValueKind::Number;
    });
}

void SqlTranslator::compareCodes(const Expr& a, const Expr& b, std::string& left, std::string& right)
{
    const auto isNumberLiteral = [](const Expr& e) {
        const auto* literal = std::get_if<Literal>(&withoutParentheses(e).node);
        return literal && literal->kind != LiteralKind::SingleQuoted && literal->kind != LiteralKind::DoubleQuoted;
    };
    if (isNumberLiteral(a) || isNumberLiteral(b))
        return;
    const bool leftNumber = isNumberColumn(a);
    const bool rightNumber = isNumberColumn(b);
    if (leftNumber == rightNumber)
        return;
    const Expr& other = withoutParentheses(leftNumber ? b : a);
    std::string& number = leftNumber ? left : right;
    std::string& text = leftNumber ? right : left;
    if (const auto* literal = std::get_if<Literal>(&other.node)) {
        if (const std::optional<std::string> written = numberWritten(literal->value))
            text = *written;
        else // no number: never equal, as the text of the number shows
            number = "CAST(" + number + " AS " + target_.castType("Text") + ")";
        return;
    }
    text = target_.textAsNumber("CAST(" + text + " AS " + target_.castType("Text") + ")");
}

} // namespace pellmor::jetsql
