// The primaries of an expression: literals, column references, function
// calls, parenthesised expressions and subqueries, CASE, CAST and EXISTS.
#include "jetsql/SqlParserCore.h"

namespace pellmor::jetsql {

ExprPtr SqlParserCore::primary()
{
    const Token& token = peek();
    const Position at = where(token);
    switch (token.kind) {
    case TokenKind::Number:
        // A literal keeps the token's value: a string without its quotes and with doubled quotes
        // made single, a date as the text between the #s.
        return makeExpr(Literal{LiteralKind::Number, next().value}, at);
    case TokenKind::SingleQuoted:
        return makeExpr(Literal{LiteralKind::SingleQuoted, next().value}, at);
    case TokenKind::DoubleQuoted:
        return makeExpr(Literal{LiteralKind::DoubleQuoted, next().value}, at);
    case TokenKind::Date:
        return makeExpr(Literal{LiteralKind::Date, next().value}, at);
    case TokenKind::BracketedName:
        return columnRef();
    case TokenKind::Symbol:
        if (token.isSymbol("("))
            return parenthesised();
        if (token.isSymbol(")"))
            fail(token, "unexpected ')'");
        break;
    case TokenKind::Identifier:
        switch (token.keyword) {
        case Keyword::None:
            // An unreserved word directly followed by ( is always a call, otherwise a column.
            return peek(1).isSymbol("(") ? functionCall() : columnRef();
        // Left and Right are Jet's string functions as well as join words,
        // Asc a function as well as a sort order, which never starts a value.
        case Keyword::Left:
        case Keyword::Right:
        case Keyword::Asc:
            // Without a ( these words fall through to the error below.
            if (peek(1).isSymbol("("))
                return functionCall();
            break;
        case Keyword::Null:
            next();
            return makeExpr(Literal{LiteralKind::Null, {}}, at);
        case Keyword::True:
            next();
            return makeExpr(Literal{LiteralKind::True, {}}, at);
        case Keyword::False:
            next();
            return makeExpr(Literal{LiteralKind::False, {}}, at);
        case Keyword::Case:
            return caseExpr();
        case Keyword::Cast:
            return castExpr();
        case Keyword::Exists:
            return existsExpr();
        default:
            break;
        }
        break;
    case TokenKind::End:
        break;
    }
    // The message names the preceding token when there is one, so a dangling operator is reported
    // with what came before it.
    if (pos_ > 0)
        fail(token, "expected an expression after " + describe(tokens_[pos_ - 1]) + ", found " + describe(token));
    fail(token, "expected an expression, found " + describe(token));
}

// ( expression ) or ( SELECT … ), the scalar subquery.
ExprPtr SqlParserCore::parenthesised()
{
    Nest nest(*this, peek());
    const Position at = where(next());
    // A leading SELECT makes a scalar subquery; any other expression is kept in a Paren node,
    // which DateTyping looks through.
    if (peek().is(Keyword::Select)) {
        auto sub = std::make_unique<Query>(query());
        expectSymbol(")", "after the subquery");
        return makeExpr(Subquery{std::move(sub)}, at);
    }
    ExprPtr inner = expression();
    expectSymbol(")", "to close '('");
    return makeExpr(Paren{std::move(inner)}, at);
}

// Nz(Sum(x), 0), Count(*), Count(DISTINCT ANLAGE)
ExprPtr SqlParserCore::functionCall()
{
    Nest nest(*this, peek());
    const Token& nameToken = next();
    FunctionCall call;
    call.name = nameToken.value;
    const std::string context = "in the arguments of " + call.name;
    // Callers only come here after seeing ( as the next token.
    next(); // (
    // Count(*) sets star with no arguments; f() leaves both empty. DISTINCT is looked for only
    // once arguments start, so f(DISTINCT) fails in valueList for want of a value.
    if (acceptSymbol("*")) {
        call.star = true;
    } else if (!peek().isSymbol(")")) {
        call.distinct = accept(Keyword::Distinct);
        call.args = valueList(context);
    }
    expectSymbol(")", "to close the arguments of " + call.name);
    return makeExpr(std::move(call), where(nameToken));
}

// ANLAGE, eableablg1.ANLAGE, [eabl 2023].[Zähler Nr]
ExprPtr SqlParserCore::columnRef()
{
    const Position at = where(peek());
    ColumnRef ref;
    ref.column = next().value;
    // Only one dot is taken: the first name becomes the table and the name after the dot the
    // column.
    if (acceptSymbol(".")) {
        ref.table = std::move(ref.column);
        ref.column = name("after '" + ref.table + ".'");
    }
    return makeExpr(std::move(ref), at);
}

ExprPtr SqlParserCore::caseExpr()
{
    Nest nest(*this, peek());
    const Position at = where(next());
    CaseExpr result;
    // A simple CASE x WHEN … has an operand, a searched CASE starts with WHEN; both need at least
    // one WHEN.
    if (!peek().is(Keyword::When))
        result.operand = expression();
    if (!peek().is(Keyword::When))
        expected("WHEN", "in CASE");
    while (accept(Keyword::When)) {
        WhenThen branch;
        branch.when = expression();
        expect(Keyword::Then, "after the WHEN condition");
        branch.then = expression();
        result.branches.push_back(std::move(branch));
    }
    if (accept(Keyword::Else))
        result.elseValue = expression();
    expect(Keyword::End, "to close CASE");
    return makeExpr(std::move(result), at);
}

// CAST(x AS varchar(20))
ExprPtr SqlParserCore::castExpr()
{
    Nest nest(*this, peek());
    const Position at = where(next());
    expectSymbol("(", "after CAST");
    ExprPtr value = expression();
    expect(Keyword::As, "in CAST");
    std::string type = castType();
    expectSymbol(")", "to close CAST");
    return makeExpr(Cast{std::move(value), std::move(type)}, at);
}

// One or more words, then optional (n) or (n, m): "double precision", "decimal(10, 2)".
std::string SqlParserCore::castType()
{
    std::string type;
    // Only unreserved words make up the type, so a keyword such as AS or END ends it.
    while (peek().kind == TokenKind::Identifier && peek().keyword == Keyword::None) {
        if (!type.empty())
            type += ' ';
        type += next().value;
    }
    if (type.empty())
        expected("a type name", "after CAST … AS");
    if (acceptSymbol("(")) {
        type += '(';
        do {
            // On the first size the substr drops the just-added (, so "decimal(" reports as the
            // size of decimal.
            if (peek().kind != TokenKind::Number)
                expected("a number", "in the size of " + type.substr(0, type.size() - 1));
            type += next().value;
            // The separator is always written as ", ", so decimal(10,2) becomes "decimal(10, 2)".
            if (peek().isSymbol(","))
                type += ", ";
        } while (acceptSymbol(","));
        expectSymbol(")", "after the size of the type");
        type += ')';
    }
    return type;
}

ExprPtr SqlParserCore::existsExpr()
{
    Nest nest(*this, peek());
    const Position at = where(next());
    expectSymbol("(", "after EXISTS");
    // EXISTS takes only a subquery, never a plain parenthesised expression.
    if (!peek().is(Keyword::Select))
        expected("SELECT", "after EXISTS (");
    auto sub = std::make_unique<Query>(query());
    expectSymbol(")", "after the EXISTS subquery");
    return makeExpr(Exists{std::move(sub)}, at);
}

} // namespace pellmor::jetsql
