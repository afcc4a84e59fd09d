// The cross-tab dialog on real konf1.txt files and SQLite databases: the
// template, the result grid, the rewrite of TMP2, the cut-off, the messages
// and the button states.
#include "support/ButtonStates.h"
#include "support/LogCapture.h"
#include "support/ProgramFixture.h"
#include "support/TestDatabase.h"
#include "ui/CheckAuditAction.h"
#include "ui/CrossTab.h"
#include "ui/DbAccess.h"
#include "ui/Pellmor.h"
#include "ui/kit/DBGrid.h"

#include <QtTest>

using pellmor::test::buttons;
using pellmor::test::ProgramFixture;
using pellmor::test::queryRows;

namespace {

// column runs sql and joins the first field of each row with commas, for example "a,b,c". A query
// with no rows gives an empty string.
std::string column(const std::filesystem::path& db, const std::string& sql)
{
    std::string joined;
    for (const auto& row : queryRows(db, sql))
        joined += (joined.empty() ? "" : ",") + row.at(0);
    return joined;
}

// When konf1 is nullptr, no konf1.txt is written, and the dialog falls back to listing te614 (see
// aMissingTemplateListsTe614).
struct CrossTabRun {
    explicit CrossTabRun(const std::string& sql, const char* konf1 = nullptr)
        : program(sql)
    {
        if (konf1)
            program.dir.write("konf1.txt", konf1);
        program.startOnTable("eableablg1");
        dialog().FormShow();
    }
    TCrossTab& dialog() { return *program.crossTab; }
    const QStringList& journal() { return program.desktop.journal; }
    ProgramFixture program;
};

// The recursive WITH counts i from 1 to rows. Each row gets ANLAGE as i zero-padded to ten digits,
// N = i and M = i % 7. For example, i = 1000000 gives ANLAGE '0001000000', N 1000000 and M 1.
std::string bigTableSql(int rows)
{
    return pellmor::test::miniatureSchemaSql() + "CREATE TABLE big (ANLAGE varchar(10), N INTEGER, M INTEGER);"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) + ") "
           "INSERT INTO big SELECT printf('%010d', i), i, i % 7 FROM n;";
}

// The grid as the auditor reads it: the headings joined by "|", then each row.
QStringList gridText(const QAbstractItemModel& model)
{
    QStringList out;
    QStringList headings;
    for (int c = 0; c < model.columnCount(); ++c)
        headings << model.headerData(c, Qt::Horizontal).toString();
    out << headings.join('|');
    // A row with no value in a column gives an empty field, for example "A2||8".
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c)
            row << model.index(r, c).data().toString();
        out << row.join('|');
    }
    return out;
}

} // namespace

