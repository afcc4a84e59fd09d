// The Jet functions on a real SQLite connection: each case is one SELECT and
// the text of its single value. The locale is German throughout, so that the
// cases pin separators and month names.
#include "data/dialect/JetFunctions.h"

#include <QtTest>

#include <sqlite3.h>

using pellmor::data::dialect::jetFunctionNames;
using pellmor::data::dialect::registerJetFunctions;

namespace {

// Sentinels for a NULL result and a failed statement; neither equals any text value a case
// expects.
const QString null = QStringLiteral("<null>");
const QString failed = QStringLiteral("<error>");

} // namespace

// Runs every case against one in-memory SQLite database with the Jet functions registered and a
// small table r for the aggregates.
class JetFunctionsTest : public QObject {
    Q_OBJECT

    sqlite3* db = nullptr;

    // The single value of a query as text, <null> for NULL, <error> when the
    // statement fails.
    QString value(const QString& sql)
    {
        sqlite3_stmt* statement = nullptr;
        // A length of -1 makes SQLite read the SQL up to its terminating NUL, and a prepare
        // failure is reported as <error>.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            return failed;
        QString result = failed;
        // A step that yields no row, or fails, leaves the result as <error>. Otherwise a NULL
        // column gives <null> and any other value its text.
        if (sqlite3_step(statement) == SQLITE_ROW)
            result = sqlite3_column_type(statement, 0) == SQLITE_NULL
                         ? null
                         : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        // The statement is finalized on every path after a successful prepare.
        sqlite3_finalize(statement);
        return result;
    }

private slots:
    void initTestCase()
    {
        // The default locale is set to German before the functions run, so separators, grouping
        // and month names in the cases come out German.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        registerJetFunctions(db);
        // Group a holds 2 4 4 4 5 5 7 9, group b NULL and 10, group c 3; rows are inserted in this
        // order.
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TABLE r(g TEXT, x);"
                              "INSERT INTO r VALUES ('a', 2), ('a', 4), ('a', 4), ('a', 4), ('a', 5), ('a', 5),"
                              " ('a', 7), ('a', 9), ('b', NULL), ('b', 10), ('c', 3);",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
    }

    void cleanupTestCase() { sqlite3_close(db); }

    // Each name in jetFunctionNames must be found, in lower case, in SQLite's function list at
    // least once.
    void everyListedNameIsRegistered()
    {
        for (const std::string_view name : jetFunctionNames()) {
            const QString sql = QStringLiteral("SELECT count(*) FROM pragma_function_list WHERE name = lower('%1')")
                                    .arg(QLatin1String(name.data(), static_cast<qsizetype>(name.size())));
            QVERIFY2(value(sql) != QLatin1String("0"), name.data());
        }
    }

    void evaluates_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");

        // Mistakes in the query itself fail the statement.
        QTest::newRow("unknown interval") << "SELECT DatePart('x', '2024-03-15')" << failed;
        // Switch takes condition and value pairs, so an odd argument count fails the statement.
        QTest::newRow("Switch odd arguments") << "SELECT Switch(1=1, 'a', 1=0)" << failed;

