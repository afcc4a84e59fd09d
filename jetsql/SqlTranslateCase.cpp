// Jet tells text apart without regard to case wherever it compares it: in
// GROUP BY, ORDER BY, DISTINCT, UNION, Min and Max as much as in WHERE. Such
// text goes under the target's collation that ignores case. A grouped text
// carries it wherever the query names it again (the select list, HAVING,
// ORDER BY): the server takes a grouped expression only as it was grouped.
// The program's code columns hold digits, which have no case: they stay as
// written, so that the check groups them by their index as before.
#include "jetsql/JetCodeColumns.h"
#include "jetsql/SqlTranslateCore.h"

#include <algorithm>
#include <cctype>

namespace pellmor::jetsql {

namespace {

bool endsWith(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

bool SqlTranslator::ignoresCase(const Expr& e)
{
    const Expr& inner = withoutParentheses(e);
    if (const auto* column = std::get_if<ColumnRef>(&inner.node); column && isProgramCodeColumn(column->column))
        return false;
    if (isTruthValue(inner))
        return false;
    switch (kindOf(inner)) {
    case ValueKind::Text: return true;
    case ValueKind::Unknown: return target_.ignoringCaseTakesAnyValue();
    default: return false;
    }
}

std::string SqlTranslator::caseless(const Expr& e, const std::string& text) const
{
    const bool primary = precedence(e) == 12;
    if (primary && endsWith(text, target_.ignoringCase()))
        return text;
    return target_.textIgnoringCase(primary ? text : '(' + text + ')');
}

std::string SqlTranslator::argument(const Expr& e, const std::string& text)
{
    return endsWith(text, target_.ignoringCase()) && ignoresCase(e) ? target_.textAsArgument(text) : text;
}

std::string SqlTranslator::groupKeyOf(const Expr& e, const std::string& text) const
{
    // t.w and w name one column to the server, whichever the query wrote.
    if (const auto* column = std::get_if<ColumnRef>(&e.node)) {
        std::string key = "\x01";
        for (const char c : column->column)
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return key;
    }
    return text;
}

bool SqlTranslator::isGroupKey(const Expr& e, const std::string& text) const
{
    if (scopes_.empty() || !scopes_.back().grouping || scopes_.back().groupKeys.empty())
        return false;
    const std::vector<std::string>& keys = scopes_.back().groupKeys;
    return std::find(keys.begin(), keys.end(), groupKeyOf(e, text)) != keys.end();
}

void SqlTranslator::grouping(bool on)
{
    if (!scopes_.empty())
        scopes_.back().grouping = on;
}

void SqlTranslator::openGroups(const Select& s)
{
    // A subquery in a grouped expression opens scopes of its own.
    const std::size_t at = scopes_.size() - 1;
    scopes_[at].grouping = true;
    for (const ExprPtr& item : s.groupBy) {
        const Expr& key = withoutParentheses(*item);
        if (!ignoresCase(key))
            continue;
        const std::string text = translated(key);
        scopes_[at].groupKeys.push_back(groupKeyOf(key, text));
    }
    scopes_[at].grouping = false;
}

std::string SqlTranslator::sortKey(const Expr& e)
{
    const std::string text = translated(e);
    return isGroupKey(e, text) || ignoresCase(e) ? caseless(e, text) : text;
}

std::string SqlTranslator::resultValue(const Expr& e, bool apart, std::string& plain)
{
    if (isTruthValue(e)) {
        plain = value(e);
        return plain;
    }
    plain = translated(e);
    return isGroupKey(e, plain) || (apart && ignoresCase(e)) ? caseless(e, plain) : plain;
}

std::string SqlTranslator::resultColumn(const SelectItem& item, bool apart)
{
    grouping(true);
    std::string plain;
    const std::string out = resultValue(*item.expr, apart, plain);
    const bool collated = out != plain;
    const auto* column = std::get_if<ColumnRef>(&item.expr->node);
    if (!item.alias.empty())
        return out + " AS " + resultName(item.alias);
    if (column && ((target_.labelsColumns() && nested_ == 0) || collated))
        return out + " AS " + resultName(column->column);
    // An engine that names a column by its text keeps the name it had
    // without the collation.
    if (collated && !target_.labelsColumns())
        return out + " AS " + resultName(plain);
    return out;
}

} // namespace pellmor::jetsql