class CrossTabTest : public QObject {
    Q_OBJECT

private slots:
    // SELECT * over the miniature table gives its four rows and nine columns. TMP2 takes one
    // ANLAGE per result row in result order, so the duplicate 4000000001 is written twice.
    void theWorkedExample()
    {
        CrossTabRun run(pellmor::test::miniatureSchemaSql(), "SELECT * FROM #\r\n");
        TCrossTab& d = run.dialog();
        QCOMPARE(d.Memo1->text(), std::string("SELECT * FROM eableablg1\r"));
        QCOMPARE(d.windowTitle(), QString("Cross Tab. of eableablg1"));
        QCOMPARE(buttons(d), QString("SO--"));
        QVERIFY(d.LabelWarten->isHidden());
        QCOMPARE(d.CrossRowCount, 0);

        d.ButtonShowClick();
        QCOMPARE(d.DBGridCross->model()->rowCount(), 4);
        QCOMPARE(d.DBGridCross->model()->columnCount(), 9);
        QCOMPARE(d.DBGridCross->columnWidth(2), 120);
        QCOMPARE(d.CrossRowCount, 4);
        QCOMPARE(column(run.program.database, "SELECT ANLAGE FROM TMP2 ORDER BY rowid"),
                 std::string("4000000001,4000000001,4000000002,4000000003"));
        QCOMPARE(run.journal(), QStringList({"beep", "notice:Cross Tab. completed. "}));
        QCOMPARE(buttons(d), QString("SOGA"));
        QVERIFY(d.LabelWarten->isHidden());

        // OK closes the result set ADODataSetObj2 but keeps TMP2's set open, and it accepts the
        // dialog.
        d.ButtonOKClick();
        QCOMPARE(buttons(d), QString("----"));
        QVERIFY(!DbAccess->ADODataSetObj2.isActive());
        QVERIFY(DbAccess->ADODataSetP3.isActive()); // left open on TMP2
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // Jet writes a whole real without a fraction wherever it makes text of
    // it, and its + joins two texts but adds a number to a text.
    void pivotsAndValuesConvertAsJet_data()
    {
        QTest::addColumn<QString>("konf1");
        // Trace of the first row: A1 in 2024-03 sums to 100 and reads "100 kWh", while 0.5 keeps
        // its fraction. A2 has no 2023-11 rows, so Null & " kWh" gives " kWh". A2 in 2024-03 sums
        // 200 + 50 = 250.
        QTest::addColumn<QStringList>("grid");
        // An empty cell takes the value of no rows, as Nz(Count(*), 0) gives 0 there.
        QTest::newRow("& of a real, a year and Format's month")
            << "TRANSFORM Sum([kwh]) & \" kWh\" SELECT ANLAGE FROM zaehler GROUP BY ANLAGE\r\n"
               "PIVOT [Anno] & \"-\" & Format([Mese], \"00\")\r\n"
            << QStringList{"ANLAGE|2023-11|2024-03", "A1|0.5 kWh|100 kWh", "A2| kWh|250 kWh"};
        // Trace: "2024" + "03" joins two texts into the heading 202403. A1 in 2023-11 counts 1
        // row, and 1 + "11" adds to 12; in 2024-03, 1 + "3" gives 4. A2 in 2024-03 counts 2, and 2
        // + "6" gives 8.
        QTest::newRow("+ of a text year and Format's month, a count plus Format's text")
            << "TRANSFORM Count(*) + Format(Sum([Mese]), \"0\") SELECT ANLAGE FROM zaehler GROUP BY ANLAGE\r\n"
               "PIVOT [AnnoText] + Format([Mese], \"00\")\r\n"
            << QStringList{"ANLAGE|202311|202403", "A1|12|4", "A2||8"};
        // The table declares ADAT a date: Jet's CStr of a date, the short date.
        QTest::newRow("& of a date column")
            << "TRANSFORM Count(*) SELECT ANLAGE FROM # GROUP BY ANLAGE PIVOT [ADAT] & \"\"\r\n"
            << QStringList{"ANLAGE|01.02.2024|01.03.2024|15.01.2024|15.07.2024", "4000000001|||1|1",
                           "4000000002|1|||", "4000000003||1||"};
    }

    void pivotsAndValuesConvertAsJet()
    {
        QFETCH(QString, konf1);
        QFETCH(QStringList, grid);
        // A1 has one row in each of two months, and A2 has two rows in the same month, so sums,
        // counts and empty cells all occur.
        CrossTabRun run(pellmor::test::miniatureSchemaSql()
                            + "CREATE TABLE zaehler (ANLAGE varchar(10), Anno integer, Mese integer,"
                              " AnnoText varchar(4), kwh double precision);"
                              "INSERT INTO zaehler VALUES ('A1', 2024, 3, '2024', 100), ('A1', 2023, 11, '2023', 0.5),"
                              " ('A2', 2024, 3, '2024', 200), ('A2', 2024, 3, '2024', 50);",
                        konf1.toStdString().c_str());
        run.dialog().ButtonShowClick();
        QCOMPARE(run.journal(), QStringList({"beep", "notice:Cross Tab. completed. "}));
        QCOMPARE(gridText(*run.dialog().DBGridCross->model()), grid);
    }

    // Jet tells text apart without regard to case: Rom, ROM and rom are one
    // row, ab and AB one column counting both. A heading may show either
    // spelling, so the grid is read in lower case.
    void headingsInAnotherCaseAreOne()
    {
        CrossTabRun run(pellmor::test::miniatureSchemaSql()
                            + "CREATE TABLE orte (ORT varchar(10), ART varchar(10));"
                              "INSERT INTO orte VALUES ('Rom', 'ab'), ('ROM', 'AB'), ('rom', 'ab'), ('Pisa', 'AB'),"
                              " ('Pisa', 'x');",
                        "TRANSFORM Count(*) SELECT ORT FROM orte GROUP BY ORT PIVOT ART\r\n");
        run.dialog().ButtonShowClick();
        QCOMPARE(run.journal(), QStringList({"beep", "notice:Cross Tab. completed. "}));
        // Trace: Rom, ROM and rom with ab, AB and ab make one row with 3 under ab. Pisa counts 1
        // under ab (from AB) and 1 under x, and Rom has nothing under x.
        QCOMPARE(gridText(*run.dialog().DBGridCross->model()).join('\n').toLower(),
                 QStringList({"ort|ab|x", "pisa|1|1", "rom|3|"}).join('\n'));
    }

    // The @ in the template becomes the type text, here Turnusablesung. Grouping the four rows by
    // ANLAGE leaves three installations.
    void placeholdersTakeTheTypeTextAndTable()
    {
        CrossTabRun run(pellmor::test::miniatureSchemaSql(),
                        "SELECT ANLAGE, '@' AS T, COUNT(*) AS N FROM # GROUP BY ANLAGE\n");
        run.dialog().ButtonShowClick();
        QCOMPARE(run.dialog().DBGridCross->model()->index(0, 1).data().toString(), QString("Turnusablesung"));
        QCOMPARE(run.dialog().CrossRowCount, 3);
    }

    // Without konf1.txt, the template becomes SELECT * FROM te614, which gives three rows.
    void aMissingTemplateListsTe614()
    {
        CrossTabRun run(pellmor::test::miniatureSchemaSql());
        TCrossTab& d = run.dialog();
        QCOMPARE(d.Memo1->text(), std::string("SELECT * FROM te614\r"));
        d.ButtonShowClick();
        QCOMPARE(d.DBGridCross->model()->rowCount(), 3);
        // A result without ANLAGE: every row goes to TMP2 as empty text.
        QCOMPARE(column(run.program.database, "SELECT quote(ANLAGE) FROM TMP2"), std::string("'','',''"));
        QCOMPARE(run.journal(), QStringList({"beep", "notice:Cross Tab. completed. "}));
    }

    // A rejected query logs the reason with the engine's code and the SQL that was sent. On the
    // server, names are quoted and the code is an SQLSTATE; on the file database, the SQL goes as
    // written. An empty result logs nothing.
    void rejectedAndEmptyResults_data()
    {
        QTest::addColumn<QString>("konf1");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("logged"); // what the warning line gives, if any
        QTest::newRow("rejected query") << "SELECT nonsense FROM #\r\n" << 0
                                        << (pellmor::test::testsRunOnServer()
                                                ? QStringList{"no column, table or saved query named [nonsense]",
                                                              "[SQLSTATE 42703]",
                                                              "SQL: SELECT \"nonsense\" AS \"nonsense\" FROM \"eableablg1\""}
                                                : QStringList{"no column, table or saved query named [nonsense]",
                                                              "[engine code 1]",
                                                              "SQL: SELECT nonsense FROM eableablg1"});
        // Never sent half-read: the reader's refusal names where it stopped.
        QTest::newRow("unreadable query")
            << "TRANSFORM Count(*)\r\nSELECT ANLAGE FROM # GROUP BY ANLAGE PIVOT\r\n" << 0
            << QStringList{"The query cannot be read: line 3, column 1: expected an expression after 'PIVOT', found the end",
                           "SQL: TRANSFORM Count(*)"};
        QTest::newRow("empty result") << "SELECT ANLAGE, SPARTE, ADAT FROM # WHERE 0\r\n" << 3 << QStringList{};
    }

    // TMP2 starts with the row 'old', so a failure, which must leave TMP2 alone, can be told apart
    // from an empty result, which empties it.
    void rejectedAndEmptyResults()
    {
        QFETCH(QString, konf1);
        QFETCH(int, columns);
        QFETCH(QStringList, logged);
        CrossTabRun run(pellmor::test::miniatureSchemaSql() + "CREATE TABLE TMP2 (ANLAGE varchar(20)); INSERT INTO TMP2 VALUES ('old');",
                        konf1.toStdString().c_str());
        TCrossTab& d = run.dialog();
        pellmor::test::LogCapture log;
        d.ButtonShowClick();
        // The log has the engine's reason with its code and the SQL that was
        // sent; the box has the reason under the step that failed.
        const QStringList why = log.matching({"ignored error in ADODataSetObj2 open"});
        // A failure logs exactly one ignored-error line; an empty result logs none.
        QCOMPARE(why.size(), logged.isEmpty() ? 0 : 1);
        for (const QString& part : logged)
            QVERIFY2(why[0].contains(part), qPrintable(why[0]));
        QCOMPARE(d.DBGridCross->model()->rowCount(), 0);
        // An empty result keeps its three columns, and a rejected or unreadable query leaves the
        // grid with none.
        QCOMPARE(d.DBGridCross->model()->columnCount(), columns);
        QCOMPARE(d.CrossRowCount, 0);
        if (logged.isEmpty()) {
            // An empty result empties TMP2; it has nothing to say.
            QCOMPARE(queryRows(run.program.database, "SELECT count(*) FROM TMP2").at(0).at(0), std::string("0"));
            QCOMPARE(run.journal(), QStringList({"beep"}));
        } else {
            // A failure leaves TMP2 as the last good Show wrote it.
            QCOMPARE(queryRows(run.program.database, "SELECT ANLAGE FROM TMP2").at(0).at(0), std::string("old"));
            QCOMPARE(run.journal().size(), 2);
            QCOMPARE(run.journal()[0], QString("beep"));
            QVERIFY2(run.journal()[1].startsWith("error:Cross Tab. not possible !\n" + logged[0]),
                     qPrintable(run.journal()[1]));
        }
        // Whether the query failed or came back empty, the last two buttons stay off.
        QCOMPARE(buttons(d), QString("SO--"));
    }

    // A single-column result still gets the 120-pixel width that the worked example shows for
    // column 2.
    void fewerThanThreeColumnsGetTheirWidths()
    {
        CrossTabRun run(pellmor::test::miniatureSchemaSql(), "SELECT ANLAGE FROM #\r\n");
        run.dialog().ButtonShowClick();
        QCOMPARE(run.dialog().DBGridCross->columnWidth(0), 120);
        QCOMPARE(run.dialog().CrossRowCount, 4);
    }

    // The boundary: exactly 1,000,000 rows read as plainly completed, and one more row adds the
    // cut-off warning.
    void cutsOffBeyondOneMillion_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("message");
        QTest::newRow("exactly 1,000,000") << 1'000'000 << "notice:Cross Tab. completed. ";
        QTest::newRow("1,000,001") << 1'000'001
                                   << "notice:Cross Tab. completed. Attention: More than 1 Mio. Datasets! Cut off beyond that.";
    }

