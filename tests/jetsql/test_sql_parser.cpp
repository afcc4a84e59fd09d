// The Jet SQL reader: tokens, the tree's grouping, the canonical printed form
// of the program's own statements and of the auditors' constructs, and the
// exact message, line and column of every refusal.
#include "check/CheckQueries.h"
#include "export/Download.h"
#include "jetsql/SqlLexer.h"
#include "jetsql/SqlParser.h"
#include "jetsql/SqlPrinter.h"

#include <QtTest>

#include <functional>

using namespace pellmor::jetsql;

namespace {

// "kw:SELECT@1:1/0 id:a@1:8/7 end@1:9/8": kind, decoded value, line, column, byte offset.
QString describeTokens(const std::vector<Token>& tokens)
{
    // Each token becomes "kind:value@line:column/offset" and the parts are joined with blanks; the
    // End token gets no value, so it shows as "end@line:column/offset".
    QStringList parts;
    for (const Token& t : tokens) {
        QString kind;
        switch (t.kind) {
        case TokenKind::End: kind = "end"; break;
        // The keyword field, not the kind, tells a keyword from a name: both arrive as Identifier,
        // and only a matched keyword is written "kw".
        case TokenKind::Identifier: kind = t.keyword == Keyword::None ? "id" : "kw"; break;
        case TokenKind::BracketedName: kind = "name"; break;
        case TokenKind::SingleQuoted: kind = "str"; break;
        case TokenKind::DoubleQuoted: kind = "dstr"; break;
        case TokenKind::Number: kind = "num"; break;
        case TokenKind::Date: kind = "date"; break;
        case TokenKind::Symbol: kind = "sym"; break;
        }
        // The decoded value is preferred: for "[a]]b]" it is "a]b" while the text keeps the
        // brackets. Where the value is empty, as for a plain name or a symbol, the text as written
        // is shown instead, so an empty string literal would show its quotes.
        if (t.kind != TokenKind::End)
            kind += ":" + QString::fromStdString(t.value.empty() ? t.text : t.value);
        // Columns count characters but offsets count bytes: in "'Zä' Zähler" the name is at column
        // 6 and offset 6, yet the end is at column 12 and offset 13, because each "ä" takes two
        // bytes.
        parts << QString("%1@%2:%3/%4").arg(kind).arg(t.line).arg(t.column).arg(t.offset);
    }
    return parts.join(' ');
}

// The grouping of an expression in prefix form, the author's parentheses
// left out: "1 + 2 * 3" is "(+ 1 (* 2 3))". Leaves are printed as they are.
std::string shape(const Expr& e)
{
    // The shape is built recursively, one parenthesised prefix group per operator node, so two
    // trees compare equal exactly when their grouping and leaves agree.
    if (const auto* b = std::get_if<Binary>(&e.node)) {
        // The operator as the printer writes it, taken from "x OP x".
        const std::string sample = printSql(*makeExpr(Binary{b->op, makeExpr(ColumnRef{"", "x"}),
                                                             makeExpr(ColumnRef{"", "x"})}));
        // The sample is "x OP x", so dropping the first two and the last two characters leaves the
        // operator: "x + x" gives "+", "x MOD x" gives "MOD". That is why a "mod" written in lower
        // case shows as "MOD" in the expected shapes.
        const std::string op = sample.substr(2, sample.size() - 4);
        return "(" + op + " " + shape(*b->left) + " " + shape(*b->right) + ")";
    }
    if (const auto* u = std::get_if<Unary>(&e.node)) {
        // Any unary operator other than Minus and Plus is named NOT here.
        const char* name = u->op == UnaryOp::Minus ? "neg" : u->op == UnaryOp::Plus ? "pos" : "NOT";
        return std::string("(") + name + " " + shape(*u->operand) + ")";
    }
    // Negated forms get hyphenated names such as "NOT-BETWEEN", so each group still starts with a
    // single word.
    if (const auto* b = std::get_if<Between>(&e.node)) {
        return std::string(b->negated ? "(NOT-BETWEEN " : "(BETWEEN ") + shape(*b->value) + " " + shape(*b->low)
            + " " + shape(*b->high) + ")";
    }
    if (const auto* n = std::get_if<IsNull>(&e.node))
        return std::string(n->negated ? "(IS-NOT-NULL " : "(IS-NULL ") + shape(*n->value) + ")";
    if (const auto* in = std::get_if<InList>(&e.node)) {
        std::string out = in->negated ? "(NOT-IN " : "(IN ";
        out += shape(*in->value);
        for (const ExprPtr& item : in->items)
            out += " " + shape(*item);
        return out + ")";
    }
    // A Paren node is passed through, so the author's parentheses vanish: "(1 + 2) * 3" gives "(*
    // (+ 1 2) 3)", the same as a tree built without a Paren.
    if (const auto* p = std::get_if<Paren>(&e.node))
        return shape(*p->inner);
    // Leaves and every other node kind, such as literals, column references and function calls,
    // are printed whole, so grouping inside a call's arguments is not broken down.
    return printSql(e);
}

// The body must be a Query and its first select must have an item; otherwise std::get or at()
// throws, which Qt Test reports as a failure of the slot.
const Expr& onlySelectItem(const ParsedStatement& statement)
{
    return *std::get<Query>(statement.body).first.items.at(0).expr;
}

// The printed form must be a fixed point: read back and printed again, it gives the same text.
void checkRoundTrip(const std::string& printed)
{
    const std::string again = printSql(parseSql(printed));
    QCOMPARE(QString::fromStdString(again), QString::fromStdString(printed));
}

} // namespace

