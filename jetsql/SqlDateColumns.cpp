/*
 * Works out from the parse tree alone which result columns of a statement hold dates. DateTyping
 * first builds a scope from a SELECT's FROM list: named tables with their alias, and derived
 * tables with the date-ness of their own outputs, found recursively. isDate then visits an
 * expression node by node, counting as dates the date literals, the listed date functions, columns
 * the lookup reports as dates, and calls, CASE branches or parentheses that pass such a value on.
 * resultDates applies this to each item of the statement's first SELECT, splitting the items at *
 * into leading and trailing lists, and for a crosstab to its TRANSFORM value. ResultDates::isDate
 * then maps a result column index back onto those lists.
 */
#include "jetsql/SqlDateColumns.h"

#include "jetsql/SqlToken.h"

#include <string_view>

namespace pellmor::jetsql {
namespace {

// A name a query's FROM makes visible: a table (with its alias), or a
// derived table whose columns are known by their output names.
struct ScopeEntry {
    // Matched without regard to case against a column's qualifier.
    std::string name; // the alias when there is one
    std::string table; // the named table; empty for a derived one
    // Filled only for a derived table; searched by output name without regard to case, and the
    // first match decides.
    std::vector<std::pair<std::string, bool>> derived; // output name, is a date
};

class DateTyping {
public:
    // Keeps the lookup by reference, so this object must not outlive it.
    explicit DateTyping(const DateColumnLookup& lookup) : lookup_(lookup) {}

    std::vector<ScopeEntry> scopeOf(const Select& select) const
    {
        std::vector<ScopeEntry> scope;
        for (const TableRefPtr& table : select.from)
            addToScope(scope, *table);
        return scope;
    }

    bool isDate(const Expr& expr, const std::vector<ScopeEntry>& scope) const
    {
        // Dispatches on the node's alternative; kinds without their own overload reach the
        // catch-all template and count as not a date.
        return std::visit([&](const auto& node) { return isDateNode(node, scope); }, expr.node);
    }

    // The output name and date-ness of each item of a query's first SELECT.
    std::vector<std::pair<std::string, bool>> outputs(const Query& query) const
    {
        std::vector<std::pair<std::string, bool>> out;
        const std::vector<ScopeEntry> scope = scopeOf(query.first);
        for (const SelectItem& item : query.first.items) {
            // An item without an expression is a *; it is skipped, so it names no output here.
            if (!item.expr)
                continue;
            std::string name = item.alias;
            // An unaliased item is named only when it is a bare column; any other expression gets
            // an empty name.
            if (name.empty())
                if (const auto* column = std::get_if<ColumnRef>(&item.expr->node))
                    name = column->column;
            out.emplace_back(name, isDate(*item.expr, scope));
        }
        return out;
    }

private:
    void addToScope(std::vector<ScopeEntry>& scope, const TableRef& ref) const
    {
        if (const auto* named = std::get_if<NamedTable>(&ref.node)) {
            // The alias, when present, is what qualifiers match, while the real table name is kept
            // for the lookup.
            scope.push_back({named->alias.empty() ? named->name : named->alias, named->name, {}});
        } else if (const auto* derived = std::get_if<DerivedTable>(&ref.node)) {
            scope.push_back({derived->alias, {}, outputs(*derived->query)});
        } else if (const auto* join = std::get_if<Join>(&ref.node)) {
            // A join adds both sides to one flat scope.
            addToScope(scope, *join->left);
            addToScope(scope, *join->right);
        } else if (const auto* paren = std::get_if<ParenTable>(&ref.node)) {
            addToScope(scope, *paren->inner);
        }
    }

    bool entryHasDate(const ScopeEntry& entry, const std::string& column) const
    {
        // A named table asks the lookup; an empty lookup function means no date.
        if (!entry.table.empty())
            return lookup_ && lookup_(entry.table, column);
        for (const auto& [name, date] : entry.derived)
            if (equalsIgnoringCase(name, column))
                return date;
        return false;
    }

    bool isDateNode(const Literal& literal, const std::vector<ScopeEntry>&) const
    {
        return literal.kind == LiteralKind::Date;
    }

