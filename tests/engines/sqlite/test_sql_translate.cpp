// The translation of Jet SQL into SQLite's: each case is a small fixture, an
// Access-style query and the exact rows SQLite gives for its translation with
// the Jet functions registered. The program's own queries must give the same
// rows translated as run directly; refusals keep their message and position.
#include "check/CheckQueries.h"
#include "engines/CaseInsensitiveGroupingCases.h"
#include "engines/DialectCases.h"
#include "engines/VbaDialectCases.h"
#include "engines/LikeListCases.h"
#include "engines/TextConversionCases.h"
#include "engines/ValueText.h"
#include "engines/sqlite/SqliteTarget.h"
#include "engines/sqlite/jet/JetFunctions.h"
#include "export/Download.h"
#include "jetsql/SqlParser.h"
#include "jetsql/SqlTranslate.h"

#include <QtTest>

#include <sqlite3.h>

using namespace pellmor::jetsql;
using namespace pellmor::data;
using pellmor::data::jet::registerJetFunctions;

namespace {

// A fresh in-memory database with the Jet functions and the fixture.
class Database {
public:
    explicit Database(const QString& fixture)
    {
        sqlite3_open(":memory:", &db);
        registerJetFunctions(db);
        char* error = nullptr;
        if (sqlite3_exec(db, fixture.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const QString text = QString::fromUtf8(error);
            sqlite3_free(error);
            QTest::qFail(qPrintable("fixture: " + text), __FILE__, __LINE__);
        }
    }
    ~Database() { sqlite3_close(db); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The column names joined by "|", then one line per row, NULL as <null>;
    // a statement that fails, when prepared or while it runs, gives the
    // engine's message.
    QStringList rows(const std::string& sql) const
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return {"error: " + QString::fromUtf8(sqlite3_errmsg(db))};
        QStringList out;
        QStringList names;
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            names << QString::fromUtf8(sqlite3_column_name(statement, i));
        out << names.join('|');
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                row << (sqlite3_column_type(statement, i) == SQLITE_NULL
                            ? QStringLiteral("<null>")
                            : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i))));
            out << row.join('|');
        }
        const QString failure = step == SQLITE_DONE ? QString() : "error: " + QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        if (!failure.isEmpty())
            return {failure};
        return out;
    }

private:
    sqlite3* db = nullptr;
};

std::string translated(const QString& jet) { return translateToSqlite(parseSql(jet.toStdString())); }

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
    // Dates made text read as the program writes them.
    void initTestCase() { setShortDateFormat(kProgramShortDateFormat); }

    // Refusals first: they must not come back as SQL that SQLite then rejects.
    void refuses_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("message");
        QTest::newRow("crosstab") << "TRANSFORM Count(*) AS n\nSELECT ANLAGE FROM t GROUP BY ANLAGE PIVOT ABLESTYP"
                                  << 1 << 1 << "crosstab queries are translated elsewhere";
        QTest::newRow("date that is none") << "SELECT * FROM t\nWHERE d = #2/30/2024#" << 2 << 11
                                           << "not a date: #2/30/2024#";
        QTest::newRow("TOP with * and ORDER BY")
            << "SELECT TOP 2 * FROM t ORDER BY s" << 1 << 14
            << "TOP needs its columns named, not *, when the rows are sorted or cut by percent";
    }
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

    // What Jet refuses fails with the reason: a written pattern before it
    // runs, a pattern from a column or a Type mismatch when the statement
    // meets it.
    void refusesAsJet_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("reason");
        for (const auto* cases : {&pellmor::test::likeRefusalCases(), &pellmor::test::textConversionFailures()})
            for (const pellmor::test::DialectCase& c : *cases)
                QTest::newRow(c.name) << c.fixture << c.jet << c.expected.value(0);
    }
    void refusesAsJet()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, jet);
        QFETCH(QString, reason);
        const Database db(fixture);
        QString outcome;
        try {
            outcome = db.rows(translated(jet)).join('\n');
        } catch (const SqlSyntaxError& error) {
            outcome = "error: " + QString::fromStdString(error.message());
        }
        QCOMPARE(outcome, "error: " + reason);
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

    void passthroughComesBackAsWritten()
    {
        QCOMPARE(translated("DROP TABLE TMP1;\n"), std::string("DROP TABLE TMP1"));
        QCOMPARE(translated("CREATE TABLE TMP1 (ANLAGE varchar(20))"),
                 std::string("CREATE TABLE TMP1 (ANLAGE varchar(20))"));
    }

    void givesJetsRows_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QStringList>("expected");
        for (const auto* cases : {&pellmor::test::queryCases(), &pellmor::test::vbaDialectCases(),
                                  &pellmor::test::likeListCases(), &pellmor::test::textConversionCases(),
                                  &pellmor::test::caseInsensitiveGroupingCases()})
            for (const pellmor::test::DialectCase& c : *cases)
                QTest::newRow(c.name) << c.fixture << c.jet << c.expected;
    }

    void givesJetsRows()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, jet);
        QFETCH(QStringList, expected);
        const Database db(fixture);
        const std::string sql = translated(jet);
        QCOMPARE(db.rows(sql), expected);
    }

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
        const QStringList direct = db.rows(jet.toStdString());
        QVERIFY2(direct.size() > 1, qPrintable(direct.join('\n')));
        QCOMPARE(db.rows(translated(jet)), direct);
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
        QVERIFY2(db.rows("EXPLAIN QUERY PLAN " + code).join('\n').contains("USING INDEX byType"),
                 qPrintable(db.rows("EXPLAIN QUERY PLAN " + code).join('\n')));
        const std::string text = translated("SELECT t.ANLAGE FROM [eabl 2023] AS t WHERE t.ABLESTYP = 'Abc'");
        QVERIFY(QString::fromStdString(text).endsWith("WHERE t.ABLESTYP = 'Abc' COLLATE JETTEXT"));
    }
};

QTEST_MAIN(SqlTranslateTest)
#include "test_sql_translate.moc"
