// The query rules: SELECT with its clauses, UNION, and the FROM clause with
// Access's nested joins: FROM ((a LEFT JOIN b ON …) LEFT JOIN c ON …).
#include "jetsql/SqlParser.h"
#include "jetsql/SqlParserCore.h"

namespace pellmor::jetsql {

// The first SELECT, then each UNION or UNION ALL SELECT pair in order, then at most one ORDER BY
// that belongs to the whole union rather than to its last SELECT.
Query SqlParserCore::query()
{
    Query result;
    result.at = where(peek());
    result.first = select();
    while (accept(Keyword::Union)) {
        const bool all = accept(Keyword::All);
        // Checked here because select() takes its first token as SELECT without looking at it, so
        // "UNION FROM t" would otherwise lose FROM silently.
        if (!peek().is(Keyword::Select))
            expected("SELECT", all ? "after UNION ALL" : "after UNION");
        result.unions.emplace_back(all, select());
    }
    // Only peeked, because orderBy() consumes ORDER itself before expecting BY.
    if (peek().is(Keyword::Order))
        result.orderBy = orderBy();
    return result;
}

// A query may stop here: a SELECT without FROM (SELECT 1) ends so.
bool SqlParserCore::atQueryEnd() const
{
    const Token& token = peek();
    // ")" ends a subquery or derived table, and PIVOT ends the SELECT of a crosstab; in each case
    // the enclosing rule reads that token next.
    return token.kind == TokenKind::End || token.isSymbol(";") || token.isSymbol(")") || token.is(Keyword::Union)
        || token.is(Keyword::Order) || token.is(Keyword::Pivot);
}

// The caller has already seen SELECT as the current token. The clauses are read in a fixed order,
// and ORDER BY is left to query() so that it follows any UNION.
Select SqlParserCore::select()
{
    Select result;
    result.at = where(next()); // SELECT
    if (accept(Keyword::Distinct))
        result.quantifier = SetQuantifier::Distinct;
    else if (accept(Keyword::DistinctRow))
        result.quantifier = SetQuantifier::DistinctRow;
    // TOP must be followed by a number token, kept as text; "TOP 10 PERCENT" gives Top{"10",
    // true}.
    if (accept(Keyword::Top)) {
        if (peek().kind != TokenKind::Number)
            expected("a number", "after TOP");
        result.top = Top{next().value, accept(Keyword::Percent)};
    }
    selectList(result);
    // Each comma-separated FROM entry may itself be a whole join chain.
    if (accept(Keyword::From)) {
        do {
            result.from.push_back(tableRef());
        } while (acceptSymbol(","));
    } else if (!atQueryEnd()) {
        expected("FROM", "after the select list");
    }
    if (accept(Keyword::Where))
        result.where = expression();
    if (accept(Keyword::Group)) {
        expect(Keyword::By, "after GROUP");
        do {
            result.groupBy.push_back(expression());
        } while (acceptSymbol(","));
    }
    if (accept(Keyword::Having))
        result.having = expression();
    return result;
}

void SqlParserCore::selectList(Select& select)
{
    do {
        select.items.push_back(selectItem());
    } while (acceptSymbol(","));
}

// expr [AS alias], *, t.*, [eabl 2023].*
SelectItem SqlParserCore::selectItem()
{
    SelectItem item;
    item.at = where(peek());
    if (acceptSymbol("*"))
        return item;
    // Two tokens of lookahead recognise "t.*"; peek() stays on End past the last token, so this
    // never reads beyond the vector.
    if (atName() && peek(1).isSymbol(".") && peek(2).isSymbol("*")) {
        item.starTable = next().value;
        next();
        next();
        return item;
    }
    // Gives "SELECT FROM t" and a trailing comma before FROM a clearer message than expression()
    // would give on seeing FROM.
    if (peek().is(Keyword::From) || peek().kind == TokenKind::End)
        expected("a column", peek().is(Keyword::From) ? "before FROM" : "in the select list");
    item.expr = expression();
    if (accept(Keyword::As))
        item.alias = name("after AS");
    return item;
}

// Builds a left-deep tree: "a JOIN b ON x JOIN c ON y" becomes Join(Join(a, b, x), c, y). Each
// join counts one chain link, and chain_ is put back on the way out, so links inside a
// parenthesised join add to the enclosing count only while they are being read.
TableRefPtr SqlParserCore::tableRef()
{
    const int savedChain = chain_;
    TableRefPtr left = tablePrimary();
    for (;;) {
        // The token reference is used in the LEFT/RIGHT/FULL branch, where nothing has been
        // consumed yet.
        const Token& token = peek();
        const Position at = where(token);
        JoinKind kind;
        if (accept(Keyword::Join)) {
            kind = JoinKind::Inner;
        } else if (accept(Keyword::Inner)) {
            expect(Keyword::Join, "after INNER");
            kind = JoinKind::Inner;
        } else if (token.is(Keyword::Left) || token.is(Keyword::Right) || token.is(Keyword::Full)) {
            kind = token.is(Keyword::Left) ? JoinKind::Left
                : token.is(Keyword::Right) ? JoinKind::Right
                                           : JoinKind::Full;
            // The keyword's own text goes into the message, so a missing JOIN reads "after LEFT
            // OUTER".
            const std::string word(keywordText(next().keyword));
            const bool outer = accept(Keyword::Outer);
            expect(Keyword::Join, outer ? "after " + word + " OUTER" : "after " + word);
        } else if (accept(Keyword::Cross)) {
            expect(Keyword::Join, "after CROSS");
            kind = JoinKind::Cross;
        } else {
            break;
        }
        countChainLink();
        // on stays null until ON is read, and is never set for CROSS JOIN.
        Join join{kind, std::move(left), tablePrimary(), nullptr};
        if (kind != JoinKind::Cross) {
            expect(Keyword::On, "after the joined table");
            join.on = expression();
        }
        // The join node's position is that of its join keyword, not of its left table.
        left = std::make_unique<TableRef>(TableRef{std::move(join), at});
    }
    chain_ = savedChain;
    return left;
}

// name [[AS] alias], (SELECT …) [AS] alias, or ( joins )
TableRefPtr SqlParserCore::tablePrimary()
{
    const Token& token = peek();
    const Position at = where(token);
    if (token.isSymbol("(")) {
        // Counts the parenthesis as one nesting level until this function returns or throws.
        Nest nest(*this, token);
        next();
        // "(" followed by SELECT is a derived table, and its alias may be empty; any other "("
        // holds a join, as in Access's nested form.
        if (peek().is(Keyword::Select)) {
            DerivedTable derived{std::make_unique<Query>(query()), {}};
            expectSymbol(")", "after the subquery in FROM");
            derived.alias = optionalAlias();
            return std::make_unique<TableRef>(TableRef{std::move(derived), at});
        }
        ParenTable paren{tableRef()};
        expectSymbol(")", "to close '(' in FROM");
        return std::make_unique<TableRef>(TableRef{std::move(paren), at});
    }
    // Some token has always been consumed before this point (FROM, a comma, a join word or "("),
    // so pos_ - 1 names that token in the message.
    if (!atName())
        expected("a table", "after " + describe(tokens_[pos_ - 1]));
    NamedTable table{next().value, {}};
    table.alias = optionalAlias();
    return std::make_unique<TableRef>(TableRef{std::move(table), at});
}

// Access writes "eableablg1 AS e" and "eableablg1 e" alike.
std::string SqlParserCore::optionalAlias()
{
    if (accept(Keyword::As))
        return name("after AS");
    // Returns an empty string when there is no alias. Keywords are not names, so in "FROM t WHERE"
    // the word WHERE is not taken as an alias.
    return atName() ? next().value : std::string();
}

// The current token is ORDER. order is left unset when neither ASC nor DESC is written, so the
// printer writes neither.
std::vector<OrderItem> SqlParserCore::orderBy()
{
    next(); // ORDER
    expect(Keyword::By, "after ORDER");
    std::vector<OrderItem> items;
    do {
        OrderItem item;
        item.expr = expression();
        if (accept(Keyword::Asc))
            item.order = SortOrder::Asc;
        else if (accept(Keyword::Desc))
            item.order = SortOrder::Desc;
        items.push_back(std::move(item));
    } while (acceptSymbol(","));
    return items;
}

} // namespace pellmor::jetsql
