// The program on a server that is restarted or stopped between two steps, on
// a server of this test alone: after a restart the next step runs on a new
// session with the rows of the data as they are now; with the server still
// down it fails with its box, keeps the scratch tables and the earlier
// download, and its failed entry is remembered as a gap of the trail.
#include "export/Download.h"
#include "support/DialogDriving.h"
#include "support/PrivatePgServer.h"
#include "support/ProgramFixture.h"
#include "support/TestDatabase.h"
#include "trail/TrailGap.h"
#include "ui/CheckAuditAction.h"
#include "ui/Cross2.h"
#include "ui/CrossTab.h"
#include "ui/RelData.h"
#include "ui/kit/DBGrid.h"

#include <QtTest>

#include <fstream>
#include <memory>

using pellmor::test::PrivatePgServer;
using pellmor::test::ProgramFixture;
using Rows = std::vector<std::vector<std::string>>;

using pellmor::test::showActive;
using pellmor::test::click;

namespace {

constexpr char kDownloadName[] = "eableablg_target_eableablg1_red.csv";

// The program on table eableablg1 after a check and a cross tab of every
// installation of the table: TMP1 and TMP2 hold their rows.
struct Program {
    Program()
        : program(pellmor::test::miniatureSchemaSql())
    {
        program.dir.write("konf1.txt", "SELECT ANLAGE FROM #\r\n");
        program.dir.write("konf2.txt", "SELECT ANLAGE FROM TMP2\r\n");
        pellmor::exporting::setDownloadDirectory(program.dir.file("Downloads"));
        program.startOnTable("eableablg1");
        // Shown, the dialog starts afresh: the table is clicked in its list.
        QVERIFY(showActive(*program.check));
        QListWidget* list = program.check->ListBox2;
        QListWidgetItem* item = list->findItems("eableablg1", Qt::MatchExactly).value(0);
        QVERIFY(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        click(program.check->ButtonCheck);
        QVERIFY(showActive(*program.crossTab));
        click(program.crossTab->ButtonShow);
        program.crossTab->hide();
        ready = program.desktop.errors.isEmpty();
        program.desktop.journal.clear();
        program.desktop.errors.clear();
        program.desktop.notices.clear();
    }
    ~Program() { pellmor::exporting::setDownloadDirectory({}); }

    Rows rows(const std::string& sql) { return pellmor::test::queryRows(program.database, sql); }
    Rows scratchTables()
    {
        Rows both = rows("SELECT ANLAGE FROM TMP1 ORDER BY ANLAGE");
        both.push_back({"--"});
        for (auto& row : rows("SELECT ANLAGE FROM TMP2 ORDER BY ANLAGE"))
            both.push_back(row);
        return both;
    }
    std::filesystem::path download() const { return program.dir.file("Downloads") / kDownloadName; }

    // Runs the step through its dialog's button.
    void runStep(const QString& step)
    {
        if (step == "check") {
            QVERIFY(showActive(*program.check));
            click(program.check->ButtonCheck);
        } else if (step == "cross tab") {
            QVERIFY(showActive(*program.crossTab));
            click(program.crossTab->ButtonShow);
        } else if (step == "second cross tab") {
            QVERIFY(showActive(*program.cross2));
            click(program.cross2->ButtonShow);
        } else {
            QVERIFY(showActive(*program.relData));
            click(program.relData->ButtonShow);
        }
    }

    ProgramFixture program;
    bool ready = false;
};

} // namespace

class ServerRestartTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PrivatePgServer> server_;

private slots:
    void initTestCase()
    {
        QVERIFY(pellmor::test::testsRunOnServer());
        server_ = std::make_unique<PrivatePgServer>();
    }

    // A test that failed with the server down leaves it running for the next.
    void cleanup() { server_->resumeIfHalted(); }

    void cleanupTestCase() { server_.reset(); }

