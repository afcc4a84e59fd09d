// The audit trail through the real dialogs: each step of an auditor's day
// leaves exactly one entry in PELLMOR_HISTORY with its fields, the download
// its file's size and SHA-256; a trail that cannot be written never stops
// the step.
#include "check/CheckQueries.h"
#include "export/Download.h"
#include "support/FileLockHolder.h"
#include "support/LogCapture.h"
#include "support/ProgramFixture.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "trail/TrailGap.h"
#include "ui/CheckAuditAction.h"
#include "ui/Cross2.h"
#include "ui/CrossTab.h"
#include "ui/DbAccess.h"
#include "ui/Pellmor.h"
#include "ui/RelData.h"

#include <QtTest>

#include <optional>

using pellmor::test::ProgramFixture;
using pellmor::test::queryRows;

namespace {

using Rows = std::vector<std::vector<std::string>>;

struct Day {
    explicit Day(const std::string& extraSql = {})
        : program(pellmor::test::miniatureSchemaSql() + extraSql)
    {
        program.dir.write("konf1.txt", "SELECT #.ANLAGE, #.ABLESTYP FROM # WHERE #.ABLESTYP = '01'\r\n");
        program.dir.write("konf2.txt", "SELECT TMP2.ANLAGE FROM TMP2\r\n");
        program.startOnTable("eableablg1");
    }
    ProgramFixture program;
};

// The program ended and started again on the same database.
bool restart(ProgramFixture& program)
{
    program.cross2.reset();
    program.relData.reset();
    program.crossTab.reset();
    program.check.reset();
    program.pellmor.reset();
    program.dbAccess.reset();
    program.desktop.journal.clear();
    return program.start();
}

} // namespace

class AuditTrailTest : public QObject {
    Q_OBJECT

private slots:
    void eachStepLeavesOneEntry()
    {
        Day day;
        TCheckAuditAction& check = *day.program.check;
        check.ButtonCheckClick();
        check.ButtonDetailsClick();
        day.program.crossTab->FormShow();
        day.program.crossTab->ButtonShowClick();
        day.program.cross2->FormShow();
        day.program.cross2->ButtonShowClick();
        day.program.relData->FormShow();
        day.program.relData->setItemIndex(1);
        day.program.relData->ButtonShowClick();

        const auto& db = day.program.database;
        const Rows entries = queryRows(db, "SELECT ACTION, DATA_TABLE, TYPE_CODE, ROW_COUNT, CUT_OFF, SCRATCH_WRITTEN, "
                                           "SCRATCH_FAILED, FILE_PATH FROM PELLMOR_HISTORY ORDER BY ID");
        const std::string null = "<null>";
        QCOMPARE(entries, (Rows{{"check", "eableablg1", "01", "2", "0", "2", "0", null},
                                {"details", "eableablg1", "01", "1", "0", "0", "0", null},
                                {"cross tab", "eableablg1", "01", "2", "0", "2", "0", null},
                                {"second cross tab", "eableablg1", "01", "2", "0", "0", "0", null},
                                {"download", "eableablg1", "01", "3", "0", "0", "0",
                                 (day.program.dir.file("Downloads") / "eableablg_target_eableablg1_red.csv").string()}}));
        // Each query as the dialog sent it.
        QCOMPARE(queryRows(db, "SELECT QUERY_TEXT FROM PELLMOR_HISTORY WHERE ACTION = 'details'").at(0).at(0),
                 pellmor::check::detailsQuery("eableablg1", check.DBEditANLAGE->text().toStdString()));
        QCOMPARE(queryRows(db, "SELECT QUERY_TEXT FROM PELLMOR_HISTORY WHERE ACTION = 'cross tab'").at(0).at(0),
                 std::string("SELECT eableablg1.ANLAGE, eableablg1.ABLESTYP FROM eableablg1 WHERE eableablg1.ABLESTYP = "
                             "'01'\r"));

        // The file's size and SHA-256, against the bytes read back and hashed here.
        const auto file = queryRows(db, "SELECT FILE_PATH, FILE_SIZE, FILE_SHA256, RESULT_SHA256 FROM PELLMOR_HISTORY "
                                        "WHERE ACTION = 'download'").at(0);
        QCOMPARE((std::vector<std::string>{file.at(1), file.at(2)}), pellmor::test::fileSizeAndSha256(file.at(0)));
        QCOMPARE(file.at(3).size(), std::size_t(64));
    }

