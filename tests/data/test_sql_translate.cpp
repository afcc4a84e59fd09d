// The translation of Jet SQL into SQLite's: each case is a small fixture, an
// Access-style query and the exact rows SQLite gives for its translation with
// the Jet functions registered. The program's own queries must give the same
// rows translated as run directly; refusals keep their message and position.
#include "check/CheckQueries.h"
#include "data/dialect/JetFunctions.h"
#include "data/dialect/SqlParser.h"
#include "data/dialect/SqlTranslate.h"
#include "export/Download.h"

#include <QtTest>

#include <sqlite3.h>

using namespace pellmor::data::dialect;

namespace {

// A fresh in-memory database with the Jet functions and the fixture.
class Database {
public:
    // Runs the fixture script on a fresh in-memory connection that already has the Jet functions.
    // An empty fixture runs nothing, which suits the cases that select only literals.
    explicit Database(const QString& fixture)
    {
        sqlite3_open(":memory:", &db);
        registerJetFunctions(db);
        char* error = nullptr;
        // A fixture that fails is reported with SQLite's message instead of showing up later as
        // wrong rows. The text is copied before sqlite3_free releases it.
        if (sqlite3_exec(db, fixture.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const QString text = QString::fromUtf8(error);
            sqlite3_free(error);
            QTest::qFail(qPrintable("fixture: " + text), __FILE__, __LINE__);
        }
    }
    ~Database() { sqlite3_close(db); }
    // Copying is deleted since each copy would close the same connection.
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The column names joined by "|", then one line per row, NULL as <null>;
    // a failing statement gives the engine's message.
    QStringList rows(const std::string& sql) const
    {
        sqlite3_stmt* statement = nullptr;
        // A prepare failure returns a single "error: ..." line, which then differs from any
        // expected list in the comparison.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return {"error: " + QString::fromUtf8(sqlite3_errmsg(db))};
        QStringList out;
        QStringList names;
        // Names come from the prepared statement, so a query without rows still yields its header
        // line.
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            names << QString::fromUtf8(sqlite3_column_name(statement, i));
        out << names.join('|');
        // A runtime error ends the loop just as SQLITE_DONE does, and shows as missing rows.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                row << (sqlite3_column_type(statement, i) == SQLITE_NULL
                            ? QStringLiteral("<null>")
                            : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i))));
            out << row.join('|');
        }
        sqlite3_finalize(statement);
        return out;
    }

private:
    sqlite3* db = nullptr;
};

// Parses and translates in one step, so both a syntax error and a refusal to translate reach the
// caller as a thrown SqlSyntaxError.
std::string translated(const QString& jet) { return translateToSqlite(parseSql(jet.toStdString())); }

// Four rows: x is NULL in two of them, s repeats 9, and n has a mixed-case 'Abc'. These serve the
// cases on ordering, ties and case-blind comparison.
const QString readings = QStringLiteral("CREATE TABLE t(id INTEGER, n TEXT, s INTEGER, x);"
                                        "INSERT INTO t VALUES (1, 'a', 10, NULL), (2, 'b', 9, 'y'),"
                                        " (3, 'b', 9, NULL), (4, 'Abc', 8, 'z');");

