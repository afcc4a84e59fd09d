// A step whose query cannot be read or is refused by the engine says so: one
// error box with the step and the reason, an empty grid, the buttons as after
// an empty result, and an entry in the audit trail marked failed without a
// result digest. Driven by mouse clicks on the real dialogs.
#include "support/DialogDriving.h"
#include "support/ButtonStates.h"
#include "support/FullDisk.h"
#include "support/ProgramFixture.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"
#include "export/Download.h"
#include "ui/CheckAuditAction.h"
#include "ui/Cross2.h"
#include "ui/CrossTab.h"
#include "ui/RelData.h"
#include "ui/kit/DBGrid.h"

#include <QtTest>

#include <functional>

using pellmor::test::buttons;
using pellmor::test::ProgramFixture;

using pellmor::test::showActive;
using pellmor::test::click;

namespace {

// Adds a table holding only ANLAGE, so a check on it fails at the grouping by ABLESTYP.
const std::string kReadings = pellmor::test::miniatureSchemaSql() + "CREATE TABLE eonlyanlage (ANLAGE varchar(10));";

// Writes both cross-tab queries into the working folder and sets the download folder before the
// program starts on the table. Tests that need a broken query pass it as konf1 or konf2.
struct Program {
    explicit Program(const std::string& table = "eableablg1", const char* konf1 = "SELECT ANLAGE FROM #\r\n",
                     const char* konf2 = "SELECT ANLAGE FROM TMP2\r\n")
        : program(kReadings), table_(QString::fromStdString(table))
    {
        program.dir.write("konf1.txt", konf1);
        program.dir.write("konf2.txt", konf2);
        pellmor::exporting::setDownloadDirectory(program.dir.file("Downloads"));
        program.startOnTable(table);
    }
    // Clears the download folder so no later test writes into this run's folder.
    ~Program() { pellmor::exporting::setDownloadDirectory({}); }

    TCheckAuditAction& check() { return *program.check; }
    // The check dialog on screen and the table clicked in its list.
    void chooseTable()
    {
        // QVERIFY in a void helper returns only from this helper. The calling test keeps running
        // and fails at its next check.
        QVERIFY(showActive(check()));
        QListWidget* list = check().ListBox2;
        // value(0) yields a null pointer when the name is not in the list, and the QVERIFY below
        // catches that.
        QListWidgetItem* item = list->findItems(table_, Qt::MatchExactly).value(0);
        QVERIFY(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
    // Then Check.
    void runCheck()
    {
        chooseTable();
        click(check().ButtonCheck);
    }
    // The box of the one failure, split at its first line.
    std::pair<QString, QString> failure()
    {
        const QStringList errors = program.desktop.errors;
        if (errors.size() != 1)
            return {"(" + QString::number(errors.size()) + " error boxes: " + errors.join(" | ") + ")", {}};
        const qsizetype cut = errors[0].indexOf('\n');
        return {errors[0].left(cut), errors[0].mid(cut + 1)};
    }
    // The last entry of the trail: action, outcome, whether it has a reason, whether it has a digest.
    QStringList lastEntry()
    {
        // Ordered by descending ID, so the front row is the newest entry. No entries give an empty
        // list.
        const auto rows = pellmor::test::queryRows(
            program.database, "SELECT ACTION, OUTCOME, CASE WHEN FAILURE IS NULL THEN 'no reason' ELSE 'reason' END, "
                              "CASE WHEN RESULT_SHA256 IS NULL THEN 'no digest' ELSE 'digest' END "
                              "FROM PELLMOR_HISTORY ORDER BY ID DESC");
        QStringList entry;
        if (!rows.empty())
            for (const std::string& value : rows.front())
                entry << QString::fromStdString(value);
        return entry;
    }
    ProgramFixture program;

private:
    QString table_;
};

// The engine's own words, with the server's SQLSTATE.
void verifyEngineReason(const QString& reason, const QString& names)
{
    QVERIFY2(reason.contains(names, Qt::CaseInsensitive), qPrintable(reason));
    if (pellmor::test::testsRunOnServer())
        QVERIFY2(reason.contains("SQLSTATE"), qPrintable(reason));
}

} // namespace

class FailedStepsTest : public QObject {
    Q_OBJECT

private slots:
    void aCheckTheEngineRefusesSaysSo()
    {
        Program run("eonlyanlage"); // no ABLESTYP to group by
        run.runCheck();
        const auto [step, reason] = run.failure();
        QCOMPARE(step, QString("Check not possible !"));
        verifyEngineReason(reason, "ABLESTYP");
        QCOMPARE(run.check().DBGrid2->model()->rowCount(), 0);
        QCOMPARE(buttons(run.check()), QString("OK---"));
        QCOMPARE(run.lastEntry(), QStringList({"check", "failed", "reason", "no digest"}));
    }