    void stepsOfADialog_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("failedText");
        QTest::newRow("check") << "check" << "Check not possible !";
        QTest::newRow("cross tab") << "cross tab" << "Cross Tab. not possible !";
        QTest::newRow("second cross tab") << "second cross tab" << "2. Rel. Cross Tab. not possible !";
        QTest::newRow("download") << "download" << "Download not possible !";
    }

    void aStepAfterARestartRunsOnANewSession_data() { stepsOfADialog_data(); }

    void aStepAfterARestartRunsOnANewSession()
    {
        QFETCH(QString, step);
        Program run;
        QVERIFY(run.ready);
        // Data the step must see: it reads the table anew.
        pellmor::test::runSql(run.program.database,
                              "INSERT INTO eableablg1 VALUES ('4000000004','01','100000000005','01','01','01',"
                              "'2024-04-01',5,'01');");
        server_->restart();

        run.runStep(step);
        QCOMPARE(run.program.desktop.errors, QStringList());
        if (step == "check") {
            QCOMPARE(run.program.check->CheckRowCount, 3);
            QCOMPARE(run.rows("SELECT ANLAGE FROM TMP1 ORDER BY ANLAGE"),
                     (Rows{{"4000000001"}, {"4000000002"}, {"4000000004"}}));
        } else if (step == "cross tab") {
            QCOMPARE(run.program.crossTab->CrossRowCount, 5);
            QCOMPARE(run.rows("SELECT count(*), count(DISTINCT ANLAGE) FROM TMP2"), (Rows{{"5", "4"}}));
        } else if (step == "second cross tab") {
            QCOMPARE(run.program.cross2->Cross2RowCount, 4);
        } else {
            const std::string file = pellmor::test::readFileBytes(run.download());
            const Rows joined = run.rows("SELECT count(*) FROM TMP2 LEFT JOIN eableablg1 ON TMP2.ANLAGE = eableablg1.ANLAGE");
            QCOMPARE(std::to_string(std::count(file.begin(), file.end(), '\n') - 1), joined.at(0).at(0));
            QVERIFY2(file.find("\r\n4000000002;100000000003;") != std::string::npos, file.c_str());
        }
        // The step's entry reached the trail on the new session.
        QVERIFY(!pellmor::data::takeTrailGap());
        QCOMPARE(run.rows("SELECT OUTCOME FROM PELLMOR_HISTORY ORDER BY ID DESC").at(0), std::vector<std::string>{"succeeded"});
    }

    void aStepWithTheServerDownFailsAndKeepsWhatWasThere_data() { stepsOfADialog_data(); }

    void aStepWithTheServerDownFailsAndKeepsWhatWasThere()
    {
        QFETCH(QString, step);
        QFETCH(QString, failedText);
        Program run;
        QVERIFY(run.ready);
        const Rows scratch = run.scratchTables();
        QCOMPARE(scratch.size(), std::size_t(2 + 4 + 1));
        std::filesystem::create_directories(run.download().parent_path());
        const std::string earlier = "an earlier download\r\n";
        std::ofstream(run.download(), std::ios::binary) << earlier;
        QVERIFY(!pellmor::data::takeTrailGap());
        server_->halt();

        run.runStep(step);
        const QStringList errors = run.program.desktop.errors;
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(failedText + "\n"), qPrintable(errors[0]));
        QVERIFY2(errors[0].contains("A new session with the server could not be begun"), qPrintable(errors[0]));
        if (step == "download") {
            QVERIFY2(errors[0].contains(QString("The file %1 was not written. The one of that name in %2 is from an "
                                                "earlier run.")
                                            .arg(kDownloadName, QString::fromStdString(run.download().parent_path().string()))),
                     qPrintable(errors[0]));
        }
        // Neither "completed" nor an empty TMP2: nothing but the box.
        QCOMPARE(run.program.desktop.notices, QStringList());
        // The entry could not be written to the stopped server: the gap records the step.
        const auto gap = pellmor::data::takeTrailGap();
        QVERIFY(gap);
        QCOMPARE(gap->steps, 1);

        server_->resume();
        QCOMPARE(run.scratchTables(), scratch);
        QCOMPARE(pellmor::test::readFileBytes(run.download()), earlier);
        QCOMPARE(run.rows("SELECT count(*) FROM PELLMOR_HISTORY WHERE OUTCOME = 'failed'"), (Rows{{"0"}}));
    }
};

QTEST_MAIN(ServerRestartTest)
#include "test_server_restart.moc"
