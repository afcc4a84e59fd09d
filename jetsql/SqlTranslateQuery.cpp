// Translation of tables, queries and statements, and the entry point.
// DISTINCTROW over a join becomes DISTINCT: over the columns selected both
// give the same rows unless a joined table's duplicates are meant to show,
// which the program's queries never ask for. Over one table Jet ignores it.
#include "jetsql/SqlTranslate.h"

#include "jetsql/SqlError.h"
#include "jetsql/SqlTranslateCore.h"

namespace pellmor::jetsql {

namespace {


// "DROP TABLE TMP1;\n" is sent as DROP TABLE TMP1.
std::string withoutEnd(std::string text)
{
    while (!text.empty() && (text.back() == ';' || text.back() == '\n' || text.back() == '\r'
                             || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

// Jet removes with DISTINCTROW only rows that repeat whole records of the
// tables joined; the records of one table never repeat.
bool readsOneTable(const Select& s)
{
    if (s.from.size() != 1)
        return s.from.empty();
    const TableRef* only = s.from.front().get();
    while (const auto* paren = std::get_if<ParenTable>(&only->node))
        only = paren->inner.get();
    return !std::holds_alternative<Join>(only->node);
}

} // namespace

bool removesDuplicates(const Select& s)
{
    return s.quantifier == SetQuantifier::Distinct || (s.quantifier == SetQuantifier::DistinctRow && !readsOneTable(s));
}

std::string SqlTranslator::table(const TableRef& t)
{
    return std::visit([this](const auto& node) { return emit(node); }, t.node);
}

std::string SqlTranslator::emit(const NamedTable& t)
{
    return target_.table(t.name) + (t.alias.empty() ? std::string() : " AS " + target_.name(t.alias));
}

std::string SqlTranslator::emit(const DerivedTable& t)
{
    return '(' + nestedQuery(*t.query) + ')' + (t.alias.empty() ? std::string() : " AS " + target_.name(t.alias));
}

std::string SqlTranslator::emit(const Join& j)
{
    std::string out = table(*j.left) + ' ' + std::string(joinText(j.kind)) + ' ';
    const bool wrap = std::holds_alternative<Join>(j.right->node);
    out += wrap ? '(' + table(*j.right) + ')' : table(*j.right);
    if (j.on)
        out += " ON " + condition(*j.on);
    return out;
}

std::string SqlTranslator::emit(const ParenTable& p) { return '(' + table(*p.inner) + ')'; }

std::string SqlTranslator::select(const Select& s, bool apart)
{
    const Scope scope(*this, s);
    std::string out = "SELECT ";
    if (removesDuplicates(s))
        out += "DISTINCT ";
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        if (i)
            out += ", ";
        const SelectItem& item = s.items[i];
        if (!item.expr) {
            out += item.starTable.empty() ? std::string("*") : target_.name(item.starTable) + ".*";
            continue;
        }
        out += resultColumn(item, apart || removesDuplicates(s));
    }
    return out + tail(s);
}

std::string SqlTranslator::tail(const Select& s)
{
    const Scope scope(*this, s);
    std::string out;
    grouping(false);
    if (!s.from.empty()) {
        out += " FROM ";
        for (std::size_t i = 0; i < s.from.size(); ++i)
            out += (i ? ", " : "") + table(*s.from[i]);
    }
    if (s.where)
        out += " WHERE " + condition(*s.where);
    grouping(true);
    if (!s.groupBy.empty())
        out += " GROUP BY " + list(s.groupBy);
    if (s.having)
        out += " HAVING " + condition(*s.having);
    return out;
}

std::string SqlTranslator::orderBy(const std::vector<OrderItem>& items, bool byResultColumns)
{
    grouping(true);
    std::string out;
    for (const OrderItem& item : items) {
        out += (out.empty() ? " ORDER BY " : ", ") + (byResultColumns ? expr(*item.expr) : sortKey(*item.expr));
        if (item.order == SortOrder::Asc)
            out += " ASC";
        else if (item.order == SortOrder::Desc)
            out += " DESC";
        out += target_.nullsOrder(item.order);
    }
    return out;
}

std::string SqlTranslator::nestedQuery(const Query& q)
{
    ++nested_;
    std::string out = query(q);
    --nested_;
    return out;
}

std::string SqlTranslator::resultName(std::string_view written) const
{
    return nested_ == 0 ? target_.label(written) : target_.name(written);
}

std::string SqlTranslator::query(const Query& q)
{
    // ORDER BY names the columns of the first SELECT's tables.
    const Scope scope(*this, q.first);
    if (q.first.top)
        return topQuery(q);
    // The parts of a UNION tell their rows apart, and sort them, by the
    // collation of their result columns.
    const bool united = !q.unions.empty();
    std::string out = select(q.first, united);
    for (const auto& [all, next] : q.unions) {
        if (next.top)
            throw SqlSyntaxError(next.at.line, next.at.column, "TOP inside a UNION is not translated");
        out += (all ? " UNION ALL " : " UNION ") + select(next, united);
    }
    return out + orderBy(q.orderBy, united);
}

std::string translateFor(const ParsedStatement& statement, const SqlTarget& target)
{
    struct Visitor {
        const SqlTarget& target;
        std::string operator()(const Query& q) const { return SqlTranslator(target).query(q); }
        std::string operator()(const Crosstab& c) const
        {
            throw SqlSyntaxError(c.at.line, c.at.column, "crosstab queries are translated elsewhere");
        }
        std::string operator()(const Passthrough& p) const { return withoutEnd(p.text); }
    };
    return std::visit(Visitor{target}, statement.body);
}

} // namespace pellmor::jetsql
