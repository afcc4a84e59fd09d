// The rewrite of the scratch tables when the engine gives up in the middle:
// the database is capped through the program's own connection, so that the
// "disk" fills while the rows go in. The rows in the table are then exactly
// those the report does not count, in result order; the report gives the
// engine's reason; no transaction is left open on the connection.
#include "engines/Engine.h"
#include "support/ProgramFixture.h"
#include "support/TestDatabase.h"
#include "ui/CheckAuditAction.h"
#include "ui/CrossTab.h"
#include "ui/DbAccess.h"
#include "ui/Pellmor.h"

#include <QRegularExpression>
#include <QtTest>

#include <sqlite3.h>

using pellmor::test::ProgramFixture;
using pellmor::test::queryRows;

namespace {

constexpr int kInstallations = 20000;

std::string schema()
{
    return "CREATE TABLE te614 (ABLESART varchar(2), TEXT40 varchar(40)); INSERT INTO te614 VALUES ('01','Turnus');"
           "CREATE TABLE eableablg1 (ANLAGE varchar(10), ABLBELNR varchar(12), ABLESTYP varchar(2));"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
           + std::to_string(kInstallations)
           + ") INSERT INTO eableablg1 SELECT printf('%010d', i), printf('%012d', i), '01' FROM n;"
             "CREATE TABLE EABL_EABLG_EANL (ANLAGE);";
}

std::vector<std::string> column(const std::filesystem::path& db, const std::string& sql)
{
    std::vector<std::string> values;
    for (const auto& row : queryRows(db, sql))
        values.push_back(row.at(0));
    return values;
}

// Whether another connection can take the write lock at once: a transaction
// left open on the program's connection would hold it.
bool writeLockFree(const std::filesystem::path& db)
{
    sqlite3* other = nullptr;
    sqlite3_open(db.c_str(), &other);
    const int rc = sqlite3_exec(other, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    return rc == SQLITE_OK;
}

// Room for the scratch table's first few thousand rows, not for all of them.
void capTheDatabase()
{
    auto& engine = DbAccess->ADOConnection1.engine();
    const int pages = std::stoi(engine.run("PRAGMA page_count")->text(0, 0));
    engine.run("PRAGMA max_page_count = " + std::to_string(pages + 25));
}

int reportedFailures(const QString& box, const QString& table)
{
    const QRegularExpression counted("^(\\d+) of (\\d+) installations could not be written to " + table);
    const auto match = counted.match(box);
    if (!match.hasMatch() || match.captured(2).toInt() != kInstallations)
        return -1;
    return match.captured(1).toInt();
}

} // namespace

class ScratchFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void aFullDiskMidwayLosesNoCount_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("check run") << "TMP1";
        QTest::newRow("cross tab") << "TMP2";
    }

    void aFullDiskMidwayLosesNoCount()
    {
        QFETCH(QString, table);
        ProgramFixture program(schema());
        program.dir.write("konf1.txt", "SELECT ANLAGE, ABLBELNR, ABLESTYP FROM # ORDER BY ANLAGE\r\n");
        program.startOnTable("eableablg1");
        capTheDatabase();

        std::vector<std::string> resultOrder;
        if (table == "TMP1") {
            program.check->ButtonCheckClick();
            for (int i = 1; i <= program.check->CheckRowCount; ++i)
                resultOrder.push_back(program.check->AnlagenTMP1.at(i));
        } else {
            program.crossTab->FormShow();
            program.crossTab->ButtonShowClick();
            for (int i = 1; i <= program.crossTab->CrossRowCount; ++i)
                resultOrder.push_back(program.check->AnlagenTMP2.at(i));
        }
        QCOMPARE(int(resultOrder.size()), kInstallations);

        QCOMPARE(program.desktop.errors.size(), 1);
        const QString box = program.desktop.errors.first();
        QVERIFY2(box.contains("database or disk is full"), qPrintable(box));
        QVERIFY2(!box.contains("closed"), qPrintable(box));
        const int failed = reportedFailures(box, table);
        QVERIFY2(failed > 0 && failed < kInstallations, qPrintable(box));

        const std::vector<std::string> stored = column(program.database, "SELECT ANLAGE FROM " + table.toStdString() + " ORDER BY rowid");
        QCOMPARE(int(stored.size()), kInstallations - failed);
        // In result order: the stored rows are a subsequence of the result.
        auto next = resultOrder.begin();
        for (const std::string& value : stored) {
            next = std::find(next, resultOrder.end(), value);
            QVERIFY2(next != resultOrder.end(), value.c_str());
            ++next;
        }

        QVERIFY(!DbAccess->ADOConnection1.engine().inBatch());
        QVERIFY(writeLockFree(program.database));
        // The scratch dataset shows what the table holds.
        auto& scratch = table == "TMP1" ? DbAccess->ADODataSetP1 : DbAccess->ADODataSetP3;
        QCOMPARE(scratch.recordCount(), int(stored.size()));
        // The step did not do all it is for: its entry says so, with the report.
        const auto entry = queryRows(program.database, "SELECT OUTCOME, FAILURE FROM PELLMOR_HISTORY ORDER BY ID DESC");
        QCOMPARE(entry.at(0).at(0), std::string("failed"));
        QCOMPARE(QString::fromStdString(entry.at(0).at(1)), box);
    }
};

QTEST_MAIN(ScratchFaultsTest)
#include "test_scratch_faults.moc"
