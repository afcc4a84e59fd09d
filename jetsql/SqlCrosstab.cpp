// The crosstab, for any target. The row headings, FROM, WHERE, GROUP BY and HAVING
// are translated as for any query; the TRANSFORM value is translated once and
// each aggregate call in it is then replaced by the same call restricted to
// one cell's records:
//
//   TRANSFORM Nz(Sum(V), 0) SELECT ANLAGE FROM t GROUP BY ANLAGE PIVOT TYP
//   SELECT ANLAGE, Nz(CASE WHEN count(*) FILTER (WHERE <cell>) = 0 THEN NULL
//     ELSE Sum(V) FILTER (WHERE <cell>) END, 0) AS "01", … FROM t GROUP BY ANLAGE
//
// where <cell> is CAST(TYP AS TEXT) = '01' (compared without regard to case,
// as the target writes it, for a value with letters). The values arrive as
// text, so the pivot is compared as text: that holds for numbers and dates as
// the engine shows them, and Jet groups text without regard to case.
#include "jetsql/SqlCrosstab.h"

#include "jetsql/SqlError.h"
#include "jetsql/SqlToken.h"
#include "jetsql/SqlTranslateCore.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace pellmor::jetsql {

namespace {

const Crosstab& crosstabOf(const ParsedStatement& statement)
{
    const auto* crosstab = std::get_if<Crosstab>(&statement.body);
    if (!crosstab)
        throw SqlSyntaxError(1, 1, "not a crosstab query");
    return *crosstab;
}

bool isAggregate(const FunctionCall& call)
{
    static constexpr std::array<std::string_view, 11> names = {"Sum", "Avg",  "Count", "Min",    "Max", "First",
                                                               "Last", "StDev", "StDevP", "Var", "VarP"};
    return std::any_of(names.begin(), names.end(), [&call](std::string_view name) { return equalsIgnoringCase(name, call.name); });
}

// The outermost aggregate calls in e, left to right. Subqueries aggregate
// over their own records and are left as they are.
void collectAggregates(const Expr& e, std::vector<const Expr*>& out)
{
    const auto visit = [&out](const ExprPtr& child) {
        if (child)
            collectAggregates(*child, out);
    };
    if (const auto* call = std::get_if<FunctionCall>(&e.node)) {
        if (isAggregate(*call)) {
            out.push_back(&e);
            return;
        }
        for (const ExprPtr& arg : call->args)
            visit(arg);
    } else if (const auto* unary = std::get_if<Unary>(&e.node)) {
        visit(unary->operand);
    } else if (const auto* binary = std::get_if<Binary>(&e.node)) {
        visit(binary->left);
        visit(binary->right);
    } else if (const auto* between = std::get_if<Between>(&e.node)) {
        visit(between->value);
        visit(between->low);
        visit(between->high);
    } else if (const auto* in = std::get_if<InList>(&e.node)) {
        visit(in->value);
        for (const ExprPtr& item : in->items)
            visit(item);
    } else if (const auto* isNull = std::get_if<IsNull>(&e.node)) {
        visit(isNull->value);
    } else if (const auto* caseExpr = std::get_if<CaseExpr>(&e.node)) {
        visit(caseExpr->operand);
        for (const WhenThen& branch : caseExpr->branches) {
            visit(branch.when);
            visit(branch.then);
        }
        visit(caseExpr->elseValue);
    } else if (const auto* cast = std::get_if<Cast>(&e.node)) {
        visit(cast->value);
    } else if (const auto* paren = std::get_if<Paren>(&e.node)) {
        visit(paren->inner);
    }
}

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '"'; }

// Replaces every whole occurrence of what in text: the translation of a node
// does not depend on where it stands, and & writes its operands twice.
void replaceAll(std::string& text, const std::string& what, const std::string& with)
{
    std::size_t at = 0;
    while ((at = text.find(what, at)) != std::string::npos) {
        if (at > 0 && isNameChar(text[at - 1]) && isNameChar(what.front())) {
            at += what.size();
            continue;
        }
        text.replace(at, what.size(), with);
        at += with.size();
    }
}

// The TRANSFORM value over the records of one cell.
std::string cellValue(SqlTranslator& translator, const Expr& value, const std::string& cell)
{
    std::string text = translator.expr(value);
    std::vector<const Expr*> aggregates;
    collectAggregates(value, aggregates);
    const std::string filter = " FILTER (WHERE " + cell + ')';
    for (const Expr* aggregate : aggregates) {
        const std::string call = translator.expr(*aggregate);
        // Count(*) of a cell is 0 exactly when the cell has no record: one
        // aggregate instead of two, the crosstab auditors write most.
        if (equalsIgnoringCase(call, "count(*)"))
            replaceAll(text, call, "nullif(" + call + filter + ", 0)");
        else
            replaceAll(text, call, "CASE WHEN count(*)" + filter + " = 0 THEN NULL ELSE " + call + filter + " END");
    }
    return text;
}