    void f1WithoutATableLeavesDetailsAndCrossTabOff()
    {
        ProgramFixture program(kReadings);
        QVERIFY(program.start());
        TCheckAuditAction& d = *program.check;
        QVERIFY(showActive(d));
        QCOMPARE(d.Label12->text(), QString());
        QTest::keyClick(&d, Qt::Key_F1);
        // Without a table, F1 leaves every button but OK disabled.
        QCOMPARE(buttons(d), QString("O----"));
        QCOMPARE(program.desktop.modalShows, QStringList()); // no second cross tab on no table
        // On SQLite the trail's table is made by its first entry.
        const std::string count = pellmor::test::testsRunOnServer() ? "SELECT count(*) FROM PELLMOR_HISTORY"
                                  : "SELECT count(*) FROM sqlite_master WHERE name = 'PELLMOR_HISTORY'";
        QCOMPARE(pellmor::test::queryRows(program.database, count), std::vector<std::vector<std::string>>({{"0"}}));
    }

    // With a table, F1 leaves Details and Cross Tab. as the check run leaves
    // them: on only while an installation is current.
    void f1WithATableFollowsTheCheckRunsRule_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("after");
        QTest::newRow("no check yet") << false << "OK---";
        QTest::newRow("after a check that found installations") << true << "OKDC-";
    }

    void f1WithATableFollowsTheCheckRunsRule()
    {
        QFETCH(bool, checked);
        QFETCH(QString, after);
        Program run;
        if (checked)
            run.runCheck();
        else
            run.chooseTable();
        QCOMPARE(run.check().Label12->text(), QString("eableablg1"));
        QTest::keyClick(&run.check(), Qt::Key_F1);
        // F1 opens the second cross tab modally once a table is chosen.
        QCOMPARE(run.program.desktop.modalShows, QStringList({"FormCross2"}));
        QCOMPARE(buttons(run.check()), after);
    }

    void detailsTheEngineRefusesSaySo()
    {
        Program run;
        run.runCheck();
        QCOMPARE(run.check().CheckRowCount, 2);
        // Drops the type table after a successful check, so the details query's LEFT JOIN on te614
        // is refused.
        pellmor::test::runSql(run.program.database, "DROP TABLE te614");
        click(run.check().ButtonDetails);
        const auto [step, reason] = run.failure();
        QCOMPARE(step, QString("Details not possible !"));
        verifyEngineReason(reason, "te614");
        QCOMPARE(run.check().DBGrid3->model()->rowCount(), 0);
        QCOMPARE(buttons(run.check()), QString("OKD--"));
        QCOMPARE(run.lastEntry(), QStringList({"details", "failed", "reason", "no digest"}));
    }

    void aCrossTabThatCannotRunSaysWhy_data()
    {
        QTest::addColumn<QString>("konf1");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("unreadable") << "SELECT ANLAGE\r\nFROM # WHERE ANLAGE = = '1'\r\n"
                                    << "The query cannot be read: line 2, column";
        QTest::newRow("refused") << "SELECT NOSUCH FROM #\r\n" << "NOSUCH";
    }

