// The check run on real SQLite files: the query, the count, the copy into the
// working store, the rewrite of TMP1, the cut-off and the button states.
#include "check/CheckQueries.h"
#include "support/ButtonStates.h"
#include "support/IndependentDigest.h"
#include "support/ProgramFixture.h"
#include "support/TestDatabase.h"
#include "ui/CheckAuditAction.h"
#include "ui/DbAccess.h"
#include "ui/Pellmor.h"
#include "ui/kit/DBGrid.h"

#include <QRegularExpression>
#include <QtTest>

using pellmor::test::buttons;
using pellmor::test::ProgramFixture;
using pellmor::test::queryRows;

namespace {

// Takes the first column of the first row. at() throws std::out_of_range when the query returns no
// rows, so an empty result fails the test instead of being read.
std::string scalar(const std::filesystem::path& db, const std::string& sql) { return queryRows(db, sql).at(0).at(0); }

// A data table whose installations 1..n each have one reading of type 01 and,
// every tenth, another of type 02.
std::string installationsSql(const std::string& table, int n)
{
    // Builds the type table and a three-column data table keyed on (ANLAGE, ABLBELNR). The
    // recursive CTE numbers 1..n, and printf pads each number to ten and twelve digits so text
    // order matches numeric order. The second INSERT appends 'b' to ABLBELNR to keep the key
    // unique. For n = 20 this gives 20 rows of type 01 and two of type 02, for 0000000010 and
    // 0000000020. The CTE's seed row means even n = 0 yields one row.
    return "CREATE TABLE te614 (ABLESART varchar(2), TEXT40 varchar(40)); INSERT INTO te614 VALUES ('01','Turnus');"
           "CREATE TABLE " + table + " (ANLAGE varchar(10), ABLBELNR varchar(12), ABLESTYP varchar(2),"
           " PRIMARY KEY (ANLAGE, ABLBELNR)) WITHOUT ROWID;"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) + ") "
           "INSERT INTO " + table + " SELECT printf('%010d', i), printf('%012d', i), '01' FROM n;"
           "INSERT INTO " + table + " SELECT ANLAGE, ABLBELNR || 'b', '02' FROM " + table + " WHERE CAST(ANLAGE AS INTEGER) % 10 = 0;";
}

// Builds the program from the given SQL and opens the check dialog on one table. Every test makes
// a fresh Run, so no database or dialog state carries over between tests.
struct Run {
    explicit Run(const std::string& sql, const std::string& table = "eableablg1")
        : program(sql)
    {
        program.startOnTable(table);
    }
    // The dialog belongs to the fixture and is valid only while this Run lives.
    TCheckAuditAction& dialog() { return *program.check; }
    ProgramFixture program;
};

} // namespace

class CheckRunTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a table name, a type code, and the exact check and details queries expected.
    // Quotes in the value are doubled: O'Br' becomes 'O''Br'''. A plain name like t stays bare. A
    // name with a blank is put in brackets, and a ']' inside brackets is doubled, so e]x"y becomes
    // [e]]x"y].
    void composesTheQueries_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("details");
        QTest::newRow("worked example") << "eableablg1" << "01"
            << "SELECT eableablg1.ANLAGE FROM eableablg1 GROUP BY eableablg1.ANLAGE, eableablg1.ABLESTYP HAVING (((eableablg1.ABLESTYP) = '01'))"
            << "SELECT eableablg1.ANLAGE, eableablg1.SPARTE, eableablg1.ABLBELNR, eableablg1.ABLESTYP, eableablg1.ISTABLART, te614.TEXT40 FROM eableablg1 LEFT JOIN te614 ON eableablg1.ABLESTYP = te614.ABLESART WHERE eableablg1.ANLAGE='01';";
        QTest::newRow("quotes doubled") << "t" << "O'Br'" 
            << "SELECT t.ANLAGE FROM t GROUP BY t.ANLAGE, t.ABLESTYP HAVING (((t.ABLESTYP) = 'O''Br'''))"
            << "SELECT t.ANLAGE, t.SPARTE, t.ABLBELNR, t.ABLESTYP, t.ISTABLART, te614.TEXT40 FROM t LEFT JOIN te614 ON t.ABLESTYP = te614.ABLESART WHERE t.ANLAGE='O''Br''';";
        QTest::newRow("table name with a blank in brackets") << "e 1" << ""
            << "SELECT [e 1].ANLAGE FROM [e 1] GROUP BY [e 1].ANLAGE, [e 1].ABLESTYP HAVING ((([e 1].ABLESTYP) = ''))"
            << "SELECT [e 1].ANLAGE, [e 1].SPARTE, [e 1].ABLBELNR, [e 1].ABLESTYP, [e 1].ISTABLART, te614.TEXT40 FROM [e 1] LEFT JOIN te614 ON [e 1].ABLESTYP = te614.ABLESART WHERE [e 1].ANLAGE='';";
        QTest::newRow("name with a bracket, doubled in brackets") << "e]x\"y" << "01"
            << "SELECT [e]]x\"y].ANLAGE FROM [e]]x\"y] GROUP BY [e]]x\"y].ANLAGE, [e]]x\"y].ABLESTYP HAVING ((([e]]x\"y].ABLESTYP) = '01'))"
            << "SELECT [e]]x\"y].ANLAGE, [e]]x\"y].SPARTE, [e]]x\"y].ABLBELNR, [e]]x\"y].ABLESTYP, [e]]x\"y].ISTABLART, te614.TEXT40 FROM [e]]x\"y] LEFT JOIN te614 ON [e]]x\"y].ABLESTYP = te614.ABLESART WHERE [e]]x\"y].ANLAGE='01';";
    }

    void composesTheQueries()
    {
        QFETCH(QString, table);
        QFETCH(QString, value);
        QFETCH(QString, check);
        QFETCH(QString, details);
        // Compares the text byte for byte. The check query lists each installation once per
        // reading type and keeps only the groups whose type equals the value.
        QCOMPARE(QString::fromStdString(pellmor::check::checkQuery(table.toStdString(), value.toStdString())), check);
        QCOMPARE(QString::fromStdString(pellmor::check::detailsQuery(table.toStdString(), value.toStdString())), details);
    }

    // A "]" in a table's name is doubled in brackets, which the reader takes:
    // in double quotes, Jet's strings, the check found nothing.
    void aTableNameWithABracketIsChecked()
    {
        // The copied table holds the same rows as eableablg1, so the check over the bracketed name
        // must find the same two installations and raise no error box.
        Run run(pellmor::test::miniatureSchemaSql() + "CREATE TABLE \"e]x\" AS SELECT * FROM eableablg1;", "e]x");
        run.dialog().ButtonCheckClick();
        QCOMPARE(run.dialog().CheckRowCount, 2);
        QCOMPARE(run.program.desktop.errors, QStringList());
    }

    void aTypeCodeWithAQuoteFindsItsRows()
    {
        // Adds a reading whose type code itself contains a quote. It is the only row of that type,
        // so the check finds exactly one installation.
        Run run(pellmor::test::miniatureSchemaSql() + "INSERT INTO eableablg1 VALUES ('4000000009','01','100000000009','0''1','01','01','2024-01-01',1,'01');");
        // Both the configuration and the live setting carry the quoted code, so the dialog uses it
        // whichever of the two it reads.
        run.program.writeKonfIni(run.program.konfIni("[Check]\nCheck1=0'1\n"));
        Pellmor->CheckTypeCode = "0'1";
        run.dialog().ButtonCheckClick();
        QCOMPARE(run.dialog().CheckRowCount, 1);
        // AnlagenTMP1 is read from index 1 for the first installation copied.
        QCOMPARE(run.dialog().AnlagenTMP1.at(1), std::string("4000000009"));
    }

    void checkRunListsCopiesAndRewritesTMP1()
    {
        Run run(pellmor::test::miniatureSchemaSql());
        TCheckAuditAction& d = run.dialog();
        const auto& db = run.program.database;
        // Confirms that the check run itself creates TMP1, not the fixture.
        QVERIFY(queryRows(db, "SELECT name FROM sqlite_schema WHERE name='TMP1'").empty()); // missing before the first run
        d.ButtonCheckClick();
        QCOMPARE(d.CheckRowCount, 2);
        QCOMPARE(d.DBGrid2->model()->rowCount(), 2);
        // group_concat follows the table's row order, which here is the order the check copied the
        // rows.
        QCOMPARE(scalar(db, "SELECT group_concat(ANLAGE, ',') FROM TMP1"), std::string("4000000001,4000000002"));
        QCOMPARE(d.AnlagenTMP1.at(1), std::string("4000000001"));
        QCOMPARE(d.AnlagenTMP1.at(2), std::string("4000000002"));
        // An index past the last copied installation reads as empty text, not as an error.
        QCOMPARE(d.AnlagenTMP1.at(3), std::string());
        // Two installations: the copy moved the cursor, the last one is current.
        QCOMPARE(d.DBEditANLAGE->text(), QString("4000000002"));
        // Each position stands for one button and a dash means disabled. The third position is
        // Details, the fourth Cross Tab and the fifth Grid2Excel.
        QCOMPARE(buttons(d), QString("OKDC-"));
        QVERIFY(d.LabelWarten->isHidden());
        QCOMPARE(d.Label3->text(), QString("15.03.2024 14:05:09"));
        QCOMPARE(d.Label5->text(), d.Label3->text());
        // A lone beep means the run raised neither a notice nor an error box.
        QCOMPARE(run.program.desktop.journal, QStringList({"beep"}));
        QVERIFY(DbAccess->ADODataSetP1.isActive());
        // The check result stays open while the details data set is left closed.
        QVERIFY(!DbAccess->ADODataSetDyn2.isActive());

        // A second run replaces TMP1 rather than doubling it.
        d.ButtonCheckClick();
        QCOMPARE(scalar(db, "SELECT count(*) FROM TMP1"), std::string("2"));
    }

    void eachCheckLeavesOneEntryInTheTrail()
    {
        Run run(pellmor::test::miniatureSchemaSql());
        TCheckAuditAction& d = run.dialog();
        d.ButtonCheckClick();
        d.ButtonCheckClick();
        // Sixteen columns are read in this order, and the assertions below address them by index
        // 0..15.
        const auto entries = queryRows(run.program.database,
                                       "SELECT ACTION, DATA_TABLE, TYPE_CODE, TYPE_TEXT, QUERY_TEXT, ROW_COUNT, CUT_OFF, "
                                       "SCRATCH_WRITTEN, SCRATCH_FAILED, RESULT_SHA256, UTC_TIME, LOCAL_OFFSET, OS_USER, "
                                       "HOST, DURATION_MS, FILE_PATH FROM PELLMOR_HISTORY ORDER BY ID");
        QCOMPARE(entries.size(), std::size_t(2));
        const auto& entry = entries[1];
        // Compares the first nine fields: action, table, type code, type text, the exact check
        // query, row count, cut-off flag, and rows written and failed in TMP1. The type text comes
        // from the miniature schema's te614.
        QCOMPARE(std::vector<std::string>(entry.begin(), entry.begin() + 9),
                 (std::vector<std::string>{"check", "eableablg1", "01", "Turnusablesung",
                                           pellmor::check::checkQuery("eableablg1", "01"), "2", "0", "2", "0"}));
        // The digest of the rows the grid shows, computed here with another
        // implementation of SHA-256.
        QList<QByteArray> rows;
        for (int r = 0; r < d.DBGrid2->model()->rowCount(); ++r) {
            const QByteArray value = d.DBGrid2->model()->index(r, 0).data().toString().toUtf8();
            // Each grid value is encoded as V, its byte length, a colon, the value and a newline.
            // For example, 4000000001 becomes "V10:4000000001\n".
            rows << "V" + QByteArray::number(value.size()) + ":" + value + "\n";
        }
        QCOMPARE(QString::fromStdString(entry[9]), pellmor::test::independentRowSetSha256(rows));
        // The UTC time must be ISO 8601 with milliseconds and a trailing Z. The failure message
        // shows the stored text.
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$")
                     .match(QString::fromStdString(entry[10])).hasMatch(), entry[10].c_str());
        QVERIFY2(QRegularExpression("^[+-]\\d\\d:\\d\\d$").match(QString::fromStdString(entry[11])).hasMatch(),
                 entry[11].c_str());
        QVERIFY(!entry[12].empty() && !entry[13].empty());
        // stoll throws on text that is not a number, so a missing duration fails here too.
        QVERIFY(std::stoll(entry[14]) >= 0);
        // FILE_PATH is compared with the text that queryRows yields for it, <null>.
        QCOMPARE(entry[15], std::string("<null>"));
    }

    // The columns are the installation count, the buttons right after the check, and the buttons
    // after a click into the result grid. With one installation, Details and Cross Tab turn on
    // only after the click. With two or more, they are on as soon as the check ends.
    void buttonStatesFollowTheLastRow_data()
    {
        QTest::addColumn<int>("installations");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("afterClick");
        QTest::newRow("none") << 0 << "OK---" << "OK---";
        QTest::newRow("one") << 1 << "OK---" << "OKDC-";
        QTest::newRow("two") << 2 << "OKDC-" << "OKDC-";
        QTest::newRow("seven") << 7 << "OKDC-" << "OKDC-";
    }

    void buttonStatesFollowTheLastRow()
    {
        QFETCH(int, installations);
        QFETCH(QString, after);
        QFETCH(QString, afterClick);
        // For the none case the table is still built with one installation, and every reading is
        // then retyped to 02. The check for 01 therefore finds zero rows.
        Run run(installationsSql("eableablg1", std::max(installations, 1))
                + (installations == 0 ? "UPDATE eableablg1 SET ABLESTYP='02';" : ""));
        TCheckAuditAction& d = run.dialog();
        d.ButtonCheckClick();
        QCOMPARE(d.CheckRowCount, installations);
        QCOMPARE(buttons(d), after);
        if (installations > 0)
            QCOMPARE(d.DBEditANLAGE->text(), QString::asprintf("%010d", installations));
        // Emitting the signal stands in for a mouse click on the grid.
        emit d.DBGrid2->cellClicked();
        QCOMPARE(buttons(d), afterClick);
        QCOMPARE(scalar(run.program.database, "SELECT count(*) FROM TMP1"), std::to_string(installations));
    }

    void rejectedQueriesKeepTMP1AndSaySo_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table");
        const QString types = "CREATE TABLE te614 (ABLESART text, TEXT40 text); INSERT INTO te614 VALUES ('01','x');";
        // This table has no ABLESTYP column, so the engine refuses the check query's GROUP BY and
        // HAVING.
        QTest::newRow("no ABLESTYP") << types + "CREATE TABLE eableablg1 (ANLAGE text);" << "eableablg1";
    }

    void rejectedQueriesKeepTMP1AndSaySo()
    {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        // TMP1 is created beforehand with one marker row, so the test can see whether the failed
        // run touched it.
        Run run(sql.toStdString() + "CREATE TABLE TMP1 (ANLAGE varchar(20)); INSERT INTO TMP1 VALUES ('old');",
                table.toStdString());
        TCheckAuditAction& d = run.dialog();
        d.ButtonCheckClick();
        QCOMPARE(d.CheckRowCount, 0);
        QCOMPARE(d.DBGrid2->model()->rowCount(), 0);
        // A check that did not run replaces nothing of the last one.
        QCOMPARE(scalar(run.program.database, "SELECT ANLAGE FROM TMP1"), std::string("old"));
        // The end label is still stamped when the query fails.
        QVERIFY(d.Label5->text().startsWith("15.03.2024"));
        const QStringList journal = run.program.desktop.journal;
        QCOMPARE(journal.size(), 2);
        QCOMPARE(journal[0], QString("beep"));
        // The error box's first line names the failed step. The engine's reason follows after the
        // newline.
        QVERIFY2(journal[1].startsWith("error:Check not possible !\n"), qPrintable(journal[1]));
        QCOMPARE(buttons(d), QString("OK---"));
    }

    void installationsTooLongForTMP1AreReportedOnce()
    {
        // Two installations of 21 characters are added next to the two from the schema. The check
        // counts all four, but only the two 10-character ones reach TMP1.
        Run run(pellmor::test::miniatureSchemaSql()
                + "INSERT INTO eableablg1 VALUES ('123456789012345678901','01','1','01','01','01','2024-01-01',1,'01'),"
                  "('123456789012345678902','01','2','01','01','01','2024-01-01',1,'01');");
        TCheckAuditAction& d = run.dialog();
        d.ButtonCheckClick();
        QCOMPARE(d.CheckRowCount, 4);
        QCOMPARE(scalar(run.program.database, "SELECT group_concat(ANLAGE, ',') FROM TMP1"),
                 std::string("4000000001,4000000002"));
        const QStringList& journal = run.program.desktop.journal;
        QCOMPARE(journal.size(), 2);
        QCOMPARE(journal[0], QString("beep"));
        // Both overlong values are reported in one box after the beep, which counts them (2 of 4)
        // and names at least the first.
        QVERIFY2(journal[1].startsWith("error:2 of 4 installations could not be written to TMP1."), qPrintable(journal[1]));
        QVERIFY(journal[1].contains("123456789012345678901"));
    }

    void cutsOffBeyondOneMillion_data()
    {
        QTest::addColumn<int>("installations");
        QTest::addColumn<QStringList>("journal");
        // At exactly one million installations nothing is cut, so only the beep appears. One more
        // adds the cut-off notice.
        QTest::newRow("exactly 1,000,000") << 1'000'000 << QStringList({"beep"});
        QTest::newRow("1,000,001") << 1'000'001
                                   << QStringList({"beep", "notice:Attention: More than 1 Mio. Datasets! Cut off beyond that."});
    }

    void cutsOffBeyondOneMillion()
    {
        QFETCH(int, installations);
        QFETCH(QStringList, journal);
        // Builds a million or more rows through the recursive CTE.
        Run run(installationsSql("eableablg1", installations));
        TCheckAuditAction& d = run.dialog();
        d.ButtonCheckClick();
        QCOMPARE(d.CheckRowCount, installations);
        QCOMPARE(run.program.desktop.journal, journal);
        // TMP1 is capped at 1,000,000 rows in both cases. Because of the zero padding, its largest
        // ANLAGE is 0001000000.
        QCOMPARE(scalar(run.program.database, "SELECT count(*) FROM TMP1"), std::string("1000000"));
        QCOMPARE(scalar(run.program.database, "SELECT max(ANLAGE) FROM TMP1"), std::string("0001000000"));
        QCOMPARE(d.AnlagenTMP1.at(1'000'000), std::string("0001000000"));
        // The row past the cap was not copied, so it reads as empty.
        QCOMPARE(d.AnlagenTMP1.at(1'000'001), std::string());
        // The cursor stops on row 1,000,000 + 1 when the copy was cut off, else on the last row.
        QCOMPARE(d.DBEditANLAGE->text(), QString::asprintf("%010d", installations));
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn. The moc include is needed
// because this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(CheckRunTest)
#include "test_check_run.moc"