        // Decisions and NULL
        // LIKE and comparison ignore case beyond A-Z; * and ? are plain characters.
        QTest::newRow("LIKE umlaut case") << "SELECT 'Zähler' LIKE 'ZÄH%'" << "1";
        // _ matches exactly one character and ß counts as one, while M and m fold together.
        QTest::newRow("LIKE one character") << "SELECT 'Maß' LIKE 'ma_'" << "1";
        // The first pattern needs the matcher to give up the first "ab" and try the later one.
        QTest::newRow("LIKE backtracks") << "SELECT 'abcabd' LIKE '%ab_' || '' AND 'abcabd' LIKE '%c%d'" << "1";
        // LIKE must cover the whole text, not a prefix.
        QTest::newRow("LIKE whole text") << "SELECT 'Zählerstand' LIKE 'zähler'" << "0";
        QTest::newRow("LIKE star is plain") << "SELECT 'Zähler' LIKE 'Z*'" << "0";
        QTest::newRow("LIKE star matched") << "SELECT 'a*b' LIKE 'A*_'" << "1";
        QTest::newRow("LIKE escape") << "SELECT 'a%b' LIKE 'a!%b' ESCAPE '!' AND NOT 'axb' LIKE 'a!%b' ESCAPE '!'"
                                     << "1";
        // A NULL operand yields NULL, not false.
        QTest::newRow("LIKE NULL") << "SELECT NULL LIKE 'a'" << "<null>";
        QTest::newRow("collation folds umlauts") << "SELECT 'ÄÖÜ' = 'äöü' COLLATE JETTEXT" << "1";
        // Folded, the texts compare as äb and äc, and b sorts before c.
        QTest::newRow("collation orders folded") << "SELECT 'äb' < 'ÄC' COLLATE JETTEXT" << "1";
        QTest::newRow("IIf true") << "SELECT IIf(2 > 1, 'yes', 'no')" << "yes";
        // A NULL condition counts as false.
        QTest::newRow("IIf NULL is false") << "SELECT IIf(NULL, 'yes', 'no')" << "no";
        QTest::newRow("Nz default") << "SELECT Nz(NULL, 0)" << "0";
        // With no default, Nz turns NULL into empty text.
        QTest::newRow("Nz no default") << "SELECT Nz(NULL)" << "";
        QTest::newRow("Nz value") << "SELECT Nz('x', 0)" << "x";
        // IsNull, Left and Right are SQLite keywords: called by name, they must be quoted.
        QTest::newRow("IsNull unquoted is a keyword") << "SELECT IsNull(NULL)" << failed;
        // Jet's true is -1, not 1.
        QTest::newRow("IsNull true is -1") << "SELECT \"IsNull\"(NULL)" << "-1";
        // Empty text is not NULL.
        QTest::newRow("IsNull false") << "SELECT \"IsNull\"('')" << "0";
        QTest::newRow("Switch second") << "SELECT Switch(1=0, 'a', 1=1, 'b')" << "b";
        QTest::newRow("Switch none") << "SELECT Switch(1=0, 'a')" << null;
        QTest::newRow("Choose") << "SELECT Choose(2, 'a', 'b', 'c')" << "b";
        QTest::newRow("Choose out of range") << "SELECT Choose(4, 'a', 'b', 'c')" << null;
        // The index 2.6 rounds to 3, which picks c.
        QTest::newRow("Choose rounds index") << "SELECT Choose(2.6, 'a', 'b', 'c')" << "c";
        // Only NULL is replaced, so a zero value stays 0.
        QTest::newRow("Nz keeps number") << "SELECT Nz(0, 5)" << "0";