    void aCrossTabThatCannotRunSaysWhy()
    {
        QFETCH(QString, konf1);
        QFETCH(QString, reasonPart);
        Program run("eableablg1", qPrintable(konf1));
        TCrossTab& d = *run.program.crossTab;
        QVERIFY(showActive(d));
        click(d.ButtonShow);
        const auto [step, reason] = run.failure();
        QCOMPARE(step, QString("Cross Tab. not possible !"));
        QVERIFY2(reason.contains(reasonPart, Qt::CaseInsensitive), qPrintable(reason));
        QCOMPARE(run.program.desktop.notices, QStringList()); // no "completed"
        QCOMPARE(d.DBGridCross->model()->rowCount(), 0);
        // The cross tab's buttons stay as after an empty result.
        QCOMPARE(buttons(d), QString("SO--"));
        QCOMPARE(run.lastEntry(), QStringList({"cross tab", "failed", "reason", "no digest"}));
    }

    // A result beyond what memory keeps goes to a temporary file; when the
    // disk is full, the step that asked for the rows fails with the file's
    // reason, never with a grid of the rows kept so far.
    void aCrossTabWhoseResultCannotBeKeptSaysWhy()
    {
        // Six copies of the same ten-row table joined with each other give 10^6 rows. Each row has
        // six 50-character values, about 300 MB in all, far beyond the 1 MiB limit set below.
        Program run("eableablg1", "SELECT a.n, b.n, c.n, d.n, e.n, f.n FROM wide AS a, wide AS b, wide AS c, wide AS d,"
                                  " wide AS e, wide AS f\r\n");
        std::string values;
        // The letters a through j give ten values of 50 characters each.
        for (char letter = 'a'; letter < 'k'; ++letter)
            values += std::string(values.empty() ? "" : ",") + "('" + std::string(50, letter) + "')";
        pellmor::test::runSql(run.program.database, "CREATE TABLE wide (n varchar(60)); INSERT INTO wide VALUES " + values);
        const pellmor::test::TempDir temporary;
        // Points temporary files at a folder this test owns, so the expected path below is known.
        const pellmor::test::TemporaryFolder folder(temporary.path());
        TCrossTab& d = *run.program.crossTab;
        QVERIFY(showActive(d));
        {
            // The size limit of 1,048,576 bytes is held only for the click. The closing brace
            // lifts it before the checks run.
            const pellmor::test::FileSizeLimit limit(1 << 20);
            click(d.ButtonShow);
        }
        const auto [step, reason] = run.failure();
        QCOMPARE(step, QString("Cross Tab. not possible !"));
        const QString expected = "The result could not be kept: writing its temporary file in "
                                 + QString::fromStdString(temporary.path().string()) + " failed: ";
        QVERIFY2(reason.startsWith(expected), qPrintable(reason));
        QCOMPARE(d.DBGridCross->model()->rowCount(), 0);
        QCOMPARE(buttons(d), QString("SO--"));
        QCOMPARE(run.lastEntry(), QStringList({"cross tab", "failed", "reason", "no digest"}));
    }

    void aSecondCrossTabThatCannotRunIsNotAnEmptyTMP2_data()
    {
        QTest::addColumn<QString>("konf2");
        QTest::addColumn<QString>("reasonPart");
        QTest::addColumn<bool>("engineReason"); // with SQLSTATE on the server
        QTest::newRow("unreadable") << "SELECT ANLAGE FROM TMP2 WHERE ANLAGE = = '1'\r\n"
                                    << "The query cannot be read: line 1, column" << false;
        QTest::newRow("refused") << "SELECT NOSUCH FROM te614\r\n" << "NOSUCH" << true;
    }

