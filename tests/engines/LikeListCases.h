// The dialect cases of LIKE's character lists and of DISTINCTROW, in the
// form of DialectCases.h, run by the same tests. What a list matches follows
// Microsoft's reference of Access's wildcards ("Using wildcard characters in
// string comparisons") and of VBA's Like operator, with this program's own
// wildcards % and _ (* ? # are plain characters outside a list); text
// compares without regard to case, as everywhere in Jet.
#pragma once

#include "engines/DialectCases.h"

namespace pellmor::test {

// One code a row: letters of either case, the characters a list must name
// to match them, an umlaut, and NULL.
inline const QString likeListCodes = QStringLiteral(
    "CREATE TABLE codes(id INTEGER, c TEXT);"
    "INSERT INTO codes VALUES (1, 'a1'), (2, 'B2'), (3, 'c3'), (4, 'F4'), (5, 'g5'), (6, '*x'), (7, '%x'),"
    " (8, '_x'), (9, '[x'), (10, '?x'), (11, '#x'), (12, ']x'), (13, '-x'), (14, '!x'), (15, 'Äx'), (16, NULL);"
    "CREATE TABLE patterns(p TEXT); INSERT INTO patterns VALUES ('[a-b]%'), ('[!a-z]x');");

// Owners and their meters: x has two meters, y one, z none.
inline const QString ownersAndMeters = QStringLiteral(
    "CREATE TABLE owners(o TEXT); INSERT INTO owners VALUES ('x'), ('y'), ('z');"
    "CREATE TABLE meters(o TEXT, m TEXT); INSERT INTO meters VALUES ('x', 'M1'), ('x', 'M2'), ('y', 'M3');");

inline const std::vector<DialectCase>& likeListCases()
{
    static const std::vector<DialectCase> cases = {
        {"LIKE [abc], case ignored", likeListCodes, "SELECT id FROM codes WHERE c LIKE '[abc]%' ORDER BY id",
         QStringList{"id", "1", "2", "3"}},
        {"LIKE [a-f] range, [A-F] alike", likeListCodes,
         "SELECT id FROM codes WHERE c LIKE '[a-f]_' AND c LIKE '[A-F]%' ORDER BY id",
         QStringList{"id", "1", "2", "3", "4"}},
        {"LIKE [!a-f] any character not in the list", likeListCodes,
         "SELECT id FROM codes WHERE c LIKE '[!a-f]%' ORDER BY id",
         QStringList{"id", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"}},
        {"LIKE [*] [%] [_] [[] [?] [#] match the character itself", likeListCodes,
         "SELECT id FROM codes WHERE c LIKE '[*]x' OR c LIKE '[%]x' OR c LIKE '[_]x' OR c LIKE '[[]x'"
         " OR c LIKE '[?]x' OR c LIKE '[#]_' ORDER BY id",
         QStringList{"id", "6", "7", "8", "9", "10", "11"}},
        {"LIKE ] * ? # ! outside a list are plain", likeListCodes,
         "SELECT id FROM codes WHERE c LIKE ']%' OR c LIKE '*x%' OR c LIKE '#_' OR c LIKE '?x%' OR c LIKE '!x'"
         " ORDER BY id",
         QStringList{"id", "6", "10", "11", "12", "14"}},
        // A hyphen first (after !) or last in a list is the character itself.
        {"LIKE [-!] hyphen first, ! not first", likeListCodes, "SELECT id FROM codes WHERE c LIKE '[-!]x' ORDER BY id",
         QStringList{"id", "13", "14"}},
        {"LIKE [!-a] hyphen first after !", likeListCodes, "SELECT id FROM codes WHERE c LIKE '[!-a-z]x' ORDER BY id",
         QStringList{"id", "6", "7", "8", "9", "10", "11", "12", "14", "15"}},
        {"LIKE [a-z-] hyphen last", likeListCodes, "SELECT id FROM codes WHERE c LIKE '[a-z-]x' ORDER BY id",
         QStringList{"id", "13"}},
        // The reference: the sequence [] is a zero-length string.
        {"LIKE [] matches nothing in between", likeListCodes, "SELECT id FROM codes WHERE c LIKE 'a[]1' ORDER BY id",
         QStringList{"id", "1"}},
        {"LIKE [ä] umlaut in a list, case ignored", likeListCodes,
         "SELECT id FROM codes WHERE c LIKE '[äöü]x' ORDER BY id", QStringList{"id", "15"}},
        {"NOT LIKE with a list, NULL in neither", likeListCodes,
         "SELECT id FROM codes WHERE c NOT LIKE '[!a]%' ORDER BY id", QStringList{"id", "1"}},
        {"LIKE a pattern from a column", likeListCodes,
         "SELECT codes.id, patterns.p FROM codes, patterns WHERE codes.c LIKE patterns.p ORDER BY codes.id",
         QStringList{"id|p", "1|[a-b]%", "2|[a-b]%", "6|[!a-z]x", "7|[!a-z]x", "8|[!a-z]x", "9|[!a-z]x",
                     "10|[!a-z]x", "11|[!a-z]x", "12|[!a-z]x", "13|[!a-z]x", "14|[!a-z]x", "15|[!a-z]x"}},
        {"LIKE a computed pattern with a list", likeListCodes,
         "SELECT id FROM codes WHERE c LIKE '[' & 'fg' & ']%' ORDER BY id", QStringList{"id", "4", "5"}},
        // The reference of DISTINCTROW: ignored when the query has one table;
        // the text sorted without regard to case, as Jet sorts it.
        {"DISTINCTROW over one table keeps every row", queryReadings, "SELECT DISTINCTROW n FROM t ORDER BY n",
         QStringList{"n", "a", "Abc", "b", "b"}},
        {"DISTINCTROW TOP over one table keeps ties", queryReadings,
         "SELECT DISTINCTROW TOP 2 n FROM t ORDER BY s DESC", QStringList{"n", "a", "b", "b"}},
        {"DISTINCTROW over a join, one row per owner", ownersAndMeters,
         "SELECT DISTINCTROW owners.o FROM owners INNER JOIN meters ON owners.o = meters.o ORDER BY owners.o",
         QStringList{"o", "x", "y"}},
        {"DISTINCTROW over tables listed with commas", ownersAndMeters,
         "SELECT DISTINCTROW owners.o FROM owners, meters WHERE owners.o = meters.o ORDER BY owners.o",
         QStringList{"o", "x", "y"}},
    };
    return cases;
}

// Patterns Access refuses ("Invalid pattern string"): the statement fails
// with the reason, on both engines; the expected line is part of the error.
inline const std::vector<DialectCase>& likeRefusalCases()
{
    static const std::vector<DialectCase> cases = {
        {"unclosed [ in a written pattern", likeListCodes, "SELECT id FROM codes WHERE c LIKE 'a[bc%'",
         QStringList{"invalid pattern string 'a[bc%': the [ at character 2 has no ]"}},
        {"unclosed [ in a pattern from a column", likeListCodes + "INSERT INTO patterns VALUES ('x[');",
         "SELECT id FROM codes, patterns WHERE c LIKE p",
         QStringList{"invalid pattern string 'x[': the [ at character 2 has no ]"}},
        {"backwards range, refused also without rows", "CREATE TABLE codes(id INTEGER, c TEXT);",
         "SELECT id FROM codes WHERE c LIKE '[F-a]%'",
         QStringList{"invalid pattern string '[F-a]%': the range f-a runs backwards"}},
        {"backwards range in a pattern from a column", likeListCodes + "INSERT INTO patterns VALUES ('[z-x]');",
         "SELECT id FROM codes, patterns WHERE c LIKE p",
         QStringList{"invalid pattern string '[z-x]': the range z-x runs backwards"}},
        {"two hyphens", likeListCodes, "SELECT id FROM codes WHERE c LIKE '[a--z]%'",
         QStringList{"invalid pattern string '[a--z]%': a - in a list joins two characters or stands first or last"}},
        // Access's own wildcards without ours: the auditor meant them as wildcards.
        {"a * without % or _", likeListCodes, "SELECT id FROM codes WHERE c LIKE 'a*'",
         QStringList{"invalid pattern string 'a*': here % and _ are the wildcards; [*] matches a *"}},
        {"a ? without % or _", likeListCodes, "SELECT id FROM codes WHERE c NOT LIKE '?x'",
         QStringList{"invalid pattern string '?x': here % and _ are the wildcards; [?] matches a ?"}},
    };
    return cases;
}

} // namespace pellmor::test