        // Text: characters, not bytes
        QTest::newRow("Mid umlaut") << "SELECT Mid('Müller', 2, 3)" << "üll";
        QTest::newRow("Mid to end") << "SELECT Mid('Müller', 4)" << "ler";
        QTest::newRow("Mid past end") << "SELECT Mid('abc', 9, 2)" << "";
        QTest::newRow("Left") << "SELECT \"Left\"('Müller', 2)" << "Mü";
        QTest::newRow("Left NULL") << "SELECT \"Left\"(NULL, 2)" << null;
        // A negative length yields NULL.
        QTest::newRow("Left negative") << "SELECT \"Left\"('abc', -1)" << null;
        QTest::newRow("Right") << "SELECT \"Right\"('Straße', 3)" << "aße";
        QTest::newRow("Len umlaut") << "SELECT Len('Müller')" << "6";
        QTest::newRow("Len NULL") << "SELECT Len(NULL)" << null;
        // The real 1.25 becomes the German text 1,25, which is four characters.
        QTest::newRow("Len real German") << "SELECT Len(1.25)" << "4";
        // InStr compares without case by default and returns a 1-based position.
        QTest::newRow("InStr ignores case") << "SELECT InStr('Müller', 'LL')" << "3";
        // Searching from position 4 of abcabc finds the second b at 5.
        QTest::newRow("InStr start") << "SELECT InStr(4, 'abcabc', 'b')" << "5";
        QTest::newRow("InStr not found") << "SELECT InStr('abc', 'x')" << "0";
        // Compare mode 0 compares binary, so only the capital B at position 4 matches.
        QTest::newRow("InStr binary") << "SELECT InStr(1, 'abcB', 'B', 0)" << "4";
        QTest::newRow("InStr start past end") << "SELECT InStr(9, 'abc', 'a')" << "0";
        QTest::newRow("InStr NULL") << "SELECT InStr(NULL, 'a')" << null;
        QTest::newRow("Trim blanks only") << "SELECT '[' || Trim('  a b  ') || ']'" << "[a b]";
        QTest::newRow("LTrim") << "SELECT LTrim('  a ') || '|'" << "a |";
        QTest::newRow("RTrim") << "SELECT '|' || RTrim(' a  ')" << "| a";
        QTest::newRow("UCase umlaut") << "SELECT UCase('müller')" << "MÜLLER";
        QTest::newRow("LCase umlaut") << "SELECT LCase('ÄBC')" << "äbc";
        QTest::newRow("Replace") << "SELECT Replace('a-b-c', '-', '–')" << "a–b–c";
        // Replace matches case exactly, so the capital A stays.
        QTest::newRow("Replace keeps case") << "SELECT Replace('aAa', 'a', 'x')" << "xAx";
        // String repeats only the first character of its text.
        QTest::newRow("String") << "SELECT String(3, 'ab')" << "aaa";
        QTest::newRow("StrReverse") << "SELECT StrReverse('Müll')" << "llüM";

        // Numbers
        QTest::newRow("Val leading number") << "SELECT Val('12abc')" << "12";
        QTest::newRow("Val exponent") << "SELECT Val('1.5e2')" << "150";
        // Blanks inside the number are skipped, so ' 3 4' reads as 34.
        QTest::newRow("Val blanks") << "SELECT Val(' 3 4')" << "34";
        QTest::newRow("Val no number") << "SELECT Val('abc')" << "0";
        // The &H prefix reads the rest as hexadecimal: FF is 255.
        QTest::newRow("Val hex") << "SELECT Val('&HFF')" << "255";
        QTest::newRow("CStr real German") << "SELECT CStr(1.5)" << "1,5";
        // Halves round to the even neighbour: 2.5 gives 2, and 3.5 in the next case gives 4.
        QTest::newRow("CLng half even") << "SELECT CLng(2.5)" << "2";
        QTest::newRow("CLng text") << "SELECT CLng('3.5')" << "4";
        QTest::newRow("CLng no number") << "SELECT CLng('abc')" << null;
        // 32768 is just outside the 16-bit range and yields NULL, while -32768 at the low end
        // fits.
        QTest::newRow("CInt overflow") << "SELECT CInt(32768)" << null;
        QTest::newRow("CInt low end") << "SELECT CInt(-32768)" << "-32768";
        QTest::newRow("CDbl") << "SELECT CDbl('0.25')" << "0.25";
        QTest::newRow("Int floors") << "SELECT Int(-2.5)" << "-3";
        QTest::newRow("Fix truncates") << "SELECT Fix(-2.5)" << "-2";
        // Round sends halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2, and
        // 0.125 to two places gives 0.12.
        QTest::newRow("Round 2.5") << "SELECT Round(2.5)" << "2";
        QTest::newRow("Round 3.5") << "SELECT Round(3.5)" << "4";
        QTest::newRow("Round 0.125") << "SELECT Round(0.125, 2)" << "0.12";
        // As a double 2.675 lies slightly below 2.675, yet the expected result is 2.68.
        QTest::newRow("Round 2.675") << "SELECT Round(2.675, 2)" << "2.68";
        QTest::newRow("Round negative") << "SELECT Round(-2.5)" << "-2";
        QTest::newRow("Round NULL") << "SELECT Round(NULL)" << null;
        QTest::newRow("Abs") << "SELECT Abs(-7)" << "7";
        // 1e3 is read as a number and the true result is -1.
        QTest::newRow("IsNumeric") << "SELECT IsNumeric('1e3')" << "-1";
        // Under the German locale 1,5 still does not count as numeric.
        QTest::newRow("IsNumeric no number") << "SELECT IsNumeric('1,5')" << "0";
        QTest::newRow("CStr NULL") << "SELECT CStr(NULL)" << null;
        QTest::newRow("Sgn") << "SELECT Sgn(-0.5)" << "-1";
        QTest::newRow("Space") << "SELECT '[' || Space(2) || ']'" << "[  ]";