    void aSecondCrossTabThatCannotRunIsNotAnEmptyTMP2()
    {
        QFETCH(QString, konf2);
        QFETCH(QString, reasonPart);
        QFETCH(bool, engineReason);
        Program run("eableablg1", "SELECT ANLAGE FROM #\r\n", qPrintable(konf2));
        TFormCross2& d = *run.program.cross2;
        QVERIFY(showActive(d));
        // Resetting the result first shows that Accepted below was set by this click.
        d.setResult(0);
        click(d.ButtonShow);
        const auto [step, reason] = run.failure();
        QCOMPARE(step, QString("2. Rel. Cross Tab. not possible !"));
        QVERIFY2(reason.contains(reasonPart, Qt::CaseInsensitive), qPrintable(reason));
        if (engineReason)
            verifyEngineReason(reason, reasonPart);
        QCOMPARE(run.program.desktop.notices, QStringList()); // not "TMP2 is empty"
        QCOMPARE(d.result(), int(QDialog::Accepted)); // it closes as after an empty result
        QCOMPARE(run.lastEntry(), QStringList({"second cross tab", "failed", "reason", "no digest"}));
    }

    void theTrailListsFailedStepsThatCannotBeVerified()
    {
        // Both the check on eonlyanlage and the cross tab with the unreadable konf1 fail, leaving
        // two failed entries in the trail.
        Program run("eonlyanlage", "SELECT ANLAGE FROM # WHERE ANLAGE = = '1'\r\n");
        run.runCheck();
        TCrossTab& crossTab = *run.program.crossTab;
        QVERIFY(showActive(crossTab));
        click(crossTab.ButtonShow);
        QCOMPARE(run.program.desktop.errors.size(), 2);

        const QString konf = QString::fromStdString(run.program.dir.file("konf.ini").string());
        // The history tool reads the same trail through konf.ini. Filtering by outcome must list
        // both failed steps and keep the failed cross tab out of the succeeded list.
        const auto listed = pellmor::test::runToolProcess(PELLMOR_KONF_PATH, {"history", "--konf", konf, "--outcome", "failed"});
        QCOMPARE(listed.exitCode, 0);
        const QString listing = QString::fromUtf8(listed.out);
        QVERIFY2(listing.contains("check") && listing.contains("cross tab") && listing.contains("line 1, column"),
                 qPrintable(listing));
        const auto succeeded = pellmor::test::runToolProcess(PELLMOR_KONF_PATH, {"history", "--konf", konf, "--outcome", "succeeded"});
        QCOMPARE(succeeded.exitCode, 0);
        QVERIFY2(!QString::fromUtf8(succeeded.out).contains("cross tab"), succeeded.out.constData());

        const std::string last = pellmor::test::queryRows(run.program.database, "SELECT max(ID) FROM PELLMOR_HISTORY").at(0).at(0);
        const auto verified =
            pellmor::test::runToolProcess(PELLMOR_KONF_PATH, {"history", "--konf", konf, "--verify", QString::fromStdString(last)});
        // The newest entry is the failed cross tab. Verifying it exits with 2, since there is no
        // digest to recompute.
        QCOMPARE(verified.exitCode, 2);
        QVERIFY2(QString::fromUtf8(verified.out + verified.err).contains("failed then"), (verified.out + verified.err).constData());
    }

    // On a server whose administrator requires the trail, a step whose entry
    // cannot be written shows no result and says why; here the trail's table
    // takes no more entries.
    void anUnrecordedStepShowsNothingWhenTheTrailIsRequired_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("fixedText");
        QTest::newRow("check") << "check" << "Check not possible !";
        QTest::newRow("details") << "details" << "Details not possible !";
        QTest::newRow("cross tab") << "cross tab" << "Cross Tab. not possible !";
        QTest::newRow("second cross tab") << "second cross tab" << "2. Rel. Cross Tab. not possible !";
        QTest::newRow("download") << "download" << "Download not possible !";
    }

