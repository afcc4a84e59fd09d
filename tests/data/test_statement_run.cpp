// Jet statements run through the program's engine on a real file: what is
// sent for each kind of statement, the crosstab's two steps with the values
// the first one finds, and a refusal before anything is sent.
#include "data/StatementRun.h"
#include "engines/sqlite/SqliteEngine.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include "engines/DbError.h"

#include <QtTest>

#include <chrono>

using pellmor::data::runJetStatement;

namespace {

// One run: every SQL text the engine was sent, in order, and the result in the same line format as
// the other tests.
struct Run {
    QStringList sent;
    QStringList rows; // the column names joined by "|", then each row
};

// Passes -1 and a callback that records each SQL string handed to it, then reads every cell back,
// with NULL shown as <null>.
Run run(pellmor::data::Engine& engine, const std::string& jet)
{
    Run out;
    const auto result = runJetStatement(engine, jet, -1, [&out](const std::string& sql) {
        out.sent << QString::fromStdString(sql);
    });
    QStringList names;
    for (const auto& column : result->columns())
        names << QString::fromStdString(column.name);
    out.rows << names.join('|');
    for (int row = 0; row < result->rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < result->columnCount(); ++c)
            cells << (result->type(row, c) == pellmor::data::ValueType::Null ? QStringLiteral("<null>")
                                                                             : QString::fromStdString(result->text(row, c)));
        out.rows << cells.join('|');
    }
    return out;
}

// Three rows spell 'Zähler' in different cases across A1 and A2. A2 has one NULL TYP and A3 a NULL
// ZAEHLER.
const char* kFixture = "CREATE TABLE r(ANLAGE TEXT, TYP TEXT, ZAEHLER TEXT);"
                       "INSERT INTO r VALUES ('A1', '01', 'Zähler'), ('A1', '02', 'ZÄHLER'), ('A2', '01', 'zähler'),"
                       " ('A2', NULL, 'Uhr'), ('A3', '03', NULL);";

} // namespace

class StatementRunTest : public QObject {
    Q_OBJECT

    pellmor::test::TempDir dir_;
    // Set once in initTestCase and shared by every slot. Each slot opens its own engine on this
    // file.
    std::filesystem::path file_;

private slots:
    // Qt runs initTestCase before any test slot, so the file holds the fixture before the first
    // engine opens it.
    void initTestCase()
    {
        file_ = dir_.file("jet.db");
        pellmor::test::runSql(file_, kFixture);
    }

    void plainQueryIsSentOnce()
    {
        pellmor::data::SqliteEngine engine(file_);
        // Brackets and the trailing ";\r\n" are accepted. 'ZÄHLER' matches all three case
        // spellings, hence A1, A1, A2.
        const Run result = run(engine, "SELECT [ANLAGE] FROM r WHERE ZAEHLER = 'ZÄHLER' ORDER BY ANLAGE;\r\n");
        QCOMPARE(result.sent.size(), 1);
        QCOMPARE(result.rows, QStringList({"ANLAGE", "A1", "A1", "A2"}));
    }

    // Without IN the values are listed first: NULL heads the "<>" column, and
    // 'Zähler' in any case is one value, named as the engine first found it.
    void crosstabListsItsValuesFirst()
    {
        pellmor::data::SqliteEngine engine(file_);
        // Two texts are sent: the listing of TYP values, then the crosstab built from them.
        const Run byType = run(engine, "TRANSFORM Count(*) SELECT ANLAGE FROM r GROUP BY ANLAGE PIVOT TYP");
        QCOMPARE(byType.sent.size(), 2);
        QCOMPARE(byType.rows, QStringList({"ANLAGE|<>|01|02|03", "A1|<null>|1|1|<null>", "A2|1|1|<null>|<null>",
                                           "A3|<null>|<null>|<null>|1"}));
        // The WHERE drops A3, whose ZAEHLER is NULL, leaving two rows after the header. A1's two
        // spellings fall into one column, hence A1|0|2, and Nz fills the empty Uhr cell with 0.
        const Run byMeter = run(engine, "TRANSFORM Nz(Count(*), 0) SELECT ANLAGE FROM r WHERE ZAEHLER IS NOT NULL"
                                        " GROUP BY ANLAGE PIVOT ZAEHLER");
        QCOMPARE(byMeter.rows.size(), 3);
        QCOMPARE(byMeter.rows.at(1), QString("A1|0|2"));
        QCOMPARE(byMeter.rows.at(2), QString("A2|1|1"));
        // The spelling that names the column is the one the engine found first. The check
        // therefore needs only the leading Z and, after lowercasing, the ending "hler".
        QVERIFY2(byMeter.rows.at(0).startsWith("ANLAGE|Uhr|Z") && byMeter.rows.at(0).toLower().endsWith("hler"),
                 qPrintable(byMeter.rows.at(0)));
    }