    // The grid and CrossRowCount keep every row. TMP2 stops after the first million, and ORDER BY
    // N means these are N 1 to 1,000,000, so the largest ANLAGE is '0001000000'. In both rows, the
    // check dialog's AnlagenTMP2 has an entry at index 1,000,001, and it is empty.
    void cutsOffBeyondOneMillion()
    {
        QFETCH(int, rows);
        QFETCH(QString, message);
        CrossTabRun run(bigTableSql(rows), "SELECT ANLAGE, N, M FROM big ORDER BY N\r\n");
        TCrossTab& d = run.dialog();
        d.ButtonShowClick();
        QCOMPARE(d.CrossRowCount, rows);
        QCOMPARE(d.DBGridCross->model()->rowCount(), rows); // the grid shows every row
        QCOMPARE(run.journal(), QStringList({"beep", message}));
        const auto tmp2 = queryRows(run.program.database, "SELECT count(*), min(ANLAGE), max(ANLAGE) FROM TMP2").at(0);
        QCOMPARE(tmp2, std::vector<std::string>({"1000000", "0000000001", "0001000000"}));
        QCOMPARE(run.program.check->AnlagenTMP2.at(1'000'001), std::string());
    }

    // A view with only a column X cannot be opened as TMP2. A view that does have ANLAGE opens but
    // takes no rows, so all five installations fail.
    void anUnwritableTMP2IsReportedOnce_data()
    {
        QTest::addColumn<QString>("tmp2");
        QTest::addColumn<QString>("report");
        QTest::newRow("no TMP2 can be opened") << "CREATE VIEW TMP2 AS SELECT 1 AS X;" << "notice:TMP2 does not exist.";
        QTest::newRow("TMP2 refuses rows") << "CREATE VIEW TMP2 AS SELECT DISTINCT ABLESART AS ANLAGE FROM te614;"
                                           << "error:5 of 5 installations could not be written to TMP2.";
    }

