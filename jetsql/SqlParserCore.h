// The recursive-descent parser behind parseSql, one member function per
// grammar rule: statements in SqlParser.cpp, the operator levels of
// expressions in SqlParseExpression.cpp, their primaries in
// SqlParsePrimary.cpp, queries and tables in SqlParseQuery.cpp. Internal to
// jetsql/.
#pragma once

#include "jetsql/SqlToken.h"
#include "jetsql/SqlTree.h"

#include <string>
#include <string_view>
#include <vector>

namespace pellmor::jetsql {

class SqlParserCore {
public:
    SqlParserCore(std::string_view text, std::vector<Token> tokens);

    ParsedStatement statement();

private:
    // Counts one level of nesting for as long as it lives.
    class Nest {
    public:
        Nest(SqlParserCore& parser, const Token& at);
        ~Nest();
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;

    private:
        SqlParserCore& parser_;
    };

    // ---- cursor
    const Token& peek(std::size_t ahead = 0) const;
    const Token& next();
    bool accept(Keyword keyword);
    bool acceptSymbol(std::string_view symbol);
    void expect(Keyword keyword, std::string_view context);
    void expectSymbol(std::string_view symbol, std::string_view context);
    [[noreturn]] void fail(const Token& at, std::string message) const;
    // "expected a table after 'FROM', found 'WHERE'" / "…, found the end"
    [[noreturn]] void expected(std::string_view what, std::string_view context) const;
    static Position where(const Token& token) { return {token.line, token.column}; }
    static std::string describe(const Token& token);
    // Counts an operator of a chain; the caller restores chain_ when done.
    void countChainLink();
    bool atName() const;
    std::string name(std::string_view context);

    // ---- statements (SqlParser.cpp)
    Crosstab crosstab();
    Passthrough passthrough();
    void finish();

    // ---- queries and tables (SqlParseQuery.cpp)
    Query query();
    Select select();
    void selectList(Select& select);
    SelectItem selectItem();
    TableRefPtr tableRef();
    TableRefPtr tablePrimary();
    std::string optionalAlias();
    std::vector<OrderItem> orderBy();
    bool atQueryEnd() const;

    // ---- expressions (SqlParseExpression.cpp, SqlParsePrimary.cpp)
    ExprPtr expression();
    ExprPtr orExpr();
    ExprPtr andExpr();
    ExprPtr notExpr();
    ExprPtr comparison();
    ExprPtr binaryLevel(int level); // 5 (& ||) to 9 (* /)
    ExprPtr unary();
    ExprPtr power();
    ExprPtr powerOperand();
    ExprPtr primary();
    ExprPtr parenthesised();
    ExprPtr functionCall();
    ExprPtr columnRef();
    ExprPtr caseExpr();
    ExprPtr castExpr();
    ExprPtr existsExpr();
    ExprPtr inList(ExprPtr value, bool negated, Position at);
    std::string castType();
    std::vector<ExprPtr> valueList(std::string_view context);

    std::string_view text_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    int nesting_ = 0;
    int chain_ = 0;
};

} // namespace pellmor::jetsql
