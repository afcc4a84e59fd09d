// The tokenizer. Columns count characters, not bytes: a UTF-8 continuation
// byte does not move the column, so "Zählerstand" is eleven columns wide.
#include "jetsql/SqlLexer.h"

#include "jetsql/SqlError.h"

#include <cstdio>

namespace pellmor::jetsql {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes from 0x80 up belong to UTF-8 letters such as ä or ß; names like
// "Zählerstand" are common in the auditors' tables.
bool isNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || u >= 0x80;
}

bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        for (;;) {
            skipBlanksAndComments();
            Token token = start();
            if (atEnd()) {
                tokens.push_back(std::move(token));
                return tokens;
            }
            readToken(token);
            token.text = std::string(text_.substr(token.offset, pos_ - token.offset));
            previous_ = token.kind;
            tokens.push_back(std::move(token));
        }
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek(std::size_t ahead = 0) const
    {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }

    // Moves one byte on, keeping line and column; CR LF counts as one break.
    void advance()
    {
        const char c = text_[pos_++];
        if (c == '\n' || (c == '\r' && peek() != '\n')) {
            ++line_;
            column_ = 1;
        } else if (c != '\r' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++column_;
        }
    }

    Token start() const
    {
        Token token;
        token.line = line_;
        token.column = column_;
        token.offset = pos_;
        return token;
    }

    [[noreturn]] void fail(const Token& at, std::string message) const
    {
        throw SqlSyntaxError(at.line, at.column, std::move(message));
    }

    void skipBlanksAndComments()
    {
        while (!atEnd()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                advance();
            } else if (c == '-' && peek(1) == '-') {
                while (!atEnd() && peek() != '\n' && peek() != '\r')
                    advance();
            } else if (c == '/' && peek(1) == '*') {
                const Token at = start();
                advance();
                advance();
                while (!(peek() == '*' && peek(1) == '/')) {
                    if (atEnd())
                        fail(at, "unterminated /* comment");
                    advance();
                }
                advance();
                advance();
            } else {
                return;
            }
        }
    }

    void readToken(Token& token)
    {
        const char c = peek();
        if (isNameStart(c))
            readName(token);
        else if (isDigit(c) || (c == '.' && isDigit(peek(1)) && !followsName()))
            readNumber(token);
        else if (c == '\'' || c == '"')
            readQuoted(token, c);
        else if (c == '[')
            readBracketed(token);
        else if (c == '#')
            readDate(token);
        else
            readSymbol(token);
    }

    // After a name a dot qualifies it: "t.5" is t . 5, not t and the number .5.
    bool followsName() const
    {
        return previous_ == TokenKind::Identifier || previous_ == TokenKind::BracketedName;
    }

    void readName(Token& token)
    {
        while (!atEnd() && isNameChar(peek()))
            advance();
        token.kind = TokenKind::Identifier;
        token.value = std::string(text_.substr(token.offset, pos_ - token.offset));
        token.keyword = keywordFor(token.value);
    }

    void readDigits()
    {
        while (isDigit(peek()))
            advance();
    }

    // 12, 1.5, 1., .5, 2E-3, 1e+10
    void readNumber(Token& token)
    {
        readDigits();
        if (peek() == '.') {
            advance();
            readDigits();
        }
        if (peek() == 'e' || peek() == 'E') {
            const std::size_t sign = (peek(1) == '+' || peek(1) == '-') ? 1 : 0;
            if (!isDigit(peek(1 + sign)))
                fail(token, "missing digits after the exponent of a number");
            advance();
            if (sign)
                advance();
            readDigits();
        }
        token.kind = TokenKind::Number;
        token.value = std::string(text_.substr(token.offset, pos_ - token.offset));
    }

    // 'O''Brien' is O'Brien, "say ""hi""" is say "hi". Strings may span lines.
    void readQuoted(Token& token, char quote)
    {
        advance();
        for (;;) {
            if (atEnd())
                fail(token, "unterminated string");
            const char c = peek();
            advance();
            if (c == quote) {
                if (peek() != quote)
                    break;
                advance();
            }
            token.value += c;
        }
        token.kind = quote == '\'' ? TokenKind::SingleQuoted : TokenKind::DoubleQuoted;
    }

    // [eabl 2023] may hold blanks and anything but a line break: a bracket
    // left open is then reported where it opens, not pages later. A ] of the
    // name itself is written twice ([a]]b] is a]b), which in Jet's own grammar
    // could only be an error, so no text Jet reads changes its meaning.
    void readBracketed(Token& token)
    {
        advance();
        while (peek() != ']' || peek(1) == ']') {
            if (atEnd() || peek() == '\n' || peek() == '\r')
                fail(token, "unclosed [");
            if (peek() == ']')
                advance();
            token.value += peek();
            advance();
        }
        advance();
        if (token.value.empty())
            fail(token, "empty name []");
        token.kind = TokenKind::BracketedName;
    }

    // #3/15/2024#, #2024-03-15 14:05:00#: kept as written, for the translator
    // to read in Jet's own way (month first in the slashed form).
    void readDate(Token& token)
    {
        advance();
        while (peek() != '#') {
            if (atEnd() || peek() == '\n' || peek() == '\r')
                fail(token, "unclosed # of a date");
            token.value += peek();
            advance();
        }
        advance();
        if (token.value.empty())
            fail(token, "empty date ##");
        token.kind = TokenKind::Date;
    }

    void readSymbol(Token& token)
    {
        static constexpr std::string_view pairs[] = {"<>", "<=", ">=", "!=", "||"};
        for (std::string_view pair : pairs) {
            if (text_.substr(pos_, 2) == pair) {
                advance();
                advance();
                token.kind = TokenKind::Symbol;
                return;
            }
        }
        static constexpr std::string_view singles = "&+-*/\\^=<>(),.;";
        const char c = peek();
        if (singles.find(c) == std::string_view::npos) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7F) {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02X", u);
                fail(token, std::string("unexpected character ") + code);
            }
            fail(token, std::string("unexpected character '") + c + "'");
        }
        advance();
        token.kind = TokenKind::Symbol;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int column_ = 1;
    TokenKind previous_ = TokenKind::End;
};

} // namespace

std::vector<Token> tokenizeSql(std::string_view text)
{
    return Lexer(text).run();
}

} // namespace pellmor::jetsql