    // The journal holds a beep, a single report and a beep, so the failure is reported once and
    // not once per row. The five rows stay in the grid, and the last two buttons stay off.
    void anUnwritableTMP2IsReportedOnce()
    {
        QFETCH(QString, tmp2);
        QFETCH(QString, report);
        CrossTabRun run(bigTableSql(5) + tmp2.toStdString(), "SELECT ANLAGE, N, M FROM big\r\n");
        TCrossTab& d = run.dialog();
        d.ButtonShowClick();
        QCOMPARE(run.journal().size(), 3);
        QCOMPARE(run.journal()[0], QString("beep"));
        QVERIFY2(run.journal()[1].startsWith(report), qPrintable(run.journal()[1]));
        QCOMPARE(run.journal()[2], QString("beep"));
        QCOMPARE(d.CrossRowCount, 5);
        QCOMPARE(d.DBGridCross->model()->rowCount(), 5); // the result itself is not lost
        QCOMPARE(buttons(d), QString("SO--"));
    }

    // PELLMOR_SPREADSHEET names a program that does not exist, so the export fails with a box
    // naming that path. The variable is unset straight after, so it cannot reach other steps. The
    // buttons and the hidden wait label end as they were after Show.
    void aFailedExportRestoresTheButtons()
    {
        CrossTabRun run(pellmor::test::miniatureSchemaSql(), "SELECT * FROM #\r\n");
        TCrossTab& d = run.dialog();
        d.ButtonShowClick();
        run.program.desktop.journal.clear();
        qputenv("PELLMOR_SPREADSHEET", "/nonexistent/calc");
        d.ButtonDownClick();
        qunsetenv("PELLMOR_SPREADSHEET");
        QCOMPARE(run.journal().size(), 1);
        QVERIFY2(run.journal()[0].startsWith("error:Download to Excel not possible !\n\r")
                     && run.journal()[0].contains("/nonexistent/calc"),
                 qPrintable(run.journal()[0]));
        QCOMPARE(buttons(d), QString("SOGA"));
        QVERIFY(d.LabelWarten->isHidden());
    }