// Each slot ending in _data fills a table of rows, and the slot of the same name without _data
// runs once for each row, fetching its columns with QFETCH.
class SqlParserTest : public QObject {
    Q_OBJECT

private slots:
    // ---- refusals first: what the author is told, and where

    void refusesWithPosition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("message");

        // A refusal points at where the broken token starts: the opening quote of 'abc is at
        // column 8.
        QTest::newRow("unterminated string") << "SELECT 'abc FROM t" << 1 << 8 << "unterminated string";
        QTest::newRow("unterminated double-quoted string on line 3")
            << "SELECT a\r\nFROM t\r\nWHERE b = \"x" << 3 << 11 << "unterminated string";
        // Counted in characters, the quote before x is at column 18; counted in bytes it would be
        // at 19, because "ä" takes two bytes in UTF-8.
        QTest::newRow("columns count characters, not bytes")
            << "SELECT [Zähler], 'x FROM t" << 1 << 18 << "unterminated string";
        QTest::newRow("unclosed bracket") << "SELECT [eabl 2023.ANLAGE FROM t" << 1 << 8 << "unclosed [";
        QTest::newRow("bracket closed only on the next line")
            << "SELECT [eabl\n2023] FROM t" << 1 << 8 << "unclosed [";
        // The "#" that opens the date is at column 30: the 29 characters of "SELECT a FROM t WHERE
        // ADAT > " come before it.
        QTest::newRow("unclosed date") << "SELECT a FROM t WHERE ADAT > #3/15/2024" << 1 << 30
                                       << "unclosed # of a date";
        QTest::newRow("unterminated comment") << "SELECT a /* FROM t" << 1 << 10 << "unterminated /* comment";
        QTest::newRow("exponent without digits") << "SELECT 1e FROM t" << 1 << 8
                                                 << "missing digits after the exponent of a number";
        QTest::newRow("stray character") << "SELECT a ? b FROM t" << 1 << 10 << "unexpected character '?'";
        QTest::newRow("empty text") << "" << 1 << 1 << "empty statement";
        // A lone ";" counts as an empty statement, and the refusal points at the semicolon, after
        // the two blanks.
        QTest::newRow("only a semicolon") << "  ;" << 1 << 3 << "empty statement";
        QTest::newRow("missing FROM table") << "SELECT ANLAGE FROM WHERE x = 1" << 1 << 20
                                            << "expected a table after 'FROM', found 'WHERE'";
        // At the end of the text the column is one past the last character: "SELECT ANLAGE FROM"
        // has 18 characters, so column 19.
        QTest::newRow("FROM at the end") << "SELECT ANLAGE FROM" << 1 << 19
                                         << "expected a table after 'FROM', found the end";
        // An alias written without AS is refused at the alias itself, Zahl at column 15.
        QTest::newRow("alias without AS") << "SELECT ANLAGE Zahl FROM t" << 1 << 15
                                          << "expected FROM after the select list, found 'Zahl'";
        QTest::newRow("empty select list") << "SELECT FROM t" << 1 << 8 << "expected a column before FROM, found 'FROM'";
        QTest::newRow("stray )") << "SELECT ANLAGE FROM t)" << 1 << 21 << "unexpected ')'";
        QTest::newRow(") where a value belongs") << "SELECT Nz(a, ) FROM t" << 1 << 14
                                                  << "expected a value in the arguments of Nz, found ')'";
        QTest::newRow("unclosed (") << "SELECT (a FROM t" << 1 << 11 << "expected ')' to close '(', found 'FROM'";
        // The end of "SELECT 1 +" is at column 11, one past its ten characters.
        QTest::newRow("operator without operand") << "SELECT 1 +" << 1 << 11
                                                  << "expected an expression after '+', found the end";
        QTest::newRow("BETWEEN without AND") << "SELECT a FROM t WHERE a BETWEEN 1 2" << 1 << 35
                                             << "expected AND between the bounds of BETWEEN, found '2'";
        QTest::newRow("NOT before a value") << "SELECT a FROM t WHERE a NOT b" << 1 << 29
                                            << "expected LIKE, BETWEEN or IN after NOT, found 'b'";
        QTest::newRow("join without ON") << "SELECT a FROM t LEFT JOIN u" << 1 << 28
                                         << "expected ON after the joined table, found the end";
        QTest::newRow("PIVOT without TRANSFORM") << "SELECT ANLAGE FROM t GROUP BY ANLAGE PIVOT ABLESTYP" << 1 << 38
                                                 << "PIVOT without TRANSFORM";
        QTest::newRow("PIVOT first") << "PIVOT ABLESTYP" << 1 << 1 << "PIVOT without TRANSFORM";
        // The text has 45 characters, so "the end" is at column 46.
        QTest::newRow("TRANSFORM without PIVOT") << "TRANSFORM Count(*) SELECT a FROM t GROUP BY a" << 1 << 46
                                                 << "expected PIVOT after the crosstab's SELECT, found the end";
        QTest::newRow("TRANSFORM without SELECT") << "TRANSFORM Count(*) PIVOT a" << 1 << 20
                                                  << "expected SELECT after the TRANSFORM value, found 'PIVOT'";
        // The ";" is at column 16 and the second SELECT at column 18. A further statement after
        // the semicolon is refused at its first word, while only a comment after a final ";" is
        // accepted (see the passthrough case below).
        QTest::newRow("second statement") << "SELECT a FROM t; SELECT b FROM t" << 1 << 18
                                          << "unexpected 'SELECT' after the end of the statement";
        QTest::newRow("INSERT") << "INSERT INTO t VALUES (1)" << 1 << 1 << "INSERT statements are not supported";
        QTest::newRow("unknown statement") << "VACUUM" << 1 << 1
                                           << "expected SELECT, TRANSFORM, CREATE, DROP or ALTER, found 'VACUUM'";
        // Behind DROP, the semicolon itself is refused at column 13, because another statement
        // follows it.
        QTest::newRow("two statements behind DROP") << "DROP TABLE a; DROP TABLE b" << 1 << 13
                                                    << "unexpected ';' inside the statement";
        // "SELECT " takes 7 columns, so the parentheses sit at columns 8 to 208. Two hundred
        // levels are allowed, and the 201st "(", at 208, is the one refused.
        QTest::newRow("201 parentheses") << "SELECT " + QString(201, '(') + "1" + QString(201, ')') << 1 << 208
                                         << "nesting deeper than 200 levels";
        // Each "- " takes two columns starting at column 8, so the 201st minus sign is at 8 + 2 ×
        // 200 = 408.
        QTest::newRow("201 minus signs") << "SELECT " + QString("- ").repeated(201) + "1"
                                         << 1 << 408 << "nesting deeper than 200 levels";
        // "SELECT a FROM " takes 14 columns, so the 201st "(" that opens a nested join is at 15 +
        // 200 = 215.
        QTest::newRow("201 nested joins")
            << "SELECT a FROM " + QString(201, '(') + "t" + QString(" LEFT JOIN u ON t.a = u.a)").repeated(201)
            << 1 << 215 << "nesting deeper than 200 levels";
        // The k-th "+" sits at column 4k + 6, because "SELECT 1" takes 8 columns and each " + 1"
        // takes 4. The 1001st "+" is therefore at 4010, and that operator is the one refused.
        QTest::newRow("1001 operators in a row") << "SELECT 1" + QString(" + 1").repeated(1001) << 1 << 4010
                                                 << "more than 1000 operators in one expression";
    }

    // Both the separate parts of the error and the text of what() are checked; what() has the form
    // "line L, column C: message".
    void refusesWithPosition()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, message);
        try {
            // toStdString gives UTF-8, so the "Zähler" row really has more bytes than characters.
            parseSql(text.toStdString());
            QFAIL("the text was accepted");
        } catch (const SqlSyntaxError& e) {
            QCOMPARE(QString::fromStdString(e.message()), message);
            QCOMPARE(e.line(), line);
            QCOMPARE(e.column(), column);
            QCOMPARE(QString(e.what()), QString("line %1, column %2: %3").arg(line).arg(column).arg(message));
        }
    }

    // ---- tokens

    void tokenizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tokens");

        QTest::newRow("keyword and name") << "SELECT a" << "kw:SELECT@1:1/0 id:a@1:8/7 end@1:9/8";
        // Keywords are recognised in any case, and the token keeps the case the author wrote;
        // "Mod" and "distinctrow" count as keywords too.
        QTest::newRow("keywords in any case") << "select Mod distinctrow"
                                              << "kw:select@1:1/0 kw:Mod@1:8/7 kw:distinctrow@1:12/11 end@1:23/22";
        // Offsets show the line ends: b is at offset 3 after a CR LF pair, c at offset 5 after a
        // lone CR, and d at offset 7 after a lone LF.
        QTest::newRow("CR LF, CR and LF each end a line")
            << "a\r\nb\rc\nd" << "id:a@1:1/0 id:b@2:1/3 id:c@3:1/5 id:d@4:1/7 end@4:2/8";
        QTest::newRow("UTF-8 moves the column once per character")
            << "'Zä' Zähler" << "str:Zä@1:1/0 id:Zähler@1:6/6 end@1:12/13";
        // Two-character operators are taken first, so "<>!=<=>=" splits into four pairs rather
        // than into single characters.
        QTest::newRow("operators")
            << "<>!=<=>=||&\\^" << "sym:<>@1:1/0 sym:!=@1:3/2 sym:<=@1:5/4 sym:>=@1:7/6 sym:||@1:9/8 "
                                   "sym:&@1:11/10 sym:\\@1:12/11 sym:^@1:13/12 end@1:14/13";
        // A date token's value is the text between its "#" signs, and numbers keep their written
        // form, such as ".5" and "2E-3".
        QTest::newRow("dates and numbers") << "#3/15/2024# 1.5e3 .5 2E-3"
                                           << "date:3/15/2024@1:1/0 num:1.5e3@1:13/12 num:.5@1:19/18 "
                                              "num:2E-3@1:22/21 end@1:26/25";
        QTest::newRow("bracketed name after a dot") << "t.[a b]" << "id:t@1:1/0 sym:.@1:2/1 name:a b@1:3/2 end@1:8/7";
        // "]]" inside brackets stands for one "]" in the value, and the end at offset 6 shows that
        // the token covered all six bytes.
        QTest::newRow("a ] inside brackets written twice") << "[a]]b]" << "name:a]b@1:1/0 end@1:7/6";
        QTest::newRow("doubled quotes")
            << "\"a\"\"b\" 'c''d'" << "dstr:a\"b@1:1/0 str:c'd@1:8/7 end@1:14/13";
        QTest::newRow("comments vanish") << "a -- b\n/* c\n */ d"
                                         << "id:a@1:1/0 id:d@3:5/16 end@3:6/17";
    }

    void tokenizes()
    {
        QFETCH(QString, text);
        QFETCH(QString, tokens);
        QCOMPARE(describeTokens(tokenizeSql(text.toStdString())), tokens);
    }

    // ---- grouping

    void groupsByPrecedence_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("shape");

        QTest::newRow("* before +") << "1 + 2 * 3" << "(+ 1 (* 2 3))";
        // Jet's "^" binds tighter than a leading minus, so -2 ^ 2 is the negation of 2 ^ 2.
        QTest::newRow("^ before unary minus") << "-2 ^ 2" << "(neg (^ 2 2))";
        QTest::newRow("sign after ^") << "2 ^ -1" << "(^ 2 (neg 1))";
        // "^" groups to the left, unlike in many languages.
        QTest::newRow("^ to the left") << "2 ^ 3 ^ 2" << "(^ (^ 2 3) 2)";
        QTest::newRow("unary minus before *") << "-a * b" << "(* (neg a) b)";
        // Integer division "\" binds more loosely than "*" but more tightly than Mod.
        QTest::newRow("* before \\") << "8 \\ 2 * 2" << "(\\ 8 (* 2 2))";
        QTest::newRow("\\ before Mod") << "7 Mod 4 \\ 2" << "(MOD 7 (\\ 4 2))";
        QTest::newRow("Mod before +") << "1 + 7 mod 4" << "(+ 1 (MOD 7 4))";
        QTest::newRow("+ before &") << "'a' & 1 + 2" << "(& 'a' (+ 1 2))";
        // "&" and "||" share one level and group from the left.
        QTest::newRow("& and || alike, to the left") << "a || b & c" << "(& (|| a b) c)";
        QTest::newRow("& before =") << "a & b = c" << "(= (& a b) c)";
        QTest::newRow("- to the left") << "a - b - c" << "(- (- a b) c)";
        QTest::newRow("NOT, AND, OR") << "NOT a = b AND c OR d" << "(OR (AND (NOT (= a b)) c) d)";
        // BETWEEN takes the first AND as the separator of its bounds; only the second AND joins
        // the conditions.
        QTest::newRow("BETWEEN takes its AND") << "a BETWEEN 1 AND 2 AND b" << "(AND (BETWEEN a 1 2) b)";
        QTest::newRow("NOT IN, IS NOT NULL")
            << "a NOT IN (1, 2) OR b IS NOT NULL" << "(OR (NOT-IN a 1 2) (IS-NOT-NULL b))";
        // The right side of LIKE takes in a whole concatenation.
        QTest::newRow("LIKE below &") << "a LIKE b & '*'" << "(LIKE a (& b '*'))";
        QTest::newRow("parentheses group") << "(1 + 2) * 3" << "(* (+ 1 2) 3)";
    }

    void groupsByPrecedence()
    {
        QFETCH(QString, expression);
        QFETCH(QString, shape);
        // The expression is read as a select item with no FROM, which the reader accepts (see the
        // "no FROM" row).
        const ParsedStatement statement = parseSql("SELECT " + expression.toStdString());
        // The QFETCH variable named shape hides the free function, so the function is reached as
        // ::shape.
        QCOMPARE(QString::fromStdString(::shape(onlySelectItem(statement))), shape);
    }

    // ---- canonical form

    void printsCanonically_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");

        // The check query prints unchanged, including the triple parentheses in HAVING, because
        // the printer keeps the author's parentheses.
        const QString check = "SELECT eableablg1.ANLAGE FROM eableablg1 GROUP BY eableablg1.ANLAGE, "
                              "eableablg1.ABLESTYP HAVING (((eableablg1.ABLESTYP) = '01'))";
        QTest::newRow("check query") << check << check;
        const QString details = "SELECT eableablg1.ANLAGE, eableablg1.SPARTE, eableablg1.ABLBELNR, "
                                "eableablg1.ABLESTYP, eableablg1.ISTABLART, te614.TEXT40 FROM eableablg1 "
                                "LEFT JOIN te614 ON eableablg1.ABLESTYP = te614.ABLESART WHERE eableablg1.ANLAGE";
        // The final ";" is dropped and "=" gets blanks around it.
        QTest::newRow("details query") << details + "='4711';" << details + " = '4711'";
        const QString columns = "SELECT TMP1.ANLAGE, eableablg1.ABLBELNR, eableablg1.ADAT, eableablg1.V_ZWSTAND, "
                                "eableablg1.MASSREAD, eableablg1.ABLESART, eableablg1.ABLESTYP, "
                                "eableablg1.ISTABLART, te614.TEXT40, te436.TEXT40 AS TEXT40a FROM ";
        QTest::newRow("download join")
            << columns + "((TMP1 LEFT JOIN eableablg1 ON TMP1.ANLAGE=eableablg1.ANLAGE) LEFT JOIN te614 ON "
                         "eableablg1.ABLESTYP=te614.ABLESART) LEFT JOIN te436 ON eableablg1.ISTABLART=te436.ISTABLART"
            << columns + "((TMP1 LEFT JOIN eableablg1 ON TMP1.ANLAGE = eableablg1.ANLAGE) LEFT JOIN te614 ON "
                         "eableablg1.ABLESTYP = te614.ABLESART) LEFT JOIN te436 ON eableablg1.ISTABLART = "
                         "te436.ISTABLART";
        QTest::newRow("scratch table") << "SELECT ANLAGE FROM TMP1" << "SELECT ANLAGE FROM TMP1";
        QTest::newRow("DROP TABLE") << "DROP TABLE TMP1" << "DROP TABLE TMP1";
        QTest::newRow("CREATE TABLE") << "CREATE TABLE TMP1 (ANLAGE varchar(20))"
                                      << "CREATE TABLE TMP1 (ANLAGE varchar(20))";
        // A final ";" is dropped together with the comment after it, while the lower-case keywords
        // keep their case.
        QTest::newRow("passthrough drops the final ; and what follows")
            << "drop table TMP1; -- scratch\r\n" << "drop table TMP1";
        QTest::newRow("bracketed names with blanks")
            << "SELECT [eabl 2023].ANLAGE, [eabl 2023].[Zähler Nr] FROM [eabl 2023]"
            << "SELECT [eabl 2023].ANLAGE, [eabl 2023].[Zähler Nr] FROM [eabl 2023]";
        QTest::newRow("a ] of a name doubled") << "SELECT [a]]b].[c]]] FROM [a]]b]" << "SELECT [a]]b].[c]]] FROM [a]]b]";
        // Brackets stay only where the name needs them: plain names, including non-ASCII ones like
        // Zähler, lose them, while reserved words like Order and Select keep theirs.
        QTest::newRow("brackets only where needed") << "SELECT [ANLAGE], [Zähler], [Order].[Select] FROM [Order]"
                                                    << "SELECT ANLAGE, Zähler, [Order].[Select] FROM [Order]";
        QTest::newRow("dates") << "SELECT ANLAGE FROM t WHERE ADAT >= #3/15/2024# AND ADAT < #2024-03-15 14:05:00#"
                               << "SELECT ANLAGE FROM t WHERE ADAT >= #3/15/2024# AND ADAT < #2024-03-15 14:05:00#";
        QTest::newRow("&") << "SELECT ANLAGE&'-'&ABLESTYP AS K FROM t" << "SELECT ANLAGE & '-' & ABLESTYP AS K FROM t";
        QTest::newRow("Mod") << "SELECT x mod 7 FROM t" << "SELECT x MOD 7 FROM t";
        QTest::newRow("\\") << "SELECT V_ZWSTAND\\1000 FROM t" << "SELECT V_ZWSTAND \\ 1000 FROM t";
        // "- -1" keeps its blank, since "--" would begin a comment, as the tokens row "comments
        // vanish" shows.
        QTest::newRow("^ and signs") << "SELECT 2^-1, -2^2, - -1, +a FROM t" << "SELECT 2 ^ -1, -2 ^ 2, - -1, +a FROM t";
        QTest::newRow("TOP PERCENT") << "select top 5 percent ANLAGE from t order by ADAT desc, ANLAGE asc"
                                     << "SELECT TOP 5 PERCENT ANLAGE FROM t ORDER BY ADAT DESC, ANLAGE ASC";
        QTest::newRow("DISTINCTROW") << "SELECT DISTINCTROW t.* FROM t" << "SELECT DISTINCTROW t.* FROM t";
        QTest::newRow("DISTINCT and *") << "SELECT DISTINCT * FROM t" << "SELECT DISTINCT * FROM t";
        QTest::newRow("crosstab with IN")
            << "TRANSFORM Count(*) AS Anzahl SELECT ANLAGE, Count(*) AS [Total] FROM t GROUP BY ANLAGE "
               "PIVOT ABLESTYP IN ('01','02')"
            << "TRANSFORM Count(*) AS Anzahl SELECT ANLAGE, Count(*) AS Total FROM t GROUP BY ANLAGE "
               "PIVOT ABLESTYP IN ('01', '02')";
        // A double-quoted string is printed in single quotes.
        QTest::newRow("crosstab by year")
            << "TRANSFORM Nz(Sum(x),0) SELECT ANLAGE FROM t GROUP BY ANLAGE PIVOT Format(ADAT,\"yyyy\")"
            << "TRANSFORM Nz(Sum(x), 0) SELECT ANLAGE FROM t GROUP BY ANLAGE PIVOT Format(ADAT, 'yyyy')";
        QTest::newRow("crosstab sorted") << "TRANSFORM Sum(x) SELECT a FROM t GROUP BY a ORDER BY a PIVOT b & 'x'"
                                         << "TRANSFORM Sum(x) SELECT a FROM t GROUP BY a ORDER BY a PIVOT b & 'x'";
        QTest::newRow("CASE")
            << "SELECT CASE WHEN a = 1 THEN 'x' WHEN a = 2 THEN 'y' ELSE 'z' END, case ABLESTYP when '01' then 1 end "
               "FROM t"
            << "SELECT CASE WHEN a = 1 THEN 'x' WHEN a = 2 THEN 'y' ELSE 'z' END, CASE ABLESTYP WHEN '01' THEN 1 END "
               "FROM t";
        QTest::newRow("CAST") << "SELECT CAST(V_ZWSTAND AS decimal(10,2)), cast(ANLAGE as varchar(20)) FROM t"
                              << "SELECT CAST(V_ZWSTAND AS decimal(10, 2)), CAST(ANLAGE AS varchar(20)) FROM t";
        QTest::newRow("COALESCE") << "SELECT COALESCE(a,b,'none') FROM t" << "SELECT COALESCE(a, b, 'none') FROM t";
        QTest::newRow("||") << "SELECT a||'-'||b FROM t" << "SELECT a || '-' || b FROM t";
        // A derived table's alias is printed with AS.
        QTest::newRow("derived table")
            << "SELECT r.ANLAGE FROM (SELECT DISTINCT ANLAGE FROM TMP2) r INNER JOIN t ON t.ANLAGE = r.ANLAGE"
            << "SELECT r.ANLAGE FROM (SELECT DISTINCT ANLAGE FROM TMP2) AS r INNER JOIN t ON t.ANLAGE = r.ANLAGE";
        QTest::newRow("UNION")
            << "SELECT ANLAGE FROM a UNION SELECT ANLAGE FROM b union all SELECT ANLAGE FROM c ORDER BY ANLAGE"
            << "SELECT ANLAGE FROM a UNION SELECT ANLAGE FROM b UNION ALL SELECT ANLAGE FROM c ORDER BY ANLAGE";
        QTest::newRow("final ; and CR LF") << "SELECT ANLAGE\r\nFROM t\r\nWHERE x = 1;\r\n"
                                           << "SELECT ANLAGE FROM t WHERE x = 1";
        QTest::newRow("comments") << "SELECT ANLAGE -- the installation\nFROM /* scratch */ TMP1"
                                  << "SELECT ANLAGE FROM TMP1";
        // Inside double quotes a doubled quote becomes a plain one once the string is printed in
        // single quotes, while a single quote inside stays doubled.
        QTest::newRow("strings") << "SELECT 'O''Brien', \"say \"\"hi\"\"\" FROM t"
                                 << "SELECT 'O''Brien', 'say \"hi\"' FROM t";
        QTest::newRow("predicates")
            << "SELECT a FROM t WHERE a NOT IN (SELECT ANLAGE FROM TMP1) AND b IN (1,2) AND c NOT LIKE 'x*' "
               "AND d NOT BETWEEN 1 AND 2 AND e IS NOT NULL AND NOT f IS NULL"
            << "SELECT a FROM t WHERE a NOT IN (SELECT ANLAGE FROM TMP1) AND b IN (1, 2) AND c NOT LIKE 'x*' "
               "AND d NOT BETWEEN 1 AND 2 AND e IS NOT NULL AND NOT f IS NULL";
        QTest::newRow("EXISTS") << "SELECT a FROM t WHERE EXISTS(SELECT * FROM u WHERE u.a = t.a)"
                                << "SELECT a FROM t WHERE EXISTS (SELECT * FROM u WHERE u.a = t.a)";
        QTest::newRow("Left and Right are functions too") << "SELECT Left(ANLAGE,3), Right(ANLAGE, 2) FROM t"
                                                          << "SELECT Left(ANLAGE, 3), Right(ANLAGE, 2) FROM t";
        QTest::newRow("Asc is a function too") << "SELECT Asc(n) FROM t ORDER BY Asc(n) ASC, n asc"
                                               << "SELECT Asc(n) FROM t ORDER BY Asc(n) ASC, n ASC";
        QTest::newRow("Count DISTINCT") << "SELECT Count(DISTINCT ANLAGE) FROM t"
                                        << "SELECT Count(DISTINCT ANLAGE) FROM t";
        QTest::newRow("comma join and aliases")
            << "SELECT e.ANLAGE FROM eableablg1 e, te614 AS m WHERE e.ABLESTYP = m.ABLESART"
            << "SELECT e.ANLAGE FROM eableablg1 AS e, te614 AS m WHERE e.ABLESTYP = m.ABLESART";
        QTest::newRow("numbers") << "SELECT 1.5, .5, 2E-3, 10 FROM t" << "SELECT 1.5, .5, 2E-3, 10 FROM t";
        // "!=" is printed as "<>", and true and Null are printed in capitals.
        QTest::newRow("!= TRUE Null") << "SELECT a FROM t WHERE b != 1 AND c = true OR d = Null"
                                      << "SELECT a FROM t WHERE b <> 1 AND c = TRUE OR d = NULL";
        QTest::newRow("scalar subquery") << "SELECT (SELECT Max(ADAT) FROM t) AS last FROM u"
                                         << "SELECT (SELECT Max(ADAT) FROM t) AS last FROM u";
        QTest::newRow("no FROM") << "SELECT 1+1" << "SELECT 1 + 1";
        QTest::newRow("OUTER dropped") << "SELECT a FROM t RIGHT OUTER JOIN u ON t.a = u.a"
                                       << "SELECT a FROM t RIGHT JOIN u ON t.a = u.a";
        // A bare JOIN is printed as INNER JOIN, and a chain of joins without parentheses keeps its
        // order.
        QTest::newRow("join chain without parentheses")
            << "SELECT a FROM t JOIN u ON t.a = u.a CROSS JOIN v LEFT JOIN w ON w.a = t.a"
            << "SELECT a FROM t INNER JOIN u ON t.a = u.a CROSS JOIN v LEFT JOIN w ON w.a = t.a";
    }

    void printsCanonically()
    {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        // First the exact canonical text is checked, then that this text reads back to itself.
        const std::string once = printSql(parseSql(text.toStdString()));
        QCOMPARE(QString::fromStdString(once), printed);
        checkRoundTrip(once);
    }

    // The statements the program itself composes, straight from their makers.
    void readsTheProgramsOwnStatements_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("check") << QString::fromStdString(pellmor::check::checkQuery("eabl 2023", "01"));
        // A "]" in the table name tests the escaping of brackets, and "O'Brien" in the details
        // query tests the escaping of quotes.
        QTest::newRow("check of a name with a bracket") << QString::fromStdString(pellmor::check::checkQuery("e]x", "01"));
        QTest::newRow("details") << QString::fromStdString(pellmor::check::detailsQuery("eableablg1", "O'Brien"));
        QTest::newRow("download") << QString::fromStdString(pellmor::exporting::downloadQuery("TMP1", "eabl 2023"));
    }

    void readsTheProgramsOwnStatements()
    {
        QFETCH(QString, text);
        // These texts come from the makers, so only the round trip is checked, with no expected
        // text.
        checkRoundTrip(printSql(parseSql(text.toStdString())));
    }

    // Trees a translator builds get the parentheses their grouping needs.
    void printerAddsNeededParentheses_data()
    {
        // The tree column is an index into the builders listed in printerAddsNeededParentheses.
        QTest::addColumn<int>("tree");
        QTest::addColumn<QString>("printed");
        QTest::newRow("sum times") << 0 << "(a + b) * c";
        QTest::newRow("minus on the right") << 1 << "a - (b - c)";
        QTest::newRow("sign before a sum") << 2 << "-(a + b)";
        // The minus applies to b ^ c; the parentheses keep that whole signed power as the right
        // operand of the first "^".
        QTest::newRow("signed power after ^") << 3 << "a ^ (-b ^ c)";
        QTest::newRow("NOT before AND") << 4 << "NOT (a AND b)";
        // The comparison inside BETWEEN gets parentheses, so that reading back does not end the
        // lower bound early.
        QTest::newRow("comparison inside BETWEEN") << 5 << "a BETWEEN (b = c) AND c";
        QTest::newRow("OR inside AND") << 6 << "(a OR b) AND c";
        QTest::newRow("sign before sign") << 7 << "- -a";
    }

    void printerAddsNeededParentheses()
    {
        QFETCH(int, tree);
        QFETCH(QString, printed);
        // The helpers build nodes with an empty table qualifier, so a column prints as its bare
        // name.
        auto col = [](const char* name) { return makeExpr(ColumnRef{"", name}); };
        auto bin = [](BinaryOp op, ExprPtr l, ExprPtr r) { return makeExpr(Binary{op, std::move(l), std::move(r)}); };
        auto un = [](UnaryOp op, ExprPtr e) { return makeExpr(Unary{op, std::move(e)}); };
        // Every builder builds a fresh tree when called, and only the chosen one is called.
        const std::vector<std::function<ExprPtr()>> trees = {
            [&] { return bin(BinaryOp::Multiply, bin(BinaryOp::Add, col("a"), col("b")), col("c")); },
            [&] { return bin(BinaryOp::Subtract, col("a"), bin(BinaryOp::Subtract, col("b"), col("c"))); },
            [&] { return un(UnaryOp::Minus, bin(BinaryOp::Add, col("a"), col("b"))); },
            [&] {
                return bin(BinaryOp::Power, col("a"), un(UnaryOp::Minus, bin(BinaryOp::Power, col("b"), col("c"))));
            },
            [&] { return un(UnaryOp::Not, bin(BinaryOp::And, col("a"), col("b"))); },
            [&] {
                return makeExpr(Between{col("a"), bin(BinaryOp::Equal, col("b"), col("c")), col("c"), false});
            },
            [&] { return bin(BinaryOp::And, bin(BinaryOp::Or, col("a"), col("b")), col("c")); },
            [&] { return un(UnaryOp::Minus, un(UnaryOp::Minus, col("a"))); },
        };
        // at() throws for an index outside 0 to 7, so a mismatched data row fails the test instead
        // of reading past the end.
        const ExprPtr expr = trees.at(tree)();
        const std::string text = printSql(*expr);
        QCOMPARE(QString::fromStdString(text), printed);
        // Read back, the text has the tree's grouping.
        const ParsedStatement back = parseSql("SELECT " + text);
        // Comparing shapes ignores the Paren nodes the reader adds for the printed parentheses, so
        // the tree read back matches the tree that was built.
        QCOMPARE(QString::fromStdString(shape(onlySelectItem(back))), QString::fromStdString(shape(*expr)));
    }

    void keepsPositions()
    {
        const ParsedStatement statement = parseSql("SELECT a,\r\n  b + c FROM t\n  WHERE x = 1");
        const Query& query = std::get<Query>(statement.body);
        QCOMPARE(query.first.items.at(1).at.line, 2);
        QCOMPARE(query.first.items.at(1).at.column, 3);
        const Expr& sum = *query.first.items.at(1).expr;
        QCOMPARE(std::get<Binary>(sum.node).right->at.column, 7);
        QCOMPARE(query.first.from.at(0)->at.column, 14);
        // The position of the WHERE condition is that of its expression, x at column 9, not of the
        // WHERE keyword at column 3.
        QCOMPARE(query.first.where->at.line, 3);
        QCOMPARE(query.first.where->at.column, 9);
    }

    // Every prefix of every accepted text is either refused with a position
    // inside the text or read, and then printed stably.
    void prefixesNeverCrash()
    {
        // Three texts that between them cover joins, dates, subqueries, crosstabs, CASE, CAST,
        // strings, operators and UNION, so their prefixes break off inside each construct.
        const char* texts[] = {
            "SELECT a, Count(DISTINCT b) AS [n 1] FROM ((t LEFT JOIN u ON t.a=u.a) LEFT JOIN v ON v.b=u.b) "
            "WHERE x BETWEEN #1/2/2024# AND 5 AND y NOT IN (SELECT z FROM w) GROUP BY a HAVING (((a)='01')) "
            "ORDER BY a DESC",
            "TRANSFORM Nz(Sum(x),0) AS s SELECT CASE a WHEN 1 THEN -2^-b ELSE CAST(c AS varchar(9)) END "
            "FROM t GROUP BY a PIVOT Format(d,\"yyyy\") IN ('2023', '2024');",
            "SELECT TOP 5 PERCENT 'O''Brien' & [a b].c || x MOD 3 \\ 2 FROM (SELECT * FROM q) r UNION ALL "
            "SELECT EXISTS (SELECT 1) FROM s",
        };
        int accepted = 0;
        for (const char* full : texts) {
            const std::string text(full);
            // n runs up to the full length, so the empty prefix, refused at 1:1, and the whole
            // text are both tried.
            for (std::size_t n = 0; n <= text.size(); ++n) {
                const std::string prefix = text.substr(0, n);
                try {
                    const std::string printed = printSql(parseSql(prefix));
                    QCOMPARE(printSql(parseSql(printed)), printed);
                    ++accepted;
                } catch (const SqlSyntaxError& e) {
                    QVERIFY2(e.line() == 1 && e.column() >= 1 && static_cast<std::size_t>(e.column()) <= n + 1,
                             e.what());
                }
            }
        }
        // Requiring more than ten accepted prefixes keeps the loop from passing only because
        // everything was refused.
        QVERIFY(accepted > 10);
    }
};

QTEST_MAIN(SqlParserTest)
#include "test_sql_parser.moc"