        // Dates
        QTest::newRow("Year") << "SELECT Year('2024-03-15')" << "2024";
        QTest::newRow("Month with time") << "SELECT Month('2024-03-15 06:30:00')" << "3";
        QTest::newRow("Day") << "SELECT Day('2024-03-15')" << "15";
        // Text in dd.mm.yyyy form is not read as a date, so Year yields NULL.
        QTest::newRow("Year not a date") << "SELECT Year('15.03.2024')" << null;
        QTest::newRow("Year NULL") << "SELECT Year(NULL)" << null;
        QTest::newRow("DatePart q") << "SELECT DatePart('q', '2024-08-01')" << "3";
        // Day of year: 31 January days plus 29 February days plus 1 gives 61.
        QTest::newRow("DatePart y") << "SELECT DatePart('y', '2024-03-01')" << "61";
        QTest::newRow("DatePart w Friday") << "SELECT DatePart('w', '2024-03-15')" << "6";
        // 1 January 2024 is a Monday, so Sunday 7 January opens the second Sunday-based week.
        QTest::newRow("DatePart ww") << "SELECT DatePart('ww', '2024-01-07')" << "2";
        QTest::newRow("DatePart n") << "SELECT DatePart('n', '2024-03-15 06:30:45')" << "30";
        QTest::newRow("DatePart w Monday first") << "SELECT DatePart('w', '2024-03-15', 2)" << "5";
        QTest::newRow("Weekday Sunday") << "SELECT Weekday('2024-03-17')" << "1";
        QTest::newRow("Hour") << "SELECT Hour('2024-03-15 06:30:45')" << "6";
        QTest::newRow("Second") << "SELECT Second('2024-03-15 06:30:45')" << "45";
        // 2023 is no leap year, so 29 February is not a date.
        QTest::newRow("IsDate") << "SELECT IsDate('2023-02-29')" << "0";
        QTest::newRow("DateAdd NULL interval") << "SELECT DateAdd(NULL, 1, '2024-03-15')" << null;
        QTest::newRow("DatePart NULL date") << "SELECT DatePart('d', NULL)" << null;
        // One month after 31 January is clamped to the last day of February in the leap year 2024.
        QTest::newRow("DateAdd month end") << "SELECT DateAdd('m', 1, '2024-01-31')" << "2024-02-29";
        QTest::newRow("DateAdd days") << "SELECT DateAdd('d', -1, '2024-03-01')" << "2024-02-29";
        // A date-only input gains a time once the hours carry past midnight: 30 hours later is
        // 06:00 the next day.
        QTest::newRow("DateAdd hours") << "SELECT DateAdd('h', 30, '2024-03-15')" << "2024-03-16 06:00:00";
        // DateDiff counts boundaries crossed, not time elapsed, so one day across New Year is one
        // year and one second across a minute mark is one minute.
        QTest::newRow("DateDiff year boundary") << "SELECT DateDiff('yyyy', '2023-12-31', '2024-01-01')" << "1";
        QTest::newRow("DateDiff months") << "SELECT DateDiff('m', '2024-01-31', '2024-03-01')" << "2";
        QTest::newRow("DateDiff quarters") << "SELECT DateDiff('q', '2024-03-31', '2024-04-01')" << "1";
        QTest::newRow("DateDiff minutes") << "SELECT DateDiff('n', '2024-03-15 10:00:59', '2024-03-15 10:01:00')" << "1";
        QTest::newRow("DateDiff backwards") << "SELECT DateDiff('d', '2024-03-15', '2024-03-01')" << "-14";
        QTest::newRow("DateDiff day crossed") << "SELECT DateDiff('d', '2024-03-15 23:59:00', '2024-03-16 00:01:00')"
                                              << "1";
        QTest::newRow("DateDiff hours") << "SELECT DateDiff('h', '2024-03-15 10:59:00', '2024-03-15 11:00:00')" << "1";
        // ww counts Sundays crossed: Saturday 16 March to Sunday 17 March crosses one.
        QTest::newRow("DateDiff ww Sundays") << "SELECT DateDiff('ww', '2024-03-16', '2024-03-17')" << "1";
        // w counts whole weeks: 13 days is one week.
        QTest::newRow("DateDiff w whole weeks") << "SELECT DateDiff('w', '2024-03-16', '2024-03-29')" << "1";
        // DateSerial normalises out-of-range parts: month 13 is January of the next year, day 0
        // the last day of the month before, and month 0 December of the year before.
        QTest::newRow("DateSerial month 13") << "SELECT DateSerial(2024, 13, 1)" << "2025-01-01";
        QTest::newRow("DateSerial day 0") << "SELECT DateSerial(2024, 3, 0)" << "2024-02-29";
        // A two-digit year 24 is read as 2024.
        QTest::newRow("DateSerial two digits") << "SELECT DateSerial(24, 1, 1)" << "2024-01-01";
        QTest::newRow("DateSerial month 0") << "SELECT DateSerial(2024, 0, 15)" << "2023-12-15";
        QTest::newRow("Date is today") << "SELECT Date() = date('now', 'localtime')" << "1";
        // Now returns ISO text with a space between date and time.
        QTest::newRow("Now is ISO") << "SELECT Now() GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:*'"
                                    << "1";

