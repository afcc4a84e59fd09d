/*
 * Decides whether a parsed statement only reads, and lists the tables it names. readOnlyQuery
 * looks at the statement body: a query or a crosstab goes to Walk, and anything else is refused by
 * its first word. Walk descends through each SELECT, its UNION parts and ORDER BY, through FROM
 * (joins, parenthesised and derived tables) and through every subexpression. It adds each named
 * table to result.tables. The first function Walk does not know, or the first CAST to a type
 * outside Jet's, sets result.refusal. After that no expression is visited, but FROM tables are
 * still collected.
 */
#include "jetsql/SqlReadOnlyQuery.h"

#include "jetsql/JetFunctionNames.h"
#include "jetsql/SqlTarget.h"
#include "jetsql/SqlToken.h"

#include <algorithm>
#include <array>

namespace pellmor::jetsql {
namespace {

// The aggregates every engine has under these names; Jet's others (First,
// StDev, …) are in its catalogue.
constexpr std::array<std::string_view, 5> kStandardAggregates = {"Sum", "Avg", "Count", "Min", "Max"};

// Jet's catalogue is searched first, then the five aggregates, both ignoring case, so "sum" and
// "COUNT" pass.
bool knownFunction(std::string_view name)
{
    const auto same = [name](std::string_view known) { return equalsIgnoringCase(known, name); };
    const auto jet = jetFunctionNames();
    return std::any_of(jet.begin(), jet.end(), same)
           || std::any_of(kStandardAggregates.begin(), kStandardAggregates.end(), same);
}

std::string where(Position at)
{
    return "line " + std::to_string(at.line) + ", column " + std::to_string(at.column) + ", ";
}

class Walk {
public:
    ReadOnlyQuery result;

    void query(const Query& q)
    {
        select(q.first);
        // The ALL flag makes no difference here; every UNION part is walked alike.
        for (const auto& [all, next] : q.unions)
            select(next);
        for (const OrderItem& item : q.orderBy)
            expr(item.expr);
    }

    void expr(const ExprPtr& e)
    {
        // A null e, such as an absent WHERE, HAVING or ELSE, is skipped. Once refusal is set
        // nothing more is visited, so the first refusal found is the one kept.
        if (e && result.refusal.empty())
            std::visit([this, &e](const auto& node) { visit(node, e->at); }, e->node);
    }

private:
    void select(const Select& s)
    {
        for (const SelectItem& item : s.items)
            expr(item.expr);
        for (const TableRefPtr& table : s.from)
            tableRef(*table);
        expr(s.where);
        for (const ExprPtr& group : s.groupBy)
            expr(group);
        expr(s.having);
    }

    void tableRef(const TableRef& t)
    {
        if (const auto* named = std::get_if<NamedTable>(&t.node)) {
            const auto same = [&named](const std::string& seen) { return equalsIgnoringCase(seen, named->name); };
            // Tables are compared ignoring case, so "eabl" followed by "EABL" keeps only "eabl",
            // the first spelling written.
            if (std::none_of(result.tables.begin(), result.tables.end(), same))
                result.tables.push_back(named->name);
        } else if (const auto* derived = std::get_if<DerivedTable>(&t.node)) {
            // A derived table's query is walked like the outer one, so its tables and calls count
            // as well.
            query(*derived->query);
        } else if (const auto* join = std::get_if<Join>(&t.node)) {
            tableRef(*join->left);
            tableRef(*join->right);
            expr(join->on);
        } else if (const auto* paren = std::get_if<ParenTable>(&t.node)) {
            tableRef(*paren->inner);
        }
    }

    void visit(const Literal&, Position) {}
    void visit(const ColumnRef&, Position) {}
    void visit(const FunctionCall& f, Position at)
    {
        if (!knownFunction(f.name)) {
            // The arguments of a refused call are not walked.
            result.refusal = where(at) + "the function " + f.name + ", neither Jet's nor a standard aggregate";
            return;
        }
        for (const ExprPtr& arg : f.args)
            expr(arg);
    }
    void visit(const Unary& u, Position) { expr(u.operand); }
    void visit(const Binary& b, Position)
    {
        expr(b.left);
        expr(b.right);
    }
    void visit(const Between& b, Position)
    {
        expr(b.value);
        expr(b.low);
        expr(b.high);
    }
    void visit(const InList& in, Position)
    {
        expr(in.value);
        for (const ExprPtr& item : in.items)
            expr(item);
        if (in.subquery)
            query(*in.subquery);
    }
    void visit(const IsNull& n, Position) { expr(n.value); }
    void visit(const CaseExpr& c, Position)
    {
        expr(c.operand);
        for (const WhenThen& branch : c.branches) {
            expr(branch.when);
            expr(branch.then);
        }
        expr(c.elseValue);
    }
    void visit(const Cast& c, Position at)
    {
        // A type the dialect does not know goes out as written.
        if (castKind(c.type) == CastKind::Other) {
            result.refusal = where(at) + "a CAST to " + c.type + ", not a type of Jet's";
            return;
        }
        expr(c.value);
    }
    void visit(const Exists& e, Position) { query(*e.query); }
    void visit(const Subquery& s, Position) { query(*s.query); }
    void visit(const Paren& p, Position) { expr(p.inner); }
};

} // namespace

ReadOnlyQuery readOnlyQuery(const ParsedStatement& statement)
{
    Walk walk;
    if (const auto* q = std::get_if<Query>(&statement.body)) {
        walk.query(*q);
    } else if (const auto* crosstab = std::get_if<Crosstab>(&statement.body)) {
        // A crosstab's value, its SELECT, the pivot expression and each listed pivot value are all
        // checked.
        walk.expr(crosstab->value);
        walk.query(crosstab->select);
        walk.expr(crosstab->pivot);
        for (const ExprPtr& value : crosstab->pivotValues)
            walk.expr(value);
    } else {
        const Passthrough& other = std::get<Passthrough>(statement.body);
        // The word runs up to the first blank or "(": "DROP TABLE x" gives "DROP". If neither
        // occurs, find returns npos and the whole text is used.
        const std::string word = other.text.substr(0, other.text.find_first_of(" \t\r\n("));
        walk.result.refusal = where(other.at) + "a " + word + " statement";
    }
    return walk.result;
}

} // namespace pellmor::jetsql
