// Entry point, token cursor and the statement rules of the parser.
#include "jetsql/SqlParser.h"

#include "jetsql/SqlLexer.h"
#include "jetsql/SqlParserCore.h"

#include <algorithm>

namespace pellmor::jetsql {

// Passthrough text is cut out of text_ by token offsets, so the viewed string must outlive the
// parser. tokens must end with an End token, which peek() relies on.
SqlParserCore::SqlParserCore(std::string_view text, std::vector<Token> tokens)
    : text_(text)
    , tokens_(std::move(tokens))
{
}

SqlParserCore::Nest::Nest(SqlParserCore& parser, const Token& at)
    : parser_(parser)
{
    // The increment is undone before failing, because a constructor that throws never runs its
    // destructor.
    if (++parser_.nesting_ > maxSqlNesting) {
        --parser_.nesting_;
        parser_.fail(at, "nesting deeper than " + std::to_string(maxSqlNesting) + " levels");
    }
}

SqlParserCore::Nest::~Nest() { --parser_.nesting_; }

const Token& SqlParserCore::peek(std::size_t ahead) const
{
    // The last token is always End, so looking past it stays on it.
    return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)];
}

const Token& SqlParserCore::next()
{
    const Token& token = peek();
    // Never moves past the final End token, so calling next() again at the end keeps returning
    // End.
    if (pos_ + 1 < tokens_.size())
        ++pos_;
    return token;
}

bool SqlParserCore::accept(Keyword keyword)
{
    if (!peek().is(keyword))
        return false;
    next();
    return true;
}

bool SqlParserCore::acceptSymbol(std::string_view symbol)
{
    if (!peek().isSymbol(symbol))
        return false;
    next();
    return true;
}

void SqlParserCore::expect(Keyword keyword, std::string_view context)
{
    if (!accept(keyword))
        expected(keywordText(keyword), context);
}

void SqlParserCore::expectSymbol(std::string_view symbol, std::string_view context)
{
    if (!acceptSymbol(symbol))
        expected(std::string("'") + std::string(symbol) + "'", context);
}

void SqlParserCore::fail(const Token& at, std::string message) const
{
    // The error carries the token's line and column.
    throw SqlSyntaxError(at.line, at.column, std::move(message));
}

std::string SqlParserCore::describe(const Token& token)
{
    if (token.kind == TokenKind::End)
        return "the end";
    // A long string or name would drown the message; its start is enough.
    constexpr std::size_t shown = 30;
    // For example, a 40-character name is shown as its first 30 characters followed by an
    // ellipsis.
    if (token.text.size() > shown)
        return "'" + token.text.substr(0, shown) + "…'";
    return "'" + token.text + "'";
}

void SqlParserCore::expected(std::string_view what, std::string_view context) const
{
    std::string message = "expected " + std::string(what);
    if (!context.empty())
        message += " " + std::string(context);
    // For example, expected("FROM", "after the select list") with WHERE next gives "expected FROM
    // after the select list, found 'WHERE'".
    fail(peek(), message + ", found " + describe(peek()));
}

void SqlParserCore::countChainLink()
{
    // The check runs after the increment, so link number maxSqlChain + 1 is the first one refused.
    if (++chain_ > maxSqlChain)
        fail(peek(), "more than " + std::to_string(maxSqlChain) + " operators in one expression");
}

bool SqlParserCore::atName() const
{
    const Token& token = peek();
    // A bracketed name counts even when it spells a keyword: [Order] is a name, but Order is not.
    return (token.kind == TokenKind::Identifier && token.keyword == Keyword::None)
        || token.kind == TokenKind::BracketedName;
}

std::string SqlParserCore::name(std::string_view context)
{
    if (!atName())
        expected("a name", context);
    return next().value;
}

ParsedStatement SqlParserCore::statement()
{
    const Token& first = peek();
    // Covers empty input and input that is only ";".
    if (first.kind == TokenKind::End || first.isSymbol(";"))
        fail(first, "empty statement");
    ParsedStatement result;
    if (first.is(Keyword::Select)) {
        result.body = query();
    } else if (first.is(Keyword::Transform)) {
        result.body = crosstab();
    } else if (first.is(Keyword::Drop) || first.is(Keyword::Create) || first.is(Keyword::Alter)) {
        result.body = passthrough();
    } else if (first.is(Keyword::Pivot)) {
        fail(first, "PIVOT without TRANSFORM");
    } else if (first.is(Keyword::Insert) || first.is(Keyword::Update) || first.is(Keyword::Delete)) {
        fail(first, std::string(keywordText(first.keyword)) + " statements are not supported");
    } else {
        fail(first, "expected SELECT, TRANSFORM, CREATE, DROP or ALTER, found " + describe(first));
    }
    // Rejects anything left after the statement except final semicolons.
    finish();
    return result;
}

// TRANSFORM Count(*) AS Anzahl SELECT … GROUP BY ANLAGE PIVOT ABLESTYP IN ('01','02')
Crosstab SqlParserCore::crosstab()
{
    Crosstab result;
    // Consumes TRANSFORM and records its position.
    result.at = where(next());
    result.value = expression();
    if (accept(Keyword::As))
        result.valueAlias = name("after AS");
    if (!peek().is(Keyword::Select))
        expected("SELECT", "after the TRANSFORM value");
    // The crosstab's SELECT stops at PIVOT because atQueryEnd() treats PIVOT as an end.
    result.select = query();
    expect(Keyword::Pivot, "after the crosstab's SELECT");
    // The pivot stops below the comparisons: its IN belongs to PIVOT, it is
    // no IN test.
    result.pivot = binaryLevel(5);
    // Without IN, pivotValues stays empty and the printer writes no list.
    if (accept(Keyword::In)) {
        expectSymbol("(", "after PIVOT … IN");
        result.pivotValues = valueList("in the PIVOT … IN list");
        expectSymbol(")", "after the PIVOT … IN list");
    }
    return result;
}

// The whole text from the first word to the last token before a final ";",
// comments inside kept: these statements are only passed on.
Passthrough SqlParserCore::passthrough()
{
    Passthrough result;
    const Token& first = peek();
    result.at = where(first);
    // last holds the index of the most recent token that is not ";", so final semicolons are left
    // out of the text.
    std::size_t last = pos_;
    while (peek().kind != TokenKind::End) {
        if (!peek().isSymbol(";"))
            last = pos_;
        else if (peek(1).kind != TokenKind::End && !peek(1).isSymbol(";"))
            fail(peek(), "unexpected ';' inside the statement");
        next();
    }
    const Token& end = tokens_[last];
    // The text runs from the first token's offset to the end of the last kept token, so comments
    // and spacing in between are kept. With "DROP TABLE t;" this is offset 0 and length 11 + 1 =
    // 12.
    result.text = std::string(text_.substr(first.offset, end.offset + end.text.size() - first.offset));
    return result;
}

void SqlParserCore::finish()
{
    // Any number of final semicolons is skipped.
    while (acceptSymbol(";")) {
    }
    const Token& token = peek();
    if (token.kind == TokenKind::End)
        return;
    // Tailored messages for a stray PIVOT or ")"; every other leftover token gets the general one.
    if (token.is(Keyword::Pivot))
        fail(token, "PIVOT without TRANSFORM");
    if (token.isSymbol(")"))
        fail(token, "unexpected ')'");
    fail(token, "unexpected " + describe(token) + " after the end of the statement");
}

ParsedStatement parseSql(std::string_view text)
{
    // The same text goes to the lexer and to the parser, whose token offsets index into it.
    return SqlParserCore(text, tokenizeSql(text)).statement();
}

} // namespace pellmor::jetsql