    // The script runs inside the modal call to the cross tab and acts in the user's place,
    // clicking Show and then OK. The four rows of the miniature table reach TMP2, and the journal
    // shows the dialog opening before the Show messages.
    void theCheckDialogOpensItModally()
    {
        CrossTabRun run(pellmor::test::miniatureSchemaSql(), "SELECT * FROM #\r\n");
        TCheckAuditAction& check = *run.program.check;
        run.program.desktop.scripts["CrossTab"] = [](pellmor::ui::Form& form) {
            auto& crossTab = static_cast<TCrossTab&>(form);
            crossTab.ButtonShowClick();
            crossTab.ButtonOKClick();
        };
        check.ButtonCrossClick();
        QCOMPARE(run.journal(), QStringList({"show:CrossTab", "beep", "notice:Cross Tab. completed. "}));
        QCOMPARE(queryRows(run.program.database, "SELECT count(*) FROM TMP2").at(0).at(0), std::string("4"));
        // Back in the check dialog: OK, Check (a table is selected); Details
        // and Cross need a current installation, which no check run has given.
        QCOMPARE(buttons(check), QString("OK---"));
        QVERIFY(check.LabelWarten->isHidden());
    }
};

QTEST_MAIN(CrossTabTest)
#include "test_cross_tab.moc"
