// The dialect cases: each a small fixture, an Access-style query and the
// exact result (the column names joined by "|", then one line per row, NULL
// as <null>). test_sql_translate and test_sql_crosstab run them on SQLite
// alone; test_dialect_on_engines runs every one on both engines through the
// program's own statement runner, which must give the same result.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace pellmor::test {

// Each table below fills one of these by brace initialization in field order (name, fixture, jet,
// expected). There are no defaults, so every case gives all four. One fixture constant is shared
// by many cases, queryReadings for instance by most plain queries, so changing its rows moves the
// expected result of every case that reads it.
struct DialectCase {
    // A string literal in each table, so the pointer stays valid for the whole run; the struct
    // owns nothing.
    const char* name;
    // Plain SQL run before the query, its statements separated by semicolons. Identifiers with
    // blanks are double-quoted here ("eabl 2023"), while the query names them in brackets. An
    // empty fixture, as in "double-quoted strings" or "Mod rounds first", means the query reads
    // only literals.
    QString fixture;
    QString jet;
    // The header line comes first, then one line per row in the order the query returns them, each
    // value as its text. A real keeps its fraction ("1024.0" for 2 ^ 10), a truth value is -1 or
    // 0, and a NULL pivot heading is "<>". "TOP keeps ties" expects three lines for TOP 2 because
    // the second and third rows of queryReadings both have s = 9.
    QStringList expected;
};

// Readings with a text, a number and a column mostly NULL.
inline const QString queryReadings = QStringLiteral("CREATE TABLE t(id INTEGER, n TEXT, s INTEGER, x TEXT);"
                                        "INSERT INTO t VALUES (1, 'a', 10, NULL), (2, 'b', 9, 'y'),"
                                        " (3, 'b', 9, NULL), (4, 'Abc', 8, 'z');");

// Installations and their readings: the type code TYP (NULL for two), the
// unit KIND in mixed case, the value V and the reading date ADAT.
inline const QString crosstabReadings = QStringLiteral(
    "CREATE TABLE readings(ANLAGE TEXT, TYP TEXT, KIND TEXT, V INTEGER, ADAT TEXT);"
    "INSERT INTO readings VALUES ('A1', '01', 'kWh', 10, '2023-01-05'), ('A1', '02', 'abc', 5, '2023-06-01'),"
    " ('A1', NULL, 'kWh', 3, '2024-01-01'), ('A2', '01', 'Zed', 7, '2023-02-01'),"
    " ('A2', '01', 'B', 1, '2024-03-01'), ('A3', '02', 'abc', 2, '2024-04-01'),"
    " ('A3', NULL, 'B', 4, '2023-05-05');");

// Code columns that a table typed as numbers, and the texts they are
// compared with: te614's codes, a scratch table's installations ('007'
// written with zeros, 'A-17' writing no number).
inline const QString numberCodes = QStringLiteral(
    "CREATE TABLE codes(ANLAGE bigint, TYP integer, NAME TEXT);"
    "INSERT INTO codes VALUES (7, 1, 'a'), (8, 2, 'b'), (1000, 1, 'c');"
    "CREATE TABLE labels(TYP varchar(2), TEXT40 TEXT);"
    "INSERT INTO labels VALUES ('01', 'Turnus'), ('2', 'Zwischen'), ('A', 'x');"
    "CREATE TABLE picked(ANLAGE varchar(20)); INSERT INTO picked VALUES ('007'), ('1000'), ('A-17');");