        // Format under German
        QTest::newRow("Format dd.mm.yyyy") << "SELECT Format('2024-03-15', 'dd.mm.yyyy')" << "15.03.2024";
        QTest::newRow("Format yyyy") << "SELECT Format('2024-03-15', 'yyyy')" << "2024";
        QTest::newRow("Format mm") << "SELECT Format('2024-03-15', 'mm')" << "03";
        // mmm gives the German month abbreviation.
        QTest::newRow("Format mmm") << "SELECT Format('2024-03-15', 'mmm')" << "Mär";
        QTest::newRow("Format q") << "SELECT Format('2024-11-15', 'q')" << "4";
        QTest::newRow("Format Short Date") << "SELECT Format('2024-03-15', 'Short Date')" << "15.03.2024";
        QTest::newRow("Format minutes") << "SELECT Format('2024-03-15 06:07:08', 'hh:mm')" << "06:07";
        // / in a date format stands for the locale's date separator, which is a dot in German.
        QTest::newRow("Format slash is separator") << "SELECT Format('2024-03-15', 'dd/mm/yyyy')" << "15.03.2024";
        // Format rounds halves away from zero, so 2.5 gives 3 and 0.125 at two places gives 0,13,
        // unlike Round above.
        QTest::newRow("Format 0") << "SELECT Format(2.5, '0')" << "3";
        QTest::newRow("Format 00") << "SELECT Format(7, '00')" << "07";
        QTest::newRow("Format 0.00") << "SELECT Format(0.125, '0.00')" << "0,13";
        // Grouping and decimal marks follow the German locale: dot for thousands and comma for
        // decimals.
        QTest::newRow("Format #,##0") << "SELECT Format(1234567.4, '#,##0')" << "1.234.567";
        QTest::newRow("Format negative") << "SELECT Format(-1234.5, '#,##0.00')" << "-1.234,50";
        QTest::newRow("Format percent") << "SELECT Format(0.256, '0.0%')" << "25,6%";
        // The second section is used for negatives and shows no minus sign of its own.
        QTest::newRow("Format sections") << "SELECT Format(-3, '0;(0)')" << "(3)";
        QTest::newRow("Format numeric text") << "SELECT Format('12.5', '0.00')" << "12,50";
        // # shows no leading zero, so 0.5 becomes ,5.
        QTest::newRow("Format # drops zero") << "SELECT Format(0.5, '#.##')" << ",5";
        // The third section, a quoted literal, is used for zero.
        QTest::newRow("Format zero section") << "SELECT Format(0, '0;-0;\"none\"')" << "none";
        QTest::newRow("Format Standard") << "SELECT Format(1234.5, 'Standard')" << "1.234,50";
        // Under a date format a number is read as a date serial.
        QTest::newRow("Format date serial") << "SELECT Format(45366, 'dd.mm.yyyy')" << "15.03.2024";
        // Text that is not numeric passes through a number format unchanged.
        QTest::newRow("Format text stays") << "SELECT Format('abc', '0')" << "abc";
        QTest::newRow("Format mmmm") << "SELECT Format('2024-03-15', 'd. mmmm yyyy')" << "15. März 2024";
        QTest::newRow("Format NULL") << "SELECT Format(NULL, '0')" << null;