    void crosstabWithInListIsSentOnce()
    {
        pellmor::data::SqliteEngine engine(file_);
        // With an IN list the headings are already known, so only the crosstab itself is sent.
        const Run result = run(engine, "TRANSFORM Count(*) SELECT ANLAGE FROM r GROUP BY ANLAGE PIVOT TYP IN ('02', '09')");
        QCOMPARE(result.sent.size(), 1);
        QCOMPARE(result.rows, QStringList({"ANLAGE|02|09", "A1|1|<null>", "A2|<null>|<null>", "A3|<null>|<null>"}));
    }

    // For each result column, 'd' means the column must be flagged as a date and '-' means it must
    // not be.
    void expressionsOverDatesAreDates_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("dates"); // one letter a column: d a date, - not
        // d.* expands to ANLAGE, ADAT and TYP. DateAdd over a date stays a date, while & makes
        // text.
        QTest::newRow("stored and computed after a star")
            << "SELECT d.*, DateAdd(\"d\", 1, d.ADAT) AS Next, d.ANLAGE & '' AS Code FROM dated AS d" << "-d-d-";
        QTest::newRow("choice and aggregate") << "SELECT IIf(ANLAGE = 'A1', ADAT, Null) AS Chosen, Count(*) AS N, "
                                                 "Max(ADAT) AS Latest FROM dated GROUP BY ANLAGE, ADAT"
                                              << "d-d";
        // The Min(ADAT) cells under x and y are dates; ANLAGE is not.
        QTest::newRow("a crosstab's pivoted dates")
            << "TRANSFORM Min(ADAT) SELECT ANLAGE FROM dated GROUP BY ANLAGE PIVOT TYP" << "-dd";
        // Count cells are not dates, even though Latest, another column of the same query, is.
        QTest::newRow("a crosstab's counts") << "TRANSFORM Count(*) SELECT ANLAGE, Max(ADAT) AS Latest FROM dated "
                                                "GROUP BY ANLAGE PIVOT TYP"
                                             << "-d--";
        // A literal that looks like a date is not flagged.
        QTest::newRow("text that looks like a date") << "SELECT '2024-01-15' AS T, TYP FROM dated" << "--";
    }

    void expressionsOverDatesAreDates()
    {
        QFETCH(QString, jet);
        QFETCH(QString, dates);
        // The table is created if absent and refilled for each row, so every case sees the same
        // two readings. ADAT is declared with the type date.
        pellmor::test::runSql(file_, "CREATE TABLE IF NOT EXISTS dated(ANLAGE TEXT, ADAT date, TYP TEXT);"
                                     "DELETE FROM dated; INSERT INTO dated VALUES ('A1', '2024-01-15', 'x'), "
                                     "('A2', '2024-02-01', 'y');");
        pellmor::data::SqliteEngine engine(file_);
        const auto result = runJetStatement(engine, jet.toStdString());
        QString found;
        for (const auto& column : result->columns())
            found += column.isDate ? 'd' : '-';
        QCOMPARE(found, dates);
    }

    // A text someone else wrote runs within a time limit: a statement that
    // would take hours is stopped with a reason; lifting the limit lets the
    // next one run as long as it needs.
    void aStatementBeyondItsTimeLimitIsStopped()
    {
        pellmor::data::SqliteEngine engine(file_);
        // The recursive query below has no end of its own, so only the one-second limit stops it.
        engine.limitStatementTime(1);
        const auto started = std::chrono::steady_clock::now();
        QString failure;
        try {
            engine.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT max(i) FROM n");
        } catch (const pellmor::data::DbError& error) {
            failure = error.what();
        }
        QCOMPARE(failure, QString("The statement was stopped: it ran longer than 1 seconds."));
        // The query must be stopped well within five seconds.
        QVERIFY(std::chrono::steady_clock::now() - started < std::chrono::seconds(5));
        // 0 lifts the limit, so the count to 100000 runs to its end.
        engine.limitStatementTime(0);
        QCOMPARE(engine.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                            "SELECT max(i) FROM n")->text(0, 0),
                 std::string("100000"));
    }

    // The unterminated string is found before any SQL reaches the engine, so the callback never
    // fires.
    void unreadableTextSendsNothing()
    {
        pellmor::data::SqliteEngine engine(file_);
        QStringList sent;
        try {
            runJetStatement(engine, "SELECT ANLAGE\nFROM r WHERE TYP = 'unterminated", -1,
                            [&sent](const std::string& sql) { sent << QString::fromStdString(sql); });
            QFAIL("no error");
        } catch (const pellmor::data::QueryTextError& error) {
            QCOMPARE(error.line(), 2);
            QCOMPARE(error.column(), 20);
            QVERIFY2(QString(error.what()).startsWith("The query cannot be read: line 2, column 20: "), error.what());
            // The error keeps the whole text as given, line break included.
            QCOMPARE(error.sql(), std::string("SELECT ANLAGE\nFROM r WHERE TYP = 'unterminated"));
        }
        QVERIFY(sent.isEmpty());
    }
};

QTEST_GUILESS_MAIN(StatementRunTest)
#include "test_statement_run.moc"