// The program's tables: readings, meter-reading types and categories, scope.
const QString audit = QStringLiteral(
    "CREATE TABLE \"eabl 2023\"(ANLAGE TEXT, SPARTE TEXT, ABLBELNR TEXT, ADAT TEXT, V_ZWSTAND REAL,"
    " MASSREAD TEXT, ABLESART TEXT, ABLESTYP TEXT, ISTABLART TEXT);"
    "INSERT INTO \"eabl 2023\" VALUES ('A1', 'S', 'B1', '2023-01-05', 12.5, 'kWh', '01', '01', '01'),"
    " ('A1', 'S', 'B2', '2023-06-01', 20, 'kWh', '02', '02', '99'), ('A2', 'G', 'B3', '2023-02-01', 3, 'm3',"
    " '01', '01', '01'), ('1000000001', 'S', 'B5', '2023-03-01', 7, 'kWh', '01', '01', '01'), ('O''Brien', 'S', 'B4', NULL, NULL, NULL, NULL, NULL, NULL);"
    "CREATE TABLE te614(ABLESART TEXT, TEXT40 TEXT);"
    "INSERT INTO te614 VALUES ('01', 'Ablesung durch Kunde'), ('02', 'Schätzung');"
    "CREATE TABLE te436(ISTABLART TEXT, TEXT40 TEXT);"
    "INSERT INTO te436 VALUES ('01', 'Periodisch');"
    "CREATE TABLE TMP1(ANLAGE TEXT); INSERT INTO TMP1 VALUES ('A1'), ('O''Brien'), ('A9'), ('1000000001');");

} // namespace