    bool isDateNode(const ColumnRef& ref, const std::vector<ScopeEntry>& scope) const
    {
        // An unqualified reference searches every entry, so a date column of that name in any
        // table makes it a date.
        for (const ScopeEntry& entry : scope) {
            if (!ref.table.empty() && !equalsIgnoringCase(entry.name, ref.table))
                continue;
            if (entryHasDate(entry, ref.column))
                return true;
        }
        return false;
    }

    bool isDateNode(const FunctionCall& call, const std::vector<ScopeEntry>& scope) const
    {
        static constexpr std::string_view kDateFunctions[] = {"DateAdd", "DateSerial", "DateValue", "CDate",
                                                              "CVDate",  "Date",       "Now",       "TimeSerial",
                                                              "TimeValue"};
        for (const std::string_view name : kDateFunctions)
            if (equalsIgnoringCase(call.name, name))
                return true;
        // The aggregates that pick a value, and the functions that pass one
        // of their arguments on, yield what that argument is.
        static constexpr std::string_view kFirstArgument[] = {"Min", "Max", "First", "Last", "Nz"};
        for (const std::string_view name : kFirstArgument)
            if (equalsIgnoringCase(call.name, name))
                return !call.args.empty() && isDate(*call.args[0], scope);
        // IIf(x, ADAT, Null) is a date because its second argument is, even though the third is
        // not.
        if (equalsIgnoringCase(call.name, "IIf"))
            return call.args.size() == 3 && (isDate(*call.args[1], scope) || isDate(*call.args[2], scope));
        return false;
    }

    bool isDateNode(const CaseExpr& expr, const std::vector<ScopeEntry>& scope) const
    {
        for (const WhenThen& branch : expr.branches)
            if (isDate(*branch.then, scope))
                return true;
        // As with IIf, any THEN or the ELSE being a date is enough.
        return expr.elseValue && isDate(*expr.elseValue, scope);
    }

    bool isDateNode(const Paren& paren, const std::vector<ScopeEntry>& scope) const
    {
        return isDate(*paren.inner, scope);
    }

    bool isDateNode(const Subquery& subquery, const std::vector<ScopeEntry>&) const
    {
        // A scalar subquery takes the type of its first output, worked out in the subquery's own
        // scope.
        const auto items = outputs(*subquery.query);
        return !items.empty() && items.front().second;
    }

    // Operators, casts and the rest land here: ADAT + 1 counts as not a date.
    template <typename Node> bool isDateNode(const Node&, const std::vector<ScopeEntry>&) const { return false; }

    const DateColumnLookup& lookup_;
};

} // namespace

bool ResultDates::isDate(int column, int count) const
{
    if (column < static_cast<int>(leading.size()))
        return leading[static_cast<std::size_t>(column)];
    // With 10 columns and two trailing entries, column 8 gives fromEnd 2, which is trailing[0],
    // and column 9 gives fromEnd 1, which is trailing[1].
    const int fromEnd = count - column;
    if (!trailing.empty() && fromEnd <= static_cast<int>(trailing.size()))
        return trailing[trailing.size() - static_cast<std::size_t>(fromEnd)];
    // Columns that a * expanded, and a crosstab's pivot columns, get pivotColumns, which stays
    // false outside a crosstab.
    return pivotColumns;
}

ResultDates resultDates(const ParsedStatement& statement, const DateColumnLookup& lookup)
{
    ResultDates dates;
    const DateTyping typing(lookup);
    const Query* query = nullptr;
    if (const auto* plain = std::get_if<Query>(&statement.body))
        query = plain;
    else if (const auto* crosstab = std::get_if<Crosstab>(&statement.body))
        query = &crosstab->select;
    if (!query)
        return dates;

    const std::vector<ScopeEntry> scope = typing.scopeOf(query->first);
    bool afterStar = false;
    for (const SelectItem& item : query->first.items) {
        if (!item.expr) {
            // Each * empties trailing, so only the items after the last * remain; items between
            // two stars are dropped because their position in the result is unknown.
            afterStar = true;
            dates.trailing.clear();
            continue;
        }
        (afterStar ? dates.trailing : dates.leading).push_back(typing.isDate(*item.expr, scope));
    }
    if (const auto* crosstab = std::get_if<Crosstab>(&statement.body))
        dates.pivotColumns = typing.isDate(*crosstab->value, scope);
    return dates;
}

} // namespace pellmor::jetsql