// Plain queries: names, literals, operators, functions, predicates, TOP.
inline const std::vector<DialectCase>& queryCases()
{
    // Built on the first call and kept: a function-local static is initialized once, even with
    // several threads, and later calls get the same vector in the same order. "Mod rounds first"
    // pins 7.6 Mod 2 = 0, since 7.6 becomes 8, and -7 Mod 3 = -1, the sign following the dividend.
    // "& with nulls" shows "a" & NULL giving "a", while NULL & NULL stays <null>.
    static const std::vector<DialectCase> cases = {
        {"brackets with blanks", "CREATE TABLE \"eabl 2023\"(\"Zähler Nr\" TEXT, \"Order\" INT); INSERT INTO \"eabl 2023\""
               " VALUES ('Z1', 1), ('Z2', 2);", "SELECT [eabl 2023].[Zähler Nr], [Order] FROM [eabl 2023] WHERE [eabl 2023].[Order] = 2;\r\n", QStringList{"Zähler Nr|Order", "Z2|2"}},
        {"double-quoted strings", "", "SELECT \"O'Brien\" AS n, 'it''s' AS m", QStringList{"n|m", "O'Brien|it's"}},
        {"dates month first and ISO", "CREATE TABLE d(v TEXT); INSERT INTO d VALUES ('2024-03-15'), ('2024-03-16'), ('2024-04-03');", "SELECT v FROM d WHERE v = #3/15/2024# OR v = #2024-04-03# ORDER BY v", QStringList{"v", "2024-03-15", "2024-04-03"}},
        {"date with time", "", "SELECT #3/5/2024 14:05# AS a, #1/2/99 2:05:09 PM# AS b", QStringList{"a|b", "2024-03-05 14:05:00|1999-01-02 14:05:09"}},
        {"& with nulls", queryReadings, "SELECT n & x AS c, x & x AS d, s & n AS e FROM t ORDER BY id", QStringList{"c|d|e", "a|<null>|10a", "by|yy|9b", "b|<null>|9b",
                                                     "Abcz|zz|8Abc"}},
        {"Mod rounds first", "", "SELECT 7.6 Mod 2 AS a, 7 Mod 3 AS b, -7 Mod 3 AS c", QStringList{"a|b|c", "0|1|-1"}},
        {"integer division", "", "SELECT 7 \\ 2 AS a, 7.6 \\ 2 AS b, 2.5 \\ 1 AS c", QStringList{"a|b|c", "3|4|2"}},
        {"power", "", "SELECT 2 ^ 10 AS p, 2 ^ 3 ^ 2 AS q", QStringList{"p|q", "1024.0|64.0"}},
        {"division is exact", "", "SELECT 7 / 2 AS q", QStringList{"q", "3.5"}},
        {"True and False", "", "SELECT True AS t, False AS f, 1 <> 2 AS u, 1 != 1 AS v", QStringList{"t|f|u|v", "-1|0|-1|0"}},
        {"TOP keeps ties", queryReadings, "SELECT TOP 2 n, s AS Stand FROM t ORDER BY s DESC", QStringList{"n|Stand", "a|10", "b|9", "b|9"}},
        {"TOP without ORDER BY", queryReadings, "SELECT TOP 2 n FROM t", QStringList{"n", "a", "b"}},
        {"TOP PERCENT", queryReadings, "SELECT TOP 30 PERCENT t.n, s FROM t ORDER BY t.s", QStringList{"n|s", "Abc|8", "b|9", "b|9"}},
        {"Jet functions", queryReadings, "SELECT IIf(s > 8, \"hoch\", \"tief\") AS i, Nz(x, 0) AS z, Left(n, 2) AS l, Format(s, \"000\") AS f"
               " FROM t WHERE id IN (1, 4) ORDER BY id", QStringList{"i|z|l|f", "hoch|0|a|010", "tief|z|Ab|008"}},
        {"text compared without case", queryReadings, "SELECT id FROM t WHERE n = 'ABC' OR n IN ('A') OR x BETWEEN 'X' AND 'Y' OR n > 'ZZ' ORDER BY id", QStringList{"id", "1", "2", "4"}},
        {"umlauts compared without case", "CREATE TABLE w(id INTEGER, n TEXT); INSERT INTO w VALUES (1, 'ZÄHLER'), (2, 'zähler'), (3, 'Zahler');", "SELECT id FROM w WHERE n = 'Zähler' ORDER BY id", QStringList{"id", "1", "2"}},
        {"LIKE with % and _, * literal, BETWEEN, IS NULL, Not", queryReadings, "SELECT id FROM t WHERE (n LIKE 'a%' OR n LIKE '_' OR n LIKE 'A*%') AND Not s BETWEEN 9 AND 9"
               " AND x IS NULL ORDER BY id", QStringList{"id", "1"}},
        {"NULLs first ascending, last descending", queryReadings, "SELECT x FROM t ORDER BY x, id", QStringList{"x", "<null>", "<null>", "y", "z"}},
        {"NULLs last descending", queryReadings, "SELECT x FROM t ORDER BY x DESC, id", QStringList{"x", "z", "y", "<null>", "<null>"}},
        {"standard CASE, COALESCE and ||", queryReadings, "SELECT CASE WHEN x IS NULL THEN 'leer' ELSE 'voll' END AS c, COALESCE(x, '-') AS z,"
               " n || '/' || s AS k FROM t WHERE id <= 2 ORDER BY id", QStringList{"c|z|k", "leer|-|a/10", "voll|y|b/9"}},
        {"unknown function passes", queryReadings, "SELECT upper(n) AS u FROM t WHERE id = 4", QStringList{"u", "ABC"}},
        {"number codes join text codes as numbers", numberCodes, "SELECT codes.ANLAGE, labels.TEXT40 FROM codes LEFT JOIN labels"
               " ON codes.TYP = labels.TYP ORDER BY codes.ANLAGE", QStringList{"ANLAGE|TEXT40", "7|Turnus", "8|Zwischen", "1000|Turnus"}},
        {"a scratch table joins number codes", numberCodes, "SELECT picked.ANLAGE, c.NAME FROM picked LEFT JOIN codes AS c"
               " ON (picked.ANLAGE = c.ANLAGE) ORDER BY picked.ANLAGE", QStringList{"ANLAGE|NAME", "007|a", "1000|c", "A-17|<null>"}},
        {"number codes of a derived table's installations", numberCodes, "SELECT NAME FROM (SELECT DISTINCT ANLAGE FROM picked) AS R"
               " INNER JOIN codes ON codes.ANLAGE = R.ANLAGE ORDER BY NAME", QStringList{"NAME", "a", "c"}},
        {"code literals beside number codes", numberCodes, "SELECT NAME FROM codes WHERE (((TYP) = '01')) OR ANLAGE = 'A-17'"
               " OR codes.ANLAGE = \"0007\" OR ANLAGE <> 'x' AND TYP = '2' ORDER BY NAME", QStringList{"NAME", "a", "b", "c"}},
        {"subquery, EXISTS, CAST and UNION", queryReadings, "SELECT CAST(s AS varchar(5)) AS v FROM t WHERE EXISTS (SELECT * FROM t AS u WHERE u.id = t.id + 3)"
               " UNION SELECT CStr((SELECT Max(s) FROM t)) FROM t ORDER BY 1", QStringList{"v", "10"}},
    };
    // Returns a reference to the one static vector, valid for the rest of the run. In "number
    // codes join text codes as numbers", TYP 1 meets the label '01' and 2 meets '2', while 'A'
    // matches nothing, so 1000, whose TYP is 1, also gets Turnus.
    return cases;
}

