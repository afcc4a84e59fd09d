// Where Jet tells text apart without regard to case: GROUP BY, ORDER BY,
// DISTINCT, UNION, Min and Max. Every result follows from Jet comparing text
// without regard to case (Microsoft's Jet SQL reference: text comparisons in
// Access are not case-sensitive); a group may show any of its spellings, so
// the cases show a group by LCase or UCase or by its count. Numbers keep
// their own order and grouping. Each case runs as the dialect cases do:
// exact on SQLite (test_sql_translate), exact on both engines through the
// statement runner (test_dialect_on_engines).
#pragma once

#include "engines/DialectCases.h"

#include <vector>

namespace pellmor::test {

// Words in mixed case: ab three times, x twice, c once.
inline const QString mixedCaseWords = QStringLiteral(
    "CREATE TABLE g(w VARCHAR(10), v INTEGER);"
    "INSERT INTO g VALUES ('ab', 1), ('AB', 2), ('Ab', 3), ('x', 4), ('X', 5), ('c', 6);");

// Two lists of words sharing ab in another case; binary order would put
// the capitals first.
inline const QString twoWordLists = QStringLiteral(
    "CREATE TABLE u1(w VARCHAR(10)); INSERT INTO u1 VALUES ('ab'), ('b'), ('Y');"
    "CREATE TABLE u2(w VARCHAR(10)); INSERT INTO u2 VALUES ('AB'), ('a'), ('X');");

// Letters whose binary order (capitals first) differs from Jet's, and a
// number column whose values sort otherwise as text (10 before 2).
inline const QString lettersAndNumbers = QStringLiteral(
    "CREATE TABLE o(id INTEGER, w VARCHAR(10), v INTEGER);"
    "INSERT INTO o VALUES (1, 'b', 2), (2, 'A', 10), (3, 'c', 2), (4, 'D', 1), (5, 'apple', 3), (6, 'Banana', 3);");

inline const std::vector<DialectCase>& caseInsensitiveGroupingCases()
{
    static const std::vector<DialectCase> cases = {
        {"GROUP BY text: ab, AB and Ab are one group", mixedCaseWords,
         "SELECT LCase(w) AS k, Count(*) AS c, Sum(v) AS s FROM g GROUP BY w ORDER BY LCase(w)",
         QStringList{"k|c|s", "ab|3|6", "c|1|6", "x|2|9"}},
        {"GROUP BY text with HAVING and ORDER BY on it", mixedCaseWords,
         "SELECT UCase(g.w) AS k, Count(*) AS c FROM g GROUP BY g.w HAVING Count(*) > 1 OR w = 'C' ORDER BY w DESC",
         QStringList{"k|c", "X|2", "C|1", "AB|3"}},
        // InStr finds b in every spelling of the group.
        {"GROUP BY text, a function and LIKE over it", mixedCaseWords,
         "SELECT InStr(w, 'b') AS i, Count(*) AS c FROM g GROUP BY w HAVING w LIKE 'A%'",
         QStringList{"i|c", "2|3"}},
        {"ORDER BY text without regard to case", lettersAndNumbers, "SELECT w FROM o WHERE id <= 4 ORDER BY w",
         QStringList{"w", "A", "b", "c", "D"}},
        {"DISTINCT: ab, AB and Ab are one row", mixedCaseWords,
         "SELECT Count(*) AS c FROM (SELECT DISTINCT w FROM g) AS d", QStringList{"c", "3"}},
        {"UNION: ab and AB are one row", twoWordLists,
         "SELECT Count(*) AS c FROM (SELECT w FROM u1 UNION SELECT w FROM u2) AS u", QStringList{"c", "5"}},
        {"UNION sorted without regard to case", twoWordLists,
         "SELECT w FROM u1 WHERE w <> 'ab' UNION SELECT w FROM u2 WHERE w <> 'ab' ORDER BY w",
         QStringList{"w", "a", "b", "X", "Y"}},
        {"Min and Max of text without regard to case", lettersAndNumbers,
         "SELECT Min(w) AS lo, Max(w) AS hi FROM o WHERE id >= 5", QStringList{"lo|hi", "apple|Banana"}},
        {"GROUP BY a number column, numbers sorted as numbers", lettersAndNumbers,
         "SELECT v, Count(*) AS c FROM o GROUP BY v ORDER BY v", QStringList{"v|c", "1|1", "2|2", "3|2", "10|1"}},
        {"ORDER BY a number descending", lettersAndNumbers, "SELECT v FROM o WHERE id <= 4 ORDER BY v DESC, id",
         QStringList{"v", "10", "2", "2", "1"}},
    };
    return cases;
}

} // namespace pellmor::test
