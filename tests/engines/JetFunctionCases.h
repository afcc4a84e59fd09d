// The cases that pin Jet's functions, shared by the test of the SQLite
// functions (test_jet_functions) and that of the PostgreSQL ones
// (test_postgres_jet_functions), so that both engines answer the same
// questions. Each case is one query and the text of its single value; the
// locale is German, so that the cases pin separators and month names.
#pragma once

namespace pellmor::test {

// Written as the expected value: the value is NULL, or the statement fails.
inline constexpr char jetNull[] = "<null>";
// Also the expected value of "IsNull unquoted is a keyword", whose SQLite text fails because
// IsNull is a keyword there; its jet is nullptr, since Jet SQL cannot ask it. The three markers
// are distinct texts, and in the table sameAsSqlite appears only in the jet field, never in
// expected.
inline constexpr char jetFailed[] = "<error>";
// In place of Jet text: the SQLite text is already Jet SQL as written.
inline constexpr char sameAsSqlite[] = "<same as SQLite>";

// Filled by brace initialization in field order. serverExpected has a default, so most cases give
// four values, and only those whose server answer differs give a fifth. Where the Jet text is
// written out, it differs for instance by & in place of ||, by Left, Right and IsNull unquoted, or
// by dropping COLLATE JETTEXT, because comparison there already ignores case.
struct JetFunctionCase {
    // A string literal naming the question; the pointer stays valid for the whole run.
    const char* name;
    // SQLite's SQL, run on a connection with the functions registered.
    const char* sqlite;
    // The same question in Jet SQL, for an engine reached through the
    // translation; nullptr where it is about SQLite alone (its grammar, its
    // own functions) and Jet SQL cannot ask it.
    const char* jet;
    // The single value as text under the German locale, or one of the markers. CStr(1.5) is "1,5"
    // and Format(1234567.4, '#,##0') is "1.234.567": the comma marks decimals and the point groups
    // thousands. DatePart('y', '2024-03-01') is 31 + 29 + 1 = 61 in this leap year. For a truth
    // value SQLite's own SQL gives 1, so cases such as "LIKE umlaut case" set serverExpected to
    // "-1". IsNull already answers -1 on both engines and needs no second answer.
    const char* expected;
    // Where the server must answer otherwise; nullptr when it answers expected.
    // A truth value asked for as a column is Jet's number there, True being
    // -1, where SQLite's own SQL gives its 1.
    const char* serverExpected = nullptr;
};

// An inline array, so both tests that include this header share one definition; its length comes
// from the initializer. Group a of r (2 4 4 4 5 5 7 9) has mean 5 and squared deviations summing
// to 32. So VarP is 32 / 8 = 4, StDevP is 2, Var is 32 / 7 ≈ 4.5714 and StDev is 2.1381. The
// window over each row and the one before gives 0 1 0 0 0.25 0 1 1; VarP of 4 and 5 is 0.25. Round
// halves to even: 2.5 gives 2, 3.5 gives 4, 0.125 gives 0.12 and 2.675 gives 2.68.
inline const JetFunctionCase jetFunctionCases[] = {
    // Mistakes in the query itself fail the statement.
    {"unknown interval", "SELECT DatePart('x', '2024-03-15')", sameAsSqlite, jetFailed},
    {"Switch odd arguments", "SELECT Switch(1=1, 'a', 1=0)", sameAsSqlite, jetFailed},
    // Decisions and NULL
    // LIKE and comparison ignore case beyond A-Z; * and ? beside % or _ are plain characters.
    {"LIKE umlaut case", "SELECT 'Zähler' LIKE 'ZÄH%'", sameAsSqlite, "1", "-1"},
    {"LIKE one character", "SELECT 'Maß' LIKE 'ma_'", sameAsSqlite, "1", "-1"},
    {"LIKE backtracks", "SELECT 'abcabd' LIKE '%ab_' || '' AND 'abcabd' LIKE '%c%d'", "SELECT 'abcabd' LIKE '%ab_' & '' AND 'abcabd' LIKE '%c%d'", "1", "-1"},
    {"LIKE whole text", "SELECT 'Zählerstand' LIKE 'zähler'", sameAsSqlite, "0"},
    {"LIKE star is plain", "SELECT 'Zähler' LIKE 'Z*%'", sameAsSqlite, "0"},
    {"LIKE star matched", "SELECT 'a*b' LIKE 'A*_'", sameAsSqlite, "1", "-1"},
    {"LIKE escape", "SELECT 'a%b' LIKE 'a!%b' ESCAPE '!' AND NOT 'axb' LIKE 'a!%b' ESCAPE '!'", nullptr, "1"},
    {"LIKE NULL", "SELECT NULL LIKE 'a'", sameAsSqlite, "<null>"},
    {"collation folds umlauts", "SELECT 'ÄÖÜ' = 'äöü' COLLATE JETTEXT", "SELECT 'ÄÖÜ' = 'äöü'", "1", "-1"},
    {"collation orders folded", "SELECT 'äb' < 'ÄC' COLLATE JETTEXT", "SELECT 'äb' < 'ÄC'", "1", "-1"},
    {"IIf true", "SELECT IIf(2 > 1, 'yes', 'no')", sameAsSqlite, "yes"},
    {"IIf NULL is false", "SELECT IIf(NULL, 'yes', 'no')", sameAsSqlite, "no"},
    {"Nz default", "SELECT Nz(NULL, 0)", sameAsSqlite, "0"},
    {"Nz no default", "SELECT Nz(NULL)", sameAsSqlite, ""},
    {"Nz value", "SELECT Nz('x', 0)", sameAsSqlite, "x"},
    // IsNull, Left and Right are SQLite keywords: called by name, they must be quoted.
    {"IsNull unquoted is a keyword", "SELECT IsNull(NULL)", nullptr, jetFailed},
    {"IsNull true is -1", "SELECT \"IsNull\"(NULL)", "SELECT IsNull(NULL)", "-1"},
    {"IsNull false", "SELECT \"IsNull\"('')", "SELECT IsNull('')", "0"},
    {"Switch second", "SELECT Switch(1=0, 'a', 1=1, 'b')", sameAsSqlite, "b"},
    {"Switch none", "SELECT Switch(1=0, 'a')", sameAsSqlite, jetNull},
    {"Choose", "SELECT Choose(2, 'a', 'b', 'c')", sameAsSqlite, "b"},
    {"Choose out of range", "SELECT Choose(4, 'a', 'b', 'c')", sameAsSqlite, jetNull},
    {"Choose rounds index", "SELECT Choose(2.6, 'a', 'b', 'c')", sameAsSqlite, "c"},
    {"Nz keeps number", "SELECT Nz(0, 5)", sameAsSqlite, "0"},
    // Text: characters, not bytes
    {"Mid umlaut", "SELECT Mid('Müller', 2, 3)", sameAsSqlite, "üll"},
    {"Mid to end", "SELECT Mid('Müller', 4)", sameAsSqlite, "ler"},
    {"Mid past end", "SELECT Mid('abc', 9, 2)", sameAsSqlite, ""},
    {"Left", "SELECT \"Left\"('Müller', 2)", "SELECT Left('Müller', 2)", "Mü"},
    {"Left NULL", "SELECT \"Left\"(NULL, 2)", "SELECT Left(NULL, 2)", jetNull},
    {"Left negative", "SELECT \"Left\"('abc', -1)", "SELECT Left('abc', -1)", jetNull},
    {"Right", "SELECT \"Right\"('Straße', 3)", "SELECT Right('Straße', 3)", "aße"},
    {"Len umlaut", "SELECT Len('Müller')", sameAsSqlite, "6"},
    {"Len NULL", "SELECT Len(NULL)", sameAsSqlite, jetNull},
    {"Len real German", "SELECT Len(1.25)", sameAsSqlite, "4"},
    {"InStr ignores case", "SELECT InStr('Müller', 'LL')", sameAsSqlite, "3"},
    {"InStr start", "SELECT InStr(4, 'abcabc', 'b')", sameAsSqlite, "5"},
    {"InStr not found", "SELECT InStr('abc', 'x')", sameAsSqlite, "0"},
    {"InStr binary", "SELECT InStr(1, 'abcB', 'B', 0)", sameAsSqlite, "4"},
    {"InStr start past end", "SELECT InStr(9, 'abc', 'a')", sameAsSqlite, "0"},
    {"InStr NULL", "SELECT InStr(NULL, 'a')", sameAsSqlite, jetNull},
    {"Trim blanks only", "SELECT '[' || Trim('  a b  ') || ']'", "SELECT '[' & Trim('  a b  ') & ']'", "[a b]"},
    {"LTrim", "SELECT LTrim('  a ') || '|'", "SELECT LTrim('  a ') & '|'", "a |"},
    {"RTrim", "SELECT '|' || RTrim(' a  ')", "SELECT '|' & RTrim(' a  ')", "| a"},
    {"UCase umlaut", "SELECT UCase('müller')", sameAsSqlite, "MÜLLER"},
    {"LCase umlaut", "SELECT LCase('ÄBC')", sameAsSqlite, "äbc"},
    {"Replace", "SELECT Replace('a-b-c', '-', '–')", sameAsSqlite, "a–b–c"},
    {"Replace ignores case", "SELECT Replace('aAa', 'a', 'x')", sameAsSqlite, "xxx"},
    {"String", "SELECT String(3, 'ab')", sameAsSqlite, "aaa"},
    {"StrReverse", "SELECT StrReverse('Müll')", sameAsSqlite, "llüM"},
    // Numbers
    {"Val leading number", "SELECT Val('12abc')", sameAsSqlite, "12"},
    {"Val exponent", "SELECT Val('1.5e2')", sameAsSqlite, "150"},
    {"Val blanks", "SELECT Val(' 3 4')", sameAsSqlite, "34"},
    {"Val no number", "SELECT Val('abc')", sameAsSqlite, "0"},
    {"Val hex", "SELECT Val('&HFF')", sameAsSqlite, "255"},
    {"CStr real German", "SELECT CStr(1.5)", sameAsSqlite, "1,5"},
    {"CLng half even", "SELECT CLng(2.5)", sameAsSqlite, "2"},
    {"CLng text", "SELECT CLng('3.5')", sameAsSqlite, "4"},
    {"CLng no number", "SELECT CLng('abc')", sameAsSqlite, jetNull},
    {"CInt overflow", "SELECT CInt(32768)", sameAsSqlite, jetNull},
    {"CInt low end", "SELECT CInt(-32768)", sameAsSqlite, "-32768"},
    {"CDbl", "SELECT CDbl('0.25')", sameAsSqlite, "0.25"},
    {"Int floors", "SELECT Int(-2.5)", sameAsSqlite, "-3"},
    {"Fix truncates", "SELECT Fix(-2.5)", sameAsSqlite, "-2"},
    {"Round 2.5", "SELECT Round(2.5)", sameAsSqlite, "2"},
    {"Round 3.5", "SELECT Round(3.5)", sameAsSqlite, "4"},
    {"Round 0.125", "SELECT Round(0.125, 2)", sameAsSqlite, "0.12"},
    {"Round 2.675", "SELECT Round(2.675, 2)", sameAsSqlite, "2.68"},
    {"Round negative", "SELECT Round(-2.5)", sameAsSqlite, "-2"},
    {"Round NULL", "SELECT Round(NULL)", sameAsSqlite, jetNull},
    {"Abs", "SELECT Abs(-7)", sameAsSqlite, "7"},
    {"IsNumeric", "SELECT IsNumeric('1e3')", sameAsSqlite, "-1"},
    {"IsNumeric no number", "SELECT IsNumeric('1,5')", sameAsSqlite, "0"},
    {"CStr NULL", "SELECT CStr(NULL)", sameAsSqlite, jetNull},
    {"Sgn", "SELECT Sgn(-0.5)", sameAsSqlite, "-1"},
    {"Space", "SELECT '[' || Space(2) || ']'", "SELECT '[' & Space(2) & ']'", "[  ]"},
    // Dates
    {"Year", "SELECT Year('2024-03-15')", sameAsSqlite, "2024"},
    {"Month with time", "SELECT Month('2024-03-15 06:30:00')", sameAsSqlite, "3"},
    {"Day", "SELECT Day('2024-03-15')", sameAsSqlite, "15"},
    {"Year not a date", "SELECT Year('15.03.2024')", sameAsSqlite, jetNull},
    {"Year NULL", "SELECT Year(NULL)", sameAsSqlite, jetNull},
    {"DatePart q", "SELECT DatePart('q', '2024-08-01')", sameAsSqlite, "3"},
    {"DatePart y", "SELECT DatePart('y', '2024-03-01')", sameAsSqlite, "61"},
    {"DatePart w Friday", "SELECT DatePart('w', '2024-03-15')", sameAsSqlite, "6"},
    {"DatePart ww", "SELECT DatePart('ww', '2024-01-07')", sameAsSqlite, "2"},
    {"DatePart n", "SELECT DatePart('n', '2024-03-15 06:30:45')", sameAsSqlite, "30"},
    {"DatePart w Monday first", "SELECT DatePart('w', '2024-03-15', 2)", sameAsSqlite, "5"},
    {"Weekday Sunday", "SELECT Weekday('2024-03-17')", sameAsSqlite, "1"},
    {"Hour", "SELECT Hour('2024-03-15 06:30:45')", sameAsSqlite, "6"},
    {"Second", "SELECT Second('2024-03-15 06:30:45')", sameAsSqlite, "45"},
    {"IsDate", "SELECT IsDate('2023-02-29')", sameAsSqlite, "0"},
    {"DateAdd NULL interval", "SELECT DateAdd(NULL, 1, '2024-03-15')", sameAsSqlite, jetNull},
    {"DatePart NULL date", "SELECT DatePart('d', NULL)", sameAsSqlite, jetNull},
    {"DateAdd month end", "SELECT DateAdd('m', 1, '2024-01-31')", sameAsSqlite, "2024-02-29"},
    {"DateAdd days", "SELECT DateAdd('d', -1, '2024-03-01')", sameAsSqlite, "2024-02-29"},
    {"DateAdd hours", "SELECT DateAdd('h', 30, '2024-03-15')", sameAsSqlite, "2024-03-16 06:00:00"},
    // Imported times may carry fractions of a second; Jet's functions count whole ones.
    {"Second of a time with a fraction", "SELECT Second('2021-06-14 22:45:12.3456789')", sameAsSqlite, "12"},
    {"DateDiff of times with fractions", "SELECT DateDiff('s', '2021-06-14 22:45:12.346', '2021-06-14 22:45:14.9')",
     sameAsSqlite, "2"},
    {"DateDiff year boundary", "SELECT DateDiff('yyyy', '2023-12-31', '2024-01-01')", sameAsSqlite, "1"},
    {"DateDiff months", "SELECT DateDiff('m', '2024-01-31', '2024-03-01')", sameAsSqlite, "2"},
    {"DateDiff quarters", "SELECT DateDiff('q', '2024-03-31', '2024-04-01')", sameAsSqlite, "1"},
    {"DateDiff minutes", "SELECT DateDiff('n', '2024-03-15 10:00:59', '2024-03-15 10:01:00')", sameAsSqlite, "1"},
    {"DateDiff backwards", "SELECT DateDiff('d', '2024-03-15', '2024-03-01')", sameAsSqlite, "-14"},
    {"DateDiff day crossed", "SELECT DateDiff('d', '2024-03-15 23:59:00', '2024-03-16 00:01:00')", sameAsSqlite, "1"},
    {"DateDiff hours", "SELECT DateDiff('h', '2024-03-15 10:59:00', '2024-03-15 11:00:00')", sameAsSqlite, "1"},
    {"DateDiff ww Sundays", "SELECT DateDiff('ww', '2024-03-16', '2024-03-17')", sameAsSqlite, "1"},
    {"DateDiff w whole weeks", "SELECT DateDiff('w', '2024-03-16', '2024-03-29')", sameAsSqlite, "1"},
    {"DateSerial month 13", "SELECT DateSerial(2024, 13, 1)", sameAsSqlite, "2025-01-01"},
    {"DateSerial day 0", "SELECT DateSerial(2024, 3, 0)", sameAsSqlite, "2024-02-29"},
    {"DateSerial two digits", "SELECT DateSerial(24, 1, 1)", sameAsSqlite, "2024-01-01"},
    {"DateSerial month 0", "SELECT DateSerial(2024, 0, 15)", sameAsSqlite, "2023-12-15"},
    {"Date is today", "SELECT Date() = date('now', 'localtime')", "SELECT DateDiff('d', Date(), Now()) = 0 AND Hour(Date()) = 0", "1", "-1"},
    {"Now is ISO", "SELECT Now() GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:*'", "SELECT IsDate(Now()) = -1 AND Mid(CStr(Now()), 3, 1) = '.' AND Mid(CStr(Now()), 6, 1) = '.'", "1", "-1"},
    // Format under German
    {"Format dd.mm.yyyy", "SELECT Format('2024-03-15', 'dd.mm.yyyy')", sameAsSqlite, "15.03.2024"},
    {"Format yyyy", "SELECT Format('2024-03-15', 'yyyy')", sameAsSqlite, "2024"},
    {"Format mm", "SELECT Format('2024-03-15', 'mm')", sameAsSqlite, "03"},
    {"Format mmm", "SELECT Format('2024-03-15', 'mmm')", sameAsSqlite, "Mär"},
    {"Format q", "SELECT Format('2024-11-15', 'q')", sameAsSqlite, "4"},
    {"Format Short Date", "SELECT Format('2024-03-15', 'Short Date')", sameAsSqlite, "15.03.2024"},
    {"Format minutes", "SELECT Format('2024-03-15 06:07:08', 'hh:mm')", sameAsSqlite, "06:07"},
    {"Format slash is separator", "SELECT Format('2024-03-15', 'dd/mm/yyyy')", sameAsSqlite, "15.03.2024"},
    {"Format 0", "SELECT Format(2.5, '0')", sameAsSqlite, "3"},
    {"Format 00", "SELECT Format(7, '00')", sameAsSqlite, "07"},
    {"Format 0.00", "SELECT Format(0.125, '0.00')", sameAsSqlite, "0,13"},
    {"Format #,##0", "SELECT Format(1234567.4, '#,##0')", sameAsSqlite, "1.234.567"},
    {"Format negative", "SELECT Format(-1234.5, '#,##0.00')", sameAsSqlite, "-1.234,50"},
    {"Format percent", "SELECT Format(0.256, '0.0%')", sameAsSqlite, "25,6%"},
    {"Format sections", "SELECT Format(-3, '0;(0)')", sameAsSqlite, "(3)"},
    {"Format numeric text", "SELECT Format('12.5', '0.00')", sameAsSqlite, "12,50"},
    {"Format # drops zero", "SELECT Format(0.5, '#.##')", sameAsSqlite, ",5"},
    {"Format zero section", "SELECT Format(0, '0;-0;\"none\"')", sameAsSqlite, "none"},
    {"Format Standard", "SELECT Format(1234.5, 'Standard')", sameAsSqlite, "1.234,50"},
    {"Format date serial", "SELECT Format(45366, 'dd.mm.yyyy')", sameAsSqlite, "15.03.2024"},
    {"Format text stays", "SELECT Format('abc', '0')", sameAsSqlite, "abc"},
    {"Format mmmm", "SELECT Format('2024-03-15', 'd. mmmm yyyy')", sameAsSqlite, "15. März 2024"},
    {"Format NULL", "SELECT Format(NULL, '0')", sameAsSqlite, jetNull},
    // Aggregates over r: group a holds 2 4 4 4 5 5 7 9, b NULL and 10, c 3.
    {"First", "SELECT First(x) FROM r WHERE g = 'a'", sameAsSqlite, "2"},
    {"Last", "SELECT Last(x) FROM r WHERE g = 'a'", sameAsSqlite, "9"},
    {"First takes NULL", "SELECT First(x) FROM r WHERE g = 'b'", sameAsSqlite, jetNull},
    {"First of no rows", "SELECT First(x) FROM r WHERE g = 'z'", sameAsSqlite, jetNull},
    {"VarP", "SELECT VarP(x) FROM r WHERE g = 'a'", sameAsSqlite, "4"},
    {"StDevP", "SELECT StDevP(x) FROM r WHERE g = 'a'", sameAsSqlite, "2"},
    {"Var sample", "SELECT Round(Var(x), 4) FROM r WHERE g = 'a'", sameAsSqlite, "4.5714"},
    {"StDev sample", "SELECT Round(StDev(x), 4) FROM r WHERE g = 'a'", sameAsSqlite, "2.1381"},
    {"StDev skips NULL", "SELECT StDev(x) FROM r WHERE g = 'b'", sameAsSqlite, jetNull},
    {"StDev one value", "SELECT StDev(x) FROM r WHERE g = 'c'", sameAsSqlite, jetNull},
    {"Var per group", "SELECT group_concat(Round(v, 2), ' ') FROM (SELECT Var(x) AS v FROM r GROUP BY g)", "SELECT Round(Var(x), 2) FROM r GROUP BY g HAVING Var(x) IS NOT NULL", "4.57"},
    {"Var window", "SELECT group_concat(v, ' ') FROM (SELECT VarP(x) OVER (ORDER BY rowid ROWS "
                                       "BETWEEN 1 PRECEDING AND CURRENT ROW) AS v FROM r WHERE g = 'a')", nullptr, "0 1 0 0 0.25 0 1 1"},
};

} // namespace pellmor::test