// Crosstab queries over crosstabReadings, run as the program runs them (the
// pivot values listed first when there is no IN list).
inline const std::vector<DialectCase>& crosstabCases()
{
    static const std::vector<DialectCase> cases = {
        {"Count(*) with a total, NULL heading <> first, '01' keeps its zero", crosstabReadings, "TRANSFORM Count(*) AS n SELECT ANLAGE, Count(*) AS [Total] FROM readings GROUP BY ANLAGE PIVOT TYP", QStringList{"ANLAGE|Total|<>|01|02", "A1|3|1|1|1", "A2|2|<null>|2|<null>", "A3|2|1|<null>|1"}},
        {"Sum, empty cells NULL", crosstabReadings, "TRANSFORM Sum(V) SELECT ANLAGE FROM readings GROUP BY ANLAGE PIVOT TYP", QStringList{"ANLAGE|<>|01|02", "A1|3|10|5", "A2|<null>|8|<null>", "A3|4|<null>|2"}},
        {"Nz(Sum(V),0) fills empty cells", crosstabReadings, "TRANSFORM Nz(Sum([V]),0) SELECT ANLAGE FROM readings GROUP BY ANLAGE PIVOT TYP", QStringList{"ANLAGE|<>|01|02", "A1|3|10|5", "A2|0|8|0", "A3|4|0|2"}},
        {"Nz(Count(*),0) gives 0 for an empty cell, a number pivot", crosstabReadings, "TRANSFORM Nz(Count(*),0) SELECT ANLAGE FROM readings GROUP BY ANLAGE PIVOT V \\ 5", QStringList{"ANLAGE|0|1|2", "A1|1|1|1", "A2|1|1|0", "A3|2|0|0"}},
        {"IN list: a value without data, unlisted data in no cell, totals of all records", crosstabReadings, "TRANSFORM Count(*) SELECT ANLAGE, Count(*) AS Total FROM readings GROUP BY ANLAGE"
               " PIVOT TYP IN ('02', '09')", QStringList{"ANLAGE|Total|02|09", "A1|3|1|<null>", "A2|2|<null>|<null>", "A3|2|1|<null>"}},
        {"IN list matches text without regard to case", crosstabReadings, "TRANSFORM Sum(V) SELECT ANLAGE FROM readings GROUP BY ANLAGE PIVOT KIND IN ('KWH', \"zed\")", QStringList{"ANLAGE|KWH|zed", "A1|13|<null>", "A2|<null>|7", "A3|<null>|<null>"}},
        {"text headings ordered without regard to case", crosstabReadings, "TRANSFORM Sum(V) SELECT ANLAGE FROM readings GROUP BY ANLAGE PIVOT KIND", QStringList{"ANLAGE|abc|B|kWh|Zed", "A1|5|<null>|13|<null>", "A2|<null>|1|<null>|7",
                           "A3|2|4|<null>|<null>"}},
        {"WHERE limits rows and headings, ORDER BY sorts the rows", crosstabReadings, "TRANSFORM Count(*) SELECT ANLAGE FROM readings WHERE V > 4 GROUP BY ANLAGE ORDER BY ANLAGE DESC"
               " PIVOT TYP", QStringList{"ANLAGE|01|02", "A2|1|<null>", "A1|1|1"}},
        {"a wrapped aggregate, HAVING keeps groups, the headings from all records", crosstabReadings, "TRANSFORM CLng(Avg(V) * 2) SELECT ANLAGE FROM readings GROUP BY ANLAGE HAVING Sum(V) > 10 PIVOT TYP;", QStringList{"ANLAGE|<>|01|02", "A1|6|20|10"}},
        {"PIVOT over the year of the reading date", crosstabReadings, "TRANSFORM Sum(V) SELECT ANLAGE FROM readings GROUP BY ANLAGE PIVOT Format(ADAT,\"yyyy\")", QStringList{"ANLAGE|2023|2024", "A1|15|3", "A2|7|1", "A3|4|2"}},
    };
    // In the HAVING case only A1 passes Sum(V) > 10 (10 + 5 + 3 = 18, against 8 for A2 and 6 for
    // A3), yet all three headings stay. Each cell is CLng of twice the average: 3 gives 6, 10
    // gives 20 and 5 gives 10.
    return cases;
}

} // namespace pellmor::test