    void anUnrecordedStepShowsNothingWhenTheTrailIsRequired()
    {
        if (!pellmor::test::testsRunOnServer())
            QSKIP("a setting of a server's trail");
        QFETCH(QString, step);
        QFETCH(QString, fixedText);
        Program run;
        // The steps before the one tried are recorded as ever.
        run.runCheck();
        // Steps after the details need TMP2, so the cross tab runs first while the trail still
        // accepts entries. Its notice is cleared so it does not count against the step tried.
        if (step != "check" && step != "details") {
            QVERIFY(showActive(*run.program.crossTab));
            click(run.program.crossTab->ButtonShow);
            run.program.desktop.notices.clear();
        }
        // A refused step has not rewritten its scratch table first.
        const std::string scratch = step == "check" || step == "details" ? "tmp1" : "tmp2";
        // Puts a marker row in the scratch table, makes the trail required, and adds an
        // always-false constraint to the trail's table. NOT VALID skips the rows already there, so
        // only new entries are refused.
        pellmor::test::runSql(run.program.database,
                              "INSERT INTO " + scratch + " VALUES ('kept before');"
                              "UPDATE pellmor.pellmor_settings SET trail_required = true;"
                              "ALTER TABLE pellmor.pellmor_history ADD CONSTRAINT full_up CHECK (false) NOT VALID");
        // Starting at -1 makes a branch that never sets the count fail the comparison.
        int rowsShown = -1;
        if (step == "check") {
            run.runCheck();
            rowsShown = run.check().DBGrid2->model()->rowCount();
        } else if (step == "details") {
            click(run.check().ButtonDetails);
            rowsShown = run.check().DBGrid3->model()->rowCount();
        } else if (step == "cross tab") {
            TCrossTab& d = *run.program.crossTab;
            QVERIFY(showActive(d));
            click(d.ButtonShow);
            rowsShown = d.DBGridCross->model()->rowCount();
        } else if (step == "second cross tab") {
            TFormCross2& d = *run.program.cross2;
            QVERIFY(showActive(d));
            d.setResult(0);
            click(d.ButtonShow);
            rowsShown = d.DBGrid1->model()->rowCount();
            QCOMPARE(d.result(), int(QDialog::Accepted));
        } else {
            TFormRelData& d = *run.program.relData;
            QVERIFY(showActive(d));
            click(d.ButtonShow);
            // A download has no grid. Instead, the Downloads folder must be absent or empty.
            rowsShown = 0;
            const auto downloads = run.program.dir.file("Downloads");
            QVERIFY(!std::filesystem::exists(downloads) || std::filesystem::is_empty(downloads));
        }
        const auto [shownStep, reason] = run.failure();
        QCOMPARE(shownStep, fixedText);
        QVERIFY2(reason.startsWith("The audit trail is required, and this step could not be recorded in it: ")
                     && reason.contains("full_up"),
                 qPrintable(reason));
        QCOMPARE(rowsShown, 0);
        QCOMPARE(run.program.desktop.notices, QStringList()); // no "completed"
        // The marker row is still there, so the refused step did not rewrite its scratch table.
        QCOMPARE(pellmor::test::queryRows(run.program.database,
                                          "SELECT count(*) FROM " + scratch + " WHERE anlage = 'kept before'"),
                 (std::vector<std::vector<std::string>>{{"1"}}));
    }

    void aDownloadTheEngineRefusesWritesNoFile()
    {
        // Without a cross tab, TMP2 does not exist and the engine refuses the download query.
        Program run; // no cross tab yet: TMP2 does not exist
        TFormRelData& d = *run.program.relData;
        QVERIFY(showActive(d));
        click(d.ButtonShow);
        const auto [step, reason] = run.failure();
        QCOMPARE(step, QString("Download not possible !"));
        verifyEngineReason(reason, "TMP2");
        QVERIFY(!std::filesystem::exists(run.program.dir.file("Downloads")));
        // Both buttons stay enabled after the failure, so the download can be tried again.
        QVERIFY(d.ButtonShow->isEnabled() && d.ButtonOK->isEnabled());
        QCOMPARE(run.lastEntry(), QStringList({"download", "failed", "reason", "no digest"}));
    }
};

QTEST_MAIN(FailedStepsTest)
#include "test_failed_steps.moc"