// The cell condition for one value; the pivot is in parentheses already.
std::string cellCondition(const SqlTarget& target, const std::string& pivot, const std::optional<std::string>& value)
{
    if (!value)
        return pivot + " IS NULL";
    // A value without letters ('01', '2023') equals a text ignoring case only
    // when it equals it exactly: the plain comparison is the faster one.
    const bool mayHaveLetters = std::any_of(value->begin(), value->end(), [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
    });
    return "CAST(" + pivot + " AS TEXT) = " + sqlQuoted(*value) + std::string(mayHaveLetters ? target.ignoringCase() : "");
}

// An IN list's item as the text the cell compares with and names the column by.
std::optional<std::string> listedValue(SqlTranslator& translator, const Expr& item)
{
    const Expr* e = &item;
    while (const auto* paren = std::get_if<Paren>(&e->node))
        e = paren->inner.get();
    if (const auto* literal = std::get_if<Literal>(&e->node)) {
        switch (literal->kind) {
        case LiteralKind::Null: return std::nullopt;
        case LiteralKind::Number:
        case LiteralKind::SingleQuoted:
        case LiteralKind::DoubleQuoted: return literal->value;
        case LiteralKind::True: return "-1";
        case LiteralKind::False: return "0";
        case LiteralKind::Date: break;
        }
    }
    // A date is compared as the ISO text the program stores.
    std::string text = translator.expr(*e);
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
        text = text.substr(1, text.size() - 2);
    return text;
}

std::string fromWhere(SqlTranslator& translator, const Select& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.from.size(); ++i)
        out += (i ? ", " : " FROM ") + translator.table(*s.from[i]);
    if (s.where)
        out += " WHERE " + translator.condition(*s.where);
    return out;
}

} // namespace

std::optional<std::string> pivotValuesQuery(const ParsedStatement& statement, const SqlTarget& target)
{
    const Crosstab& crosstab = crosstabOf(statement);
    if (!crosstab.pivotValues.empty())
        return std::nullopt;
    SqlTranslator translator(target);
    const SqlTranslator::Scope scope(translator, crosstab.select.first);
    // One value for 'Zähler' and 'ZÄHLER' as in Jet, text sorted as Jet does,
    // numbers as numbers, NULL first. The text is the one the cells compare
    // with: CAST gives 2.0 for a real.
    return target.distinctIgnoringCase("SELECT DISTINCT (" + translator.expr(*crosstab.pivot) + ") AS v"
                                       + fromWhere(translator, crosstab.select.first))
           + std::string(target.nullsOrder(SortOrder::Asc));
}

std::string crosstabQuery(const ParsedStatement& statement, const std::vector<std::optional<std::string>>& pivotValues,
                          const SqlTarget& target)
{
    const Crosstab& crosstab = crosstabOf(statement);
    const Select& s = crosstab.select.first;
    SqlTranslator translator(target);
    // The pivot must read its columns as the listing of its values did.
    const SqlTranslator::Scope scope(translator, s);

    std::vector<std::optional<std::string>> values;
    if (crosstab.pivotValues.empty())
        values = pivotValues;
    else
        for (const ExprPtr& item : crosstab.pivotValues)
            values.push_back(listedValue(translator, *item));

    std::string out = "SELECT ";
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        const SelectItem& item = s.items[i];
        if (!item.expr)
            throw SqlSyntaxError(item.at.line, item.at.column, "a crosstab needs its row headings named, not *");
        out += (i ? ", " : "") + translator.resultColumn(item, false);
    }
    const std::string pivot = '(' + translator.expr(*crosstab.pivot) + ')';
    for (const std::optional<std::string>& value : values) {
        out += (s.items.empty() && &value == &values.front() ? "" : ", ")
               + cellValue(translator, *crosstab.value, cellCondition(target, pivot, value));
        // Always quoted: "01" and "2023" are no names otherwise.
        out += " AS " + sqlQuotedIdentifier(value ? *value : std::string("<>"));
    }
    out += translator.tail(s);
    if (!crosstab.select.orderBy.empty()) {
        out += translator.orderBy(crosstab.select.orderBy);
    } else {
        // Jet sorts the rows by their headings, text without regard to case.
        for (std::size_t i = 0; i < s.groupBy.size(); ++i)
            out += (i ? ", " : " ORDER BY ") + target.sortKeyIgnoringCase(translator.operand(*s.groupBy[i]))
                   + std::string(target.nullsOrder(SortOrder::Asc));
    }
    return out;
}

int crosstabRowHeadings(const ParsedStatement& statement)
{
    const auto* crosstab = std::get_if<Crosstab>(&statement.body);
    return crosstab ? static_cast<int>(crosstab->select.first.items.size()) : 0;
}

} // namespace pellmor::jetsql