    // A database file that cannot take the entry: the details are shown as
    // ever, the reason is logged and the gap remembered.
    void aFileThatCannotTakeTheEntry_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full") << "full" << "database or disk is full";
        QTest::newRow("locked past the wait") << "locked" << "database is locked";
    }

    void aFileThatCannotTakeTheEntry()
    {
        if (pellmor::test::testsRunOnServer())
            QSKIP("a fault of database files");
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        Day day;
        TCheckAuditAction& check = *day.program.check;
        check.DBEditANLAGE->setText("4000000001");
        std::optional<pellmor::test::FileLockHolder> lock;
        if (fault == "full") {
            // Not one more page: the trail's table, not there yet, has no room.
            auto& engine = DbAccess->ADOConnection1.engine();
            engine.run("PRAGMA max_page_count = " + engine.run("PRAGMA page_count")->text(0, 0));
        } else {
            lock.emplace(day.program.database, pellmor::test::FileLockHolder::Kind::Write, 7);
            QVERIFY(lock->holding());
        }
        pellmor::test::LogCapture log;
        check.ButtonDetailsClick();
        QCOMPARE(DbAccess->ADODataSetDyn2.recordCount(), 2); // its two readings
        QVERIFY(day.program.desktop.journal.isEmpty());
        const QStringList logged = log.matching({"ignored error in record the step in the audit trail", reason});
        QVERIFY2(logged.size() == 1, qPrintable(log.all().join('\n')));
        const auto gap = pellmor::data::takeTrailGap();
        QVERIFY(gap);
        QCOMPARE(gap->steps, 1);
    }

    // Removing the newest entries leaves a shorter chain that is whole: the
    // desktop remembers the newest entry it wrote, and the next start says
    // once when it is gone or no longer the one written. It looks for it
    // before each entry too: a change made while the program is open is not
    // taken into the chain unnoticed by the next entry.
    void theNextStartFindsTheNewestEntriesGone_data()
    {
        QTest::addColumn<QString>("tampering");
        QTest::addColumn<int>("stepsAfter"); // steps taken after the change, before the program ends
        QTest::addColumn<QString>("notice");
        const QString lost = "notice:The audit trail has lost entries: entry 3, the newest this desktop wrote, is no "
                             "longer in it. Entries were removed.";
        const QString changed = "notice:The audit trail has been changed: entry 3, the newest this desktop wrote, is "
                                "no longer the entry written.";
        QTest::newRow("untouched") << "" << 0 << "";
        QTest::newRow("untouched, a step later") << "" << 1 << "";
        QTest::newRow("the tail cut off") << "DELETE FROM PELLMOR_HISTORY WHERE ID >= 2" << 0 << lost;
        QTest::newRow("the newest entry written anew")
            << "UPDATE PELLMOR_HISTORY SET ENTRY_SHA256 = PREV_SHA256 WHERE ID = 3" << 0 << changed;
        QTest::newRow("the tail cut off while the program is open, then a step")
            << "DELETE FROM PELLMOR_HISTORY WHERE ID >= 2" << 1 << lost;
        QTest::newRow("the newest entry edited while the program is open, then two steps")
            << "UPDATE PELLMOR_HISTORY SET ROW_COUNT = 7, ENTRY_SHA256 = PREV_SHA256 WHERE ID = 3" << 2 << changed;
    }

    void theNextStartFindsTheNewestEntriesGone()
    {
        QFETCH(QString, tampering);
        QFETCH(int, stepsAfter);
        QFETCH(QString, notice);
        Day day;
        for (int step = 0; step < 3; ++step)
            day.program.check->ButtonCheckClick();
        if (!tampering.isEmpty())
            pellmor::test::runSql(day.program.database, tampering.toStdString());
        for (int step = 0; step < stepsAfter; ++step)
            day.program.check->ButtonCheckClick();
        // The steps' entries were written all the same.
        QCOMPARE(queryRows(day.program.database, "SELECT count(*) FROM PELLMOR_HISTORY WHERE ID > 3").at(0).at(0),
                 std::to_string(tampering.startsWith("DELETE") ? 0 : stepsAfter));
        QVERIFY(restart(day.program));
        QCOMPARE(day.program.desktop.journal, notice.isEmpty() ? QStringList() : QStringList{notice});
        // Said once.
        QVERIFY(restart(day.program));
        QCOMPARE(day.program.desktop.journal, QStringList());
    }

    void aTrailThatCannotBeWrittenNeverStopsTheStep()
    {
        // A table of that name that takes no such entry, as if changed by
        // hand: the step goes on as before, the reason is logged, and the
        // next start says once that the trail has a gap.
        const pellmor::test::TempDir keep;
        const std::filesystem::path gap = keep.file("trail-gap");
        {
            Day day(pellmor::test::testsRunOnServer()
                        ? "CREATE SCHEMA IF NOT EXISTS pellmor; CREATE TABLE PELLMOR_HISTORY (ID integer);"
                        : "CREATE TABLE PELLMOR_HISTORY (ID integer);");
            pellmor::data::setTrailGapFile(gap);
            pellmor::test::LogCapture log;
            TCheckAuditAction& check = *day.program.check;
            check.ButtonCheckClick();
            check.ButtonCheckClick();
            QCOMPARE(check.CheckRowCount, 2);
            QCOMPARE(day.program.desktop.journal, QStringList({"beep", "beep"}));
            QCOMPARE(queryRows(day.program.database, "SELECT count(*) FROM TMP1").at(0).at(0), std::string("2"));
            QCOMPARE(log.matching({"ignored error in record the step in the audit trail"}).size(), 2);
        }
        QVERIFY(std::filesystem::exists(gap));
        for (const bool first : {true, false}) {
            ProgramFixture next(pellmor::test::miniatureSchemaSql());
            pellmor::data::setTrailGapFile(gap);
            QVERIFY(next.start());
            if (first) {
                QCOMPARE(next.desktop.journal.size(), 1);
                QVERIFY2(next.desktop.journal[0].startsWith("notice:The audit trail has a gap: 2 steps since "),
                         qPrintable(next.desktop.journal[0]));
            } else {
                QVERIFY(next.desktop.journal.isEmpty());
            }
        }
    }
};

QTEST_MAIN(AuditTrailTest)
#include "test_audit_trail.moc"