        // Aggregates over r: group a holds 2 4 4 4 5 5 7 9, b NULL and 10, c 3.
        QTest::newRow("First") << "SELECT First(x) FROM r WHERE g = 'a'" << "2";
        QTest::newRow("Last") << "SELECT Last(x) FROM r WHERE g = 'a'" << "9";
        // First keeps a NULL value, since b's first row holds NULL.
        QTest::newRow("First takes NULL") << "SELECT First(x) FROM r WHERE g = 'b'" << null;
        QTest::newRow("First of no rows") << "SELECT First(x) FROM r WHERE g = 'z'" << null;
        // Group a has mean 5; the squared deviations 9 1 1 1 0 0 4 16 sum to 32, so VarP is 32/8 =
        // 4 and StDevP is 2.
        QTest::newRow("VarP") << "SELECT VarP(x) FROM r WHERE g = 'a'" << "4";
        QTest::newRow("StDevP") << "SELECT StDevP(x) FROM r WHERE g = 'a'" << "2";
        // The sample variance divides by n - 1: 32/7 is 4.5714, and its square root is 2.1381.
        QTest::newRow("Var sample") << "SELECT Round(Var(x), 4) FROM r WHERE g = 'a'" << "4.5714";
        QTest::newRow("StDev sample") << "SELECT Round(StDev(x), 4) FROM r WHERE g = 'a'" << "2.1381";
        // NULLs are skipped, leaving b with only 10, and a single value has no sample deviation,
        // so the result is NULL; c likewise.
        QTest::newRow("StDev skips NULL") << "SELECT StDev(x) FROM r WHERE g = 'b'" << null;
        QTest::newRow("StDev one value") << "SELECT StDev(x) FROM r WHERE g = 'c'" << null;
        // Groups b and c give NULL, which group_concat leaves out, so only a's 4.57 remains.
        QTest::newRow("Var per group") << "SELECT group_concat(Round(v, 2), ' ') FROM (SELECT Var(x) AS v FROM r GROUP BY g)"
                                       << "4.57";
        // As a window function over each row and the one before it: 2 alone gives 0, 2 and 4 give
        // 1, 4 and 4 give 0, 4 and 5 give 0.25, 5 and 5 give 0, and 5 and 7 and 7 and 9 give 1.
        QTest::newRow("Var window") << "SELECT group_concat(v, ' ') FROM (SELECT VarP(x) OVER (ORDER BY rowid ROWS "
                                       "BETWEEN 1 PRECEDING AND CURRENT ROW) AS v FROM r WHERE g = 'a')"
                                    << "0 1 0 0 0.25 0 1 1";
    }

    void evaluates()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(value(sql), expected);
    }
};

QTEST_MAIN(JetFunctionsTest)
#include "test_jet_functions.moc"