class SqlTranslateTest : public QObject {
    Q_OBJECT

private slots:
    // Refusals first: they must not come back as SQL that SQLite then rejects.
    void refuses_data()
    {
        // Each refusal gives the Jet text, the expected one-based line and column, and the exact
        // message.
        QTest::addColumn<QString>("jet");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("message");
        QTest::newRow("crosstab") << "TRANSFORM Count(*) AS n\nSELECT ANLAGE FROM t GROUP BY ANLAGE PIVOT ABLESTYP"
                                  << 1 << 1 << "crosstab queries are translated elsewhere";
        QTest::newRow("date that is none") << "SELECT * FROM t\nWHERE d = #2/30/2024#" << 2 << 11
                                           << "not a date: #2/30/2024#";
        // Column 14 points at the *: "SELECT TOP 2 " takes 13 characters.
        QTest::newRow("TOP with * and ORDER BY")
            << "SELECT TOP 2 * FROM t ORDER BY s" << 1 << 14
            << "TOP needs its columns named, not *, when the rows are sorted or cut by percent";
    }
    // A translation that succeeds fails the row and shows the SQL it produced. A refusal must
    // throw SqlSyntaxError with the expected message, line and column.
    void refuses()
    {
        QFETCH(QString, jet);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, message);
        try {
            const std::string sql = translated(jet);
            QFAIL(qPrintable("translated to " + QString::fromStdString(sql)));
        } catch (const SqlSyntaxError& error) {
            QCOMPARE(QString::fromStdString(error.message()), message);
            QCOMPARE(error.line(), line);
            QCOMPARE(error.column(), column);
        }
    }

    void syntaxErrorKeepsItsPosition()
    {
        try {
            translated("SELECT a,\nFROM t");
            QFAIL("no error");
        } catch (const SqlSyntaxError& error) {
            QCOMPARE(error.line(), 2);
            QCOMPARE(error.column(), 1);
        }
    }

    // Statements with nothing to translate come back unchanged, except that the trailing semicolon
    // and line break are dropped.
    void passthroughComesBackAsWritten()
    {
        QCOMPARE(translated("DROP TABLE TMP1;\n"), std::string("DROP TABLE TMP1"));
        QCOMPARE(translated("CREATE TABLE TMP1 (ANLAGE varchar(20))"),
                 std::string("CREATE TABLE TMP1 (ANLAGE varchar(20))"));
    }

    // Each case builds its own fixture, translates the Jet query and compares SQLite's rows with
    // the rows Jet gives.
    void givesJetsRows_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QStringList>("expected");
        // Brackets become quoted identifiers, so names with blanks or umlauts, and the keyword
        // Order, all work. The trailing ";\r\n" is accepted.
        QTest::newRow("brackets with blanks")
            << "CREATE TABLE \"eabl 2023\"(\"Zähler Nr\" TEXT, \"Order\" INT); INSERT INTO \"eabl 2023\""
               " VALUES ('Z1', 1), ('Z2', 2);"
            << "SELECT [eabl 2023].[Zähler Nr], [Order] FROM [eabl 2023] WHERE [eabl 2023].[Order] = 2;\r\n"
            << QStringList{"Zähler Nr|Order", "Z2|2"};
        // Double quotes delimit strings here, so "O'Brien" is a value with an apostrophe, not a
        // column name.
        QTest::newRow("double-quoted strings") << "" << "SELECT \"O'Brien\" AS n, 'it''s' AS m"
                                               << QStringList{"n|m", "O'Brien|it's"};
        // #3/15/2024# is read month first and matches the stored ISO text. The ISO form
        // #2024-04-03# is accepted too.
        QTest::newRow("dates month first and ISO")
            << "CREATE TABLE d(v TEXT); INSERT INTO d VALUES ('2024-03-15'), ('2024-03-16'), ('2024-04-03');"
            << "SELECT v FROM d WHERE v = #3/15/2024# OR v = #2024-04-03# ORDER BY v"
            << QStringList{"v", "2024-03-15", "2024-04-03"};
        // The two-digit year 99 becomes 1999, and 2:05:09 PM becomes 14:05:09.
        QTest::newRow("date with time") << "" << "SELECT #3/5/2024 14:05# AS a, #1/2/99 2:05:09 PM# AS b"
                                        << QStringList{"a|b", "2024-03-05 14:05:00|1999-01-02 14:05:09"};
        // & treats a single NULL as empty text, but NULL & NULL stays NULL: row 1 gives 'a' for n
        // & x and <null> for x & x. Numbers join as text, so 10 & 'a' gives '10a'.
        QTest::newRow("& with nulls") << readings << "SELECT n & x AS c, x & x AS d, s & n AS e FROM t ORDER BY id"
                                      << QStringList{"c|d|e", "a|<null>|10a", "by|yy|9b", "b|<null>|9b",
                                                     "Abcz|zz|8Abc"};
        // Operands round before Mod: 7.6 becomes 8, and 8 Mod 2 is 0. The result takes the sign of
        // the dividend, so -7 Mod 3 is -1.
        QTest::newRow("Mod rounds first") << "" << "SELECT 7.6 Mod 2 AS a, 7 Mod 3 AS b, -7 Mod 3 AS c"
                                          << QStringList{"a|b|c", "0|1|-1"};
        QTest::newRow("integer division") << "" << "SELECT 7 \\ 2 AS a, 7.6 \\ 2 AS b, 2.5 \\ 1 AS c"
                                          << QStringList{"a|b|c", "3|4|2"};
        // ^ yields a real and groups left to right: 2 ^ 3 ^ 2 is (2^3)^2 = 64, not 2^9 = 512.
        QTest::newRow("power") << "" << "SELECT 2 ^ 10 AS p, 2 ^ 3 ^ 2 AS q" << QStringList{"p|q", "1024.0|64.0"};
        // Two integers still divide exactly, so 7 / 2 gives 3.5 rather than SQLite's integer 3.
        QTest::newRow("division is exact") << "" << "SELECT 7 / 2 AS q" << QStringList{"q", "3.5"};
        // True is -1 and False 0, while comparisons yield 1 and 0. != is accepted alongside <>.
        QTest::newRow("True and False") << "" << "SELECT True AS t, False AS f, 1 <> 2 AS u, 1 != 1 AS v"
                                        << QStringList{"t|f|u|v", "-1|0|1|0"};
        // TOP 2 with ORDER BY also returns every row tied with the second, so both s = 9 rows come
        // back, three rows in all.
        QTest::newRow("TOP keeps ties") << readings << "SELECT TOP 2 n, s AS Stand FROM t ORDER BY s DESC"
                                        << QStringList{"n|Stand", "a|10", "b|9", "b|9"};
        // Without ORDER BY there are no ties to keep, so exactly the first two rows come back.
        QTest::newRow("TOP without ORDER BY") << readings << "SELECT TOP 2 n FROM t"
                                              << QStringList{"n", "a", "b"};
        // 30 percent of four rows is 1.2, which rounds up to two rows. The tie at 9 then adds a
        // third.
        QTest::newRow("TOP PERCENT") << readings << "SELECT TOP 30 PERCENT t.n, s FROM t ORDER BY t.s"
                                     << QStringList{"n|s", "Abc|8", "b|9", "b|9"};
        // The two rows with n = 'b' come back once, as with DISTINCT.
        QTest::newRow("DISTINCTROW") << readings << "SELECT DISTINCTROW n FROM t ORDER BY n"
                                     << QStringList{"n", "Abc", "a", "b"};
        // IIf picks by its condition, Nz turns the NULL x into 0, Left takes at most two
        // characters ('a' stays 'a'), and Format pads 10 and 8 to 010 and 008.
        QTest::newRow("Jet functions")
            << readings
            << "SELECT IIf(s > 8, \"hoch\", \"tief\") AS i, Nz(x, 0) AS z, Left(n, 2) AS l, Format(s, \"000\") AS f"
               " FROM t WHERE id IN (1, 4) ORDER BY id"
            << QStringList{"i|z|l|f", "hoch|0|a|010", "tief|z|Ab|008"};
        // n = 'ABC' matches 'Abc' (id 4) and IN ('A') matches 'a' (id 1). 'y' lies between 'X' and
        // 'Y' (id 2), and no n is above 'ZZ'.
        QTest::newRow("text compared without case")
            << readings
            << "SELECT id FROM t WHERE n = 'ABC' OR n IN ('A') OR x BETWEEN 'X' AND 'Y' OR n > 'ZZ' ORDER BY id"
            << QStringList{"id", "1", "2", "4"};
        // Case folding covers umlauts: 'ZÄHLER' and 'zähler' equal 'Zähler', but 'Zahler', with a
        // plain a, does not.
        QTest::newRow("umlauts compared without case")
            << "CREATE TABLE w(id INTEGER, n TEXT); INSERT INTO w VALUES (1, 'ZÄHLER'), (2, 'zähler'), (3, 'Zahler');"
            << "SELECT id FROM w WHERE n = 'Zähler' ORDER BY id" << QStringList{"id", "1", "2"};
        // % and _ act as wildcards while * stays a literal. Not s BETWEEN 9 AND 9 drops ids 2 and
        // 3, and x IS NULL drops id 4, leaving id 1.
        QTest::newRow("LIKE with % and _, * literal, BETWEEN, IS NULL, Not")
            << readings
            << "SELECT id FROM t WHERE (n LIKE 'a%' OR n LIKE '_' OR n LIKE 'A*') AND Not s BETWEEN 9 AND 9"
               " AND x IS NULL ORDER BY id"
            << QStringList{"id", "1"};
        // NULL sorts lowest, so the NULLs lead ascending order and trail descending order; id
        // breaks the ties between them.
        QTest::newRow("NULLs first ascending, last descending")
            << readings << "SELECT x FROM t ORDER BY x, id" << QStringList{"x", "<null>", "<null>", "y", "z"};
        QTest::newRow("NULLs last descending") << readings << "SELECT x FROM t ORDER BY x DESC, id"
                                               << QStringList{"x", "z", "y", "<null>", "<null>"};
        // Standard SQL forms pass through untranslated and behave as SQLite's own.
        QTest::newRow("standard CASE, COALESCE and ||")
            << readings
            << "SELECT CASE WHEN x IS NULL THEN 'leer' ELSE 'voll' END AS c, COALESCE(x, '-') AS z,"
               " n || '/' || s AS k FROM t WHERE id <= 2 ORDER BY id"
            << QStringList{"c|z|k", "leer|-|a/10", "voll|y|b/9"};
        // A function name that is not Jet's is left to SQLite, which resolves upper itself.
        QTest::newRow("unknown function passes") << readings << "SELECT upper(n) AS u FROM t WHERE id = 4"
                                                 << QStringList{"u", "ABC"};
        // EXISTS holds only for id 1, because only id 4 = 1 + 3 exists, and CAST turns its 10 into
        // text. The scalar subquery gives the integer 10. UNION keeps both rows because text and
        // integer values are distinct.
        QTest::newRow("subquery, EXISTS, CAST and UNION")
            << readings
            << "SELECT CAST(s AS varchar(5)) AS v FROM t WHERE EXISTS (SELECT * FROM t AS u WHERE u.id = t.id + 3)"
               " UNION SELECT (SELECT Max(s) FROM t) FROM t ORDER BY 1"
            << QStringList{"v", "10", "10"};
    }
    // The Database constructor has already recorded any fixture error before the translated query
    // runs.
    void givesJetsRows()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, jet);
        QFETCH(QStringList, expected);
        const Database db(fixture);
        const std::string sql = translated(jet);
        QCOMPARE(db.rows(sql), expected);
    }

    // These queries are the ones the program builds itself. samePlan says whether the translation
    // must also keep SQLite's query plan.
    void programQueriesGiveTheirDirectRows_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<bool>("samePlan");
        QTest::newRow("check") << QString::fromStdString(pellmor::check::checkQuery("eabl 2023", "01")) << true;
        QTest::newRow("details") << QString::fromStdString(pellmor::check::detailsQuery("eabl 2023", "1000000001"))
                                 << true;
        // Letters in the number: Jet ignores their case, so the index on
        // ANLAGE cannot serve; installation numbers are digits in practice.
        QTest::newRow("details, lettered number")
            << QString::fromStdString(pellmor::check::detailsQuery("eabl 2023", "O'Brien")) << false;
        QTest::newRow("download") << QString::fromStdString(pellmor::exporting::downloadQuery("TMP1", "eabl 2023"))
                                  << true;
    }
    void programQueriesGiveTheirDirectRows()
    {
        QFETCH(QString, jet);
        QFETCH(bool, samePlan);
        // The indexes a database made by the import or the demo has.
        const Database db(audit + "CREATE INDEX eabl_anlage_ablestyp ON \"eabl 2023\"(ANLAGE, ABLESTYP);"
                                  "CREATE INDEX te614_ablesart ON te614(ABLESART);");
        // The untranslated text runs first and serves as the reference. It must return at least
        // one row beyond the header, so an empty match cannot pass.
        const QStringList direct = db.rows(jet.toStdString());
        QVERIFY2(direct.size() > 1, qPrintable(direct.join('\n')));
        QCOMPARE(db.rows(translated(jet)), direct);
        // Equal EXPLAIN QUERY PLAN output shows the translated query is executed the same way as
        // the direct one, with the same indexes.
        if (samePlan)
            QCOMPARE(db.rows("EXPLAIN QUERY PLAN " + translated(jet)), db.rows("EXPLAIN QUERY PLAN " + jet.toStdString()));
    }

    // '01' has no letters: the comparison stays plain so the index serves;
    // 'Abc' asks for case folding, which a plain index cannot serve.
    void codeComparisonKeepsTheIndex()
    {
        const Database db(audit + "CREATE INDEX byType ON \"eabl 2023\"(ABLESTYP);");
        const std::string code = translated("SELECT t.ANLAGE FROM [eabl 2023] AS t WHERE t.ABLESTYP = '01'");
        QVERIFY(QString::fromStdString(code).endsWith("WHERE t.ABLESTYP = '01'"));
        // On failure the plan text itself is printed.
        QVERIFY2(db.rows("EXPLAIN QUERY PLAN " + code).join('\n').contains("USING INDEX byType"),
                 qPrintable(db.rows("EXPLAIN QUERY PLAN " + code).join('\n')));
        const std::string text = translated("SELECT t.ANLAGE FROM [eabl 2023] AS t WHERE t.ABLESTYP = 'Abc'");
        QVERIFY(QString::fromStdString(text).endsWith("WHERE t.ABLESTYP = 'Abc' COLLATE JETTEXT"));
    }
};

QTEST_MAIN(SqlTranslateTest)
#include "test_sql_translate.moc"
