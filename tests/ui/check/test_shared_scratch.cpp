// Two copies of the program on one database: each keeps a note of who wrote
// TMP1 and TMP2, and a step that reads a scratch table (the download, the
// second cross tab) refuses the table another run rewrote since its own
// check or cross tab wrote it. The second copy is played by a second
// connection that rewrites the table as the program does, note and all.
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/ScratchTable.h"
#include "data/StatementRun.h"
#include "engines/Engine.h"
#include "trail/DesktopIdentity.h"
#include "trail/ScratchStamp.h"

#include "support/ProgramFixture.h"
#include "support/TestDatabase.h"
#include "ui/CheckAuditAction.h"
#include "ui/Cross2.h"
#include "ui/CrossTab.h"
#include "ui/DbAccess.h"
#include "ui/RelData.h"

#include <QtTest>

#include <filesystem>
#include <optional>
#include <vector>

using pellmor::test::ProgramFixture;
using pellmor::test::queryRows;

namespace {

const char* kKonf2 = "SELECT TMP2.ANLAGE, COUNT(*) AS N FROM TMP2 INNER JOIN # ON TMP2.ANLAGE = #.ANLAGE "
                     "GROUP BY TMP2.ANLAGE\r\n";

struct TwoCopies {
    TwoCopies()
        : program(pellmor::test::miniatureSchemaSql())
    {
        program.dir.write("konf1.txt", "SELECT ANLAGE FROM # WHERE ABLESTYP = '01'\r\n");
        program.dir.write("konf2.txt", kKonf2);
        program.startOnTable("eableablg1");
        other.setProvider(DbAccess->ADOConnection1.provider());
        other.setConnectionString(DbAccess->ADOConnection1.connectionString());
        other.open();
    }

    void click(QPushButton* button)
    {
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // What the other copy's check or cross tab does to the table.
    void otherCopyRewrites(const std::string& table, const std::vector<std::string>& installations)
    {
        pellmor::data::Dataset scratch(other, "OtherScratch", {});
        std::optional<pellmor::data::ScratchStamp> written;
        const auto stamping = pellmor::data::stampingFor(other.engine(), table, written);
        pellmor::data::rewriteScratchTable(
            scratch, table, static_cast<int>(installations.size()),
            [&](int i) -> const std::string& { return installations.at(static_cast<std::size_t>(i - 1)); }, stamping);
        QVERIFY(written);
    }

    std::vector<std::string> lastEntry() const
    {
        return queryRows(program.database, "SELECT ACTION, OUTCOME, FAILURE FROM PELLMOR_HISTORY ORDER BY ID DESC")
            .at(0);
    }

    // "TMP1 was rewritten by anna@pc-17 at 14:02 since your check; run it
    // again" without its time of day (withoutTime)
    static QString rewrittenBy(const char* table, const char* step)
    {
        return QString("%1 was rewritten by %2@%3 at since your %4; run it again")
            .arg(table, QString::fromStdString(pellmor::data::operatingSystemUser()),
                 QString::fromStdString(pellmor::data::hostName()), step);
    }

    ProgramFixture program;
    pellmor::data::Connection other;
};

// The error box's text without its time of day, which the test cannot know.
QString withoutTime(QString text)
{
    static const QRegularExpression time(QStringLiteral("at \\d\\d:\\d\\d "));
    return text.replace(time, QStringLiteral("at "));
}

} // namespace

class SharedScratchTest : public QObject {
    Q_OBJECT

private slots:
    void theDownloadRefusesATmp1AnotherRunRewrote()
    {
        TwoCopies copies;
        copies.click(copies.program.check->ButtonCheck);
        copies.otherCopyRewrites("TMP1", {"4999999999"});

        TFormRelData& download = *copies.program.relData;
        download.FormShow();
        download.setItemIndex(0); // all data (TMP1), the Complete DS of the check
        copies.program.desktop.journal.clear();
        copies.click(download.ButtonShow);
        const QStringList journal = copies.program.desktop.journal;
        QCOMPARE(journal.size(), 2);
        QVERIFY2(withoutTime(journal.at(1)).startsWith("error:Download not possible !\n"
                                                       + TwoCopies::rewrittenBy("TMP1", "check") + "\n"),
                 qPrintable(journal.at(1)));
        QVERIFY(!std::filesystem::exists(copies.program.dir.file("Downloads") / "eableablg_target_eableablg1_all.csv"));
        const std::vector<std::string> entry = copies.lastEntry();
        QCOMPARE(entry.at(0), std::string("download"));
        QCOMPARE(entry.at(1), std::string("failed"));
        QVERIFY2(withoutTime(QString::fromStdString(entry.at(2))).startsWith(TwoCopies::rewrittenBy("TMP1", "check")),
                 entry.at(2).c_str());

        // Its own check again: the table is its own, and the download goes.
        copies.click(copies.program.check->ButtonCheck);
        download.FormShow();
        download.setItemIndex(0);
        copies.program.desktop.journal.clear();
        copies.click(download.ButtonShow);
        QVERIFY2(copies.program.desktop.journal.last().startsWith("notice:Download completed"),
                 qPrintable(copies.program.desktop.journal.join('|')));
        QCOMPARE(copies.lastEntry().at(1), std::string("succeeded"));
    }

    void theSecondCrossTabRefusesATmp2AnotherRunRewrote()
    {
        TwoCopies copies;
        TCrossTab& crossTab = *copies.program.crossTab;
        crossTab.FormShow();
        copies.click(crossTab.ButtonShow);
        copies.otherCopyRewrites("TMP2", {"4000000003"});

        TFormCross2& cross2 = *copies.program.cross2;
        cross2.FormShow();
        copies.program.desktop.journal.clear();
        copies.click(cross2.ButtonShow);
        const QStringList journal = copies.program.desktop.journal;
        QVERIFY2(journal.size() == 2 && withoutTime(journal.at(1)) == "error:2. Rel. Cross Tab. not possible !\n"
                                                                          + TwoCopies::rewrittenBy("TMP2", "cross tab"),
                 qPrintable(journal.join('|')));
        QCOMPARE(cross2.Cross2RowCount, 0);
        QCOMPARE(copies.lastEntry().at(0), std::string("second cross tab"));
        QCOMPARE(copies.lastEntry().at(1), std::string("failed"));
    }

    // The note's digest is that of the rows a query reads back, on either
    // engine, so that a step can record what it read without reading it twice.
    void theNoteHoldsTheDigestOfTheRowsAsRead()
    {
        TwoCopies copies;
        copies.click(copies.program.check->ButtonCheck);
        pellmor::data::Engine& engine = copies.other.engine();
        const std::optional<pellmor::data::ScratchStamp> note = pellmor::data::readScratchStamp(engine, "TMP1");
        QVERIFY(note);
        QCOMPARE(note->rowsDigest, pellmor::data::runJetStatement(engine, "SELECT TMP1.ANLAGE FROM TMP1")->digest());
        QCOMPARE(note->writer, pellmor::data::operatingSystemUser() + "@" + pellmor::data::hostName());
        QCOMPARE(note->run.size(), std::size_t(32));
    }
};

QTEST_MAIN(SharedScratchTest)
#include "test_shared_scratch.moc"
