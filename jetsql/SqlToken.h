// The tokens of Jet 4.0 SQL as the auditors' query files write it. A keyword
// is an identifier that carries its keyword, so that a parser can still take
// Left(ANLAGE, 3) as a call of the function Left.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pellmor::jetsql {

enum class TokenKind {
    End,
    Identifier,    // ANLAGE, eableablg1, Nz; keywords too (see Token::keyword)
    BracketedName, // [eabl 2023]; value holds the name without brackets
    SingleQuoted,  // 'O''Brien'; value holds O'Brien
    DoubleQuoted,  // "yyyy": a string in Jet, not a name; value holds yyyy
    Number,        // 12, 1.5, 2E-3, .5; value holds the text as written
    Date,          // #3/15/2024#; value holds 3/15/2024
    Symbol,        // operators and ( ) , . ;
};

#define PELLMOR_SQL_KEYWORDS(X)                                                                      \
    X(Select) X(Distinct) X(DistinctRow) X(Top) X(Percent) X(From) X(Where) X(Group) X(By) X(Having)   \
    X(Order) X(Asc) X(Desc) X(As) X(And) X(Or) X(Not) X(Like) X(Between) X(In) X(Is) X(Null) X(Join)   \
    X(Inner) X(Left) X(Right) X(Outer) X(Full) X(Cross) X(On) X(Union) X(All) X(Transform) X(Pivot)   \
    X(Mod) X(Case) X(When) X(Then) X(Else) X(End) X(Cast) X(Exists) X(True) X(False) X(Drop)         \
    X(Create) X(Alter) X(Table) X(Insert) X(Update) X(Delete) X(Into) X(Values) X(Set)

enum class Keyword {
    None,
#define PELLMOR_SQL_KEYWORD_ENUM(name) name,
    PELLMOR_SQL_KEYWORDS(PELLMOR_SQL_KEYWORD_ENUM)
#undef PELLMOR_SQL_KEYWORD_ENUM
};

// "select", "Select" and "SELECT" are all Keyword::Select; anything else is None.
Keyword keywordFor(std::string_view word);
// Upper case, as the printer writes it: Keyword::DistinctRow → "DISTINCTROW".
std::string_view keywordText(Keyword keyword);
// Names and keywords compare so: ASCII letters without regard to case.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

struct Token {
    TokenKind kind = TokenKind::End;
    Keyword keyword = Keyword::None;
    std::string text;  // exactly as in the source
    std::string value; // decoded, see TokenKind
    int line = 1;      // 1-based
    int column = 1;    // 1-based, in characters
    std::size_t offset = 0; // in bytes

    bool is(Keyword k) const { return kind == TokenKind::Identifier && keyword == k; }
    bool isSymbol(std::string_view s) const { return kind == TokenKind::Symbol && text == s; }
};

} // namespace pellmor::jetsql
