// Printing of tables, queries and statements, and the entry points.
#include "jetsql/SqlPrinter.h"

#include "jetsql/SqlPrinterCore.h"
#include "jetsql/SqlText.h"
#include "jetsql/SqlToken.h"

namespace pellmor::jetsql {

namespace {

bool isPlainNameStart(char c)
{
    // Bytes at or above 0x80 count as name characters, so names in UTF-8 such as umlauted ones
    // need no brackets.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool isPlainNameChar(char c) { return isPlainNameStart(c) || (c >= '0' && c <= '9'); }

} // namespace

void SqlPrinterCore::alias(const std::string& name)
{
    // An empty name means no alias; a present alias is always written with AS, even where the
    // source left it out.
    if (!name.empty())
        out += " AS " + sqlName(name);
}

void SqlPrinterCore::table(const TableRef& t) { std::visit([this](const auto& node) { print(node); }, t.node); }

void SqlPrinterCore::print(const NamedTable& t)
{
    out += sqlName(t.name);
    alias(t.alias);
}

void SqlPrinterCore::print(const DerivedTable& t)
{
    out += '(';
    query(*t.query);
    out += ')';
    alias(t.alias);
}

void SqlPrinterCore::print(const Join& j)
{
    table(*j.left);
    out += ' ';
    out += joinText(j.kind);
    out += ' ';
    // a JOIN (b JOIN c ON …) ON …: a join on the right keeps its parentheses.
    const bool wrap = std::holds_alternative<Join>(j.right->node);
    if (wrap)
        out += '(';
    table(*j.right);
    if (wrap)
        out += ')';
    // on is null for CROSS JOIN, so no ON is written.
    if (j.on) {
        out += " ON ";
        expr(*j.on);
    }
}

void SqlPrinterCore::print(const ParenTable& p)
{
    out += '(';
    table(*p.inner);
    out += ')';
}

void SqlPrinterCore::select(const Select& s)
{
    out += "SELECT ";
    if (s.quantifier == SetQuantifier::Distinct)
        out += "DISTINCT ";
    else if (s.quantifier == SetQuantifier::DistinctRow)
        out += "DISTINCTROW ";
    if (s.top)
        out += "TOP " + s.top->count + (s.top->percent ? " PERCENT " : " ");
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        if (i)
            out += ", ";
        const SelectItem& item = s.items[i];
        // An item with an expression prints it with any alias; otherwise a star table gives "t.*"
        // and an empty one gives "*".
        if (item.expr) {
            expr(*item.expr);
            alias(item.alias);
        } else if (!item.starTable.empty()) {
            out += sqlName(item.starTable) + ".*";
        } else {
            out += '*';
        }
    }
    if (!s.from.empty()) {
        out += " FROM ";
        for (std::size_t i = 0; i < s.from.size(); ++i) {
            if (i)
                out += ", ";
            table(*s.from[i]);
        }
    }
    if (s.where) {
        out += " WHERE ";
        expr(*s.where);
    }
    if (!s.groupBy.empty()) {
        out += " GROUP BY ";
        list(s.groupBy);
    }
    if (s.having) {
        out += " HAVING ";
        expr(*s.having);
    }
}

void SqlPrinterCore::query(const Query& q)
{
    select(q.first);
    for (const auto& [all, next] : q.unions) {
        out += all ? " UNION ALL " : " UNION ";
        select(next);
    }
    if (!q.orderBy.empty()) {
        out += " ORDER BY ";
        for (std::size_t i = 0; i < q.orderBy.size(); ++i) {
            if (i)
                out += ", ";
            expr(*q.orderBy[i].expr);
            // An unset order writes nothing, matching a source that named no direction.
            if (q.orderBy[i].order == SortOrder::Asc)
                out += " ASC";
            else if (q.orderBy[i].order == SortOrder::Desc)
                out += " DESC";
        }
    }
}

void SqlPrinterCore::print(const Query& q) { query(q); }

void SqlPrinterCore::print(const Crosstab& c)
{
    out += "TRANSFORM ";
    expr(*c.value);
    alias(c.valueAlias);
    out += ' ';
    query(c.select);
    out += " PIVOT ";
    // The pivot is printed at level 5, the level the parser reads it at, so an IN test inside it
    // gets parentheses and is not taken for PIVOT … IN.
    expr(*c.pivot, 5);
    if (!c.pivotValues.empty()) {
        out += " IN (";
        list(c.pivotValues);
        out += ')';
    }
}

// The stored text is written verbatim, including its comments.
void SqlPrinterCore::print(const Passthrough& p) { out += p.text; }

std::string sqlName(std::string_view name)
{
    // A name is plain only when it is not empty, starts with a letter, underscore or high byte,
    // and is not a keyword. "eabl 2023" fails on its blank, "Order" is a keyword, and an empty
    // name is bracketed as well.
    bool plain = !name.empty() && isPlainNameStart(name.front()) && keywordFor(name) == Keyword::None;
    for (char c : name)
        plain = plain && isPlainNameChar(c);
    return plain ? std::string(name) : sqlBracketedName(name);
}

std::string printSql(const ParsedStatement& statement)
{
    // Each call uses a fresh printer whose out starts empty and collects all the text.
    SqlPrinterCore printer;
    std::visit([&printer](const auto& body) { printer.print(body); }, statement.body);
    return printer.out;
}

std::string printSql(const Query& query)
{
    SqlPrinterCore printer;
    printer.query(query);
    return printer.out;
}

std::string printSql(const Expr& expr)
{
    SqlPrinterCore printer;
    printer.expr(expr);
    return printer.out;
}

} // namespace pellmor::jetsql
