// pellmor-konf history, run as the built tool on a database with a real
// audit trail: entries written by the program's check run through the program
// fixture, and entries of the steps that do not record yet written with the
// program's own pieces (the statement runner, the snapshot's digest and the
// trail's writer, pellmor::data::recordHistory, also for a step that failed). The database is a SQLite file, or a database on the test
// run's PostgreSQL server when PELLMOR_TEST_ENGINE=postgresql. The data are
// then changed with the tests' own SQL, never through the tool.
#include "check/CheckQueries.h"
#include "data/StatementRun.h"
#include "engines/HistoryChain.h"
#include "engines/ProgramTables.h"
#include "export/DownloadRows.h"
#include "support/ProgramFixture.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"
#include "trail/HistoryTrail.h"
#include "ui/CheckAuditAction.h"
#include "ui/DbAccess.h"
#include "ui/Pellmor.h"
#include "ui/RelData.h"

#include <QListWidget>
#include <QtTest>

#include <memory>
#include <string>

using pellmor::test::ProgramFixture;
using pellmor::test::queryRows;
using pellmor::test::runSql;

namespace {

using Run = pellmor::test::ToolRun;

Run runTool(const QStringList& arguments)
{
    return pellmor::test::runToolProcess(QStringLiteral(PELLMOR_KONF_PATH), arguments);
}

// What verify says before it runs a query: on the server the tests connect
// as a superuser, and the tool names whose rights are at stake.
QByteArray verifyNote()
{
    return pellmor::test::testsRunOnServer()
               ? "pellmor-konf: note: this role is a superuser of the server, whose rights no grant limits; the "
                 "query runs read-only, each statement within 600 seconds\n"
               : QByteArray();
}

QByteArray lastLine(const QByteArray& text)
{
    const QByteArray trimmed = text.endsWith('\n') ? text.chopped(1) : text;
    return trimmed.mid(trimmed.lastIndexOf('\n') + 1);
}

// The program with the miniature database (plus extra SQL), started on a
// data table of the check dialog.
struct Program {
    explicit Program(const std::string& extraSql = {}, const std::string& table = "eableablg1")
        : fx(pellmor::test::miniatureSchemaSql() + extraSql)
    {
        fx.startOnTable(table);
    }

    QString konf() const { return QString::fromStdString(fx.dir.file("konf.ini").string()); }
    Run history(const QStringList& arguments = {}) const { return runTool(QStringList{"history", konf()} + arguments); }
    void check() { fx.check->ButtonCheckClick(); }
    void sql(const std::string& script) { runSql(fx.database, script); }
    std::string value(const std::string& sql) const { return queryRows(fx.database, sql).at(0).at(0); }

    // An entry of a step that does not record itself yet, as it will: the
    // query run by the program's statement runner with the step's row limit,
    // its digest taken by the snapshot, written by the trail's writer.
    // Digest::InOrder writes the entry as the trail did before its digest
    // took the rows as a set.
    enum class Digest { AsSet, InOrder };
    void recordStep(const std::string& action, const std::string& query, int rowsKept, const std::string& file = {},
                    Digest digest = Digest::AsSet, const std::string& scratchDigest = {})
    {
        pellmor::data::Connection& connection = fx.dbAccess->ADOConnection1;
        pellmor::data::HistoryEntry entry;
        entry.action = action;
        entry.dataTable = "eableablg1";
        entry.query = query;
        if (!query.empty()) {
            const std::unique_ptr<pellmor::data::Snapshot> rows =
                pellmor::data::runJetStatement(connection.engine(), query, rowsKept);
            entry.rows = rows->totalRows();
            entry.cutOff = rowsKept >= 0 && rows->totalRows() > rowsKept;
            entry.resultDigest = digest == Digest::AsSet ? rows->digest() : rows->digestInOrder();
        }
        entry.filePath = file;
        entry.fileSize = file.empty() ? -1 : 120;
        entry.scratchDigest = scratchDigest;
        recordHistory(connection, entry);
    }

    // An entry of a step that failed with the reason the auditor was shown:
    // no rows, no digest.
    void recordFailedStep(const std::string& action, const std::string& table, const std::string& query,
                          const std::string& reason)
    {
        pellmor::data::HistoryEntry entry;
        entry.action = action;
        entry.dataTable = table;
        entry.query = query;
        entry.fail(reason);
        recordHistory(fx.dbAccess->ADOConnection1, entry);
    }

    // The hash an entry would have with one column set to another value (and
    // another entry before it), computed from the canonical form as anyone can
    // who reads the README.
    std::string rehashed(int id, const std::string& changedColumn, const std::string& value,
                         const std::optional<std::string>& previous = {}) const
    {
        const auto kind = pellmor::test::testsRunOnServer() ? pellmor::data::EngineKind::Postgres
                                                             : pellmor::data::EngineKind::Sqlite;
        const auto columns = pellmor::data::historyHashedColumns(kind);
        std::string select = "SELECT PREV_SHA256";
        for (const auto& column : columns)
            select += ", " + (column.form == pellmor::data::HashedForm::Time
                                  ? pellmor::data::historyServerTimeText(column.name)
                                  : std::string(column.name));
        const auto row = queryRows(fx.database, select + " FROM PELLMOR_HISTORY WHERE ID = " + std::to_string(id)).at(0);
        std::vector<pellmor::data::HashedField> fields;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::string& read = row.at(i + 1);
            fields.push_back({columns[i].name,
                              columns[i].name == changedColumn ? value
                              : read == "<null>"               ? std::optional<std::string>()
                                                               : std::optional<std::string>(read),
                              columns[i].hashedWhenNull});
        }
        return pellmor::data::historyEntryHash(previous.value_or(row.at(0)), fields);
    }

    ProgramFixture fx;
};

constexpr const char* kEmptyTrail = "The audit trail is empty: no step has been recorded in this database.\n";
// The digest of the scratch rows a step read, as the download's entry holds it.
constexpr const char* kScratchDigest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

// Forgets where the chain starts, as a database whose trail began before the
// start was kept: a database file without the table, a server without the value.
std::string forgetTheChainsStart()
{
    return pellmor::test::testsRunOnServer() ? "UPDATE pellmor.pellmor_settings SET chain_start = NULL"
                                             : "DROP TABLE PELLMOR_TRAIL_CHAIN";
}
constexpr const char* kDownloadQuery = "SELECT eableablg1.ANLAGE, eableablg1.ABLBELNR FROM eableablg1";
constexpr const char* kFailedQuery = "SELECT eabl2019.ANLAGE FROM eabl2019";
// The reason of the failed step, with a line break and a terminal's escape
// sequence that the listing must show as text.
constexpr const char* kFailure = "The query cannot be run:\nno such table: eabl2019\x1b[0m";
constexpr const char* kFailureShown = "The query cannot be run:\\nno such table: eabl2019\\x1b[0m";

// Four entries with the desktop's values (time, user, host, duration) set
// to known ones: two check runs (types 01 and 02), a download and a details
// query that failed. The second check stands for an entry written before the
// trail kept outcomes: it has none.
void writeEntries(Program& program)
{
    program.check();
    Pellmor->CheckTypeCode = "02";
    program.check();
    program.recordStep("download", kDownloadQuery, pellmor::exporting::DownloadRows::kCutOff,
                       "/home/anna/Downloads/eableablg1_all.txt");
    program.recordFailedStep("details", "eabl2019", kFailedQuery, kFailure);
    program.sql("UPDATE PELLMOR_HISTORY SET UTC_TIME='2024-03-14T23:59:59.999Z', LOCAL_OFFSET='+01:00', OS_USER='anna', "
                "HOST='pc1', DURATION_MS=950 WHERE ID=1;"
                "UPDATE PELLMOR_HISTORY SET UTC_TIME='2024-03-15T00:00:00.000Z', LOCAL_OFFSET='+01:00', OS_USER='ben', "
                "HOST='pc2', DURATION_MS=1234, TYPE_TEXT='Zwischen, \"ab\"\nlesung', OUTCOME=NULL WHERE ID=2;"
                "UPDATE PELLMOR_HISTORY SET UTC_TIME='2024-03-16T08:30:00.000Z', LOCAL_OFFSET='-03:30', OS_USER='anna', "
                "HOST=NULL, DURATION_MS=61000 WHERE ID=3;"
                "UPDATE PELLMOR_HISTORY SET UTC_TIME='2024-03-16T09:00:00.000Z', LOCAL_OFFSET='+01:00', OS_USER='ben', "
                "HOST='pc2', DURATION_MS=12 WHERE ID=4;");
    // The server's own time and role, which the listing shows and filters by there.
    if (pellmor::test::testsRunOnServer())
        program.sql("UPDATE PELLMOR_HISTORY SET SERVER_TIME = UTC_TIME::timestamptz, DB_ROLE = OS_USER || '_role'");
}

// The name --user matches: the operating-system user, on a server the role.
QString userFilter(const QString& user) { return pellmor::test::testsRunOnServer() ? user + "_role" : user; }

// The columns a server's listing adds before the desktop's time.
QByteArray serverColumns(const QByteArray& time, const QByteArray& role)
{
    return pellmor::test::testsRunOnServer() ? time + " | " + role + " | " : QByteArray();
}

QList<int> listedIds(const QByteArray& out)
{
    QList<int> ids;
    const QList<QByteArray> lines = out.split('\n');
    for (qsizetype i = 2; i + 2 < lines.size(); ++i)
        ids << lines[i].left(lines[i].indexOf(' ')).toInt();
    return ids;
}

} // namespace

class TestKonfHistory : public QObject {
    Q_OBJECT

private slots:
    // --- a database without a trail ---------------------------------------

    void aDatabaseWithoutATrail()
    {
        Program program;
        const Run listed = program.history();
        QCOMPARE(listed.exitCode, 0);
        QCOMPARE(listed.out, QByteArray(kEmptyTrail));
        QCOMPARE(listed.err, QByteArray());
        // CSV goes into the working papers: the sentence stays out of it.
        const Run csv = program.history({"--csv"});
        QCOMPARE(csv.exitCode, 0);
        QCOMPARE(csv.out, QByteArray());
        QCOMPARE(csv.err, QByteArray(kEmptyTrail));
        const Run verified = program.history({"--verify", "1"});
        QCOMPARE(verified.exitCode, 2);
        QCOMPARE(verified.err, QByteArray("pellmor-konf: the audit trail of this database has no entry 1.\n"));
    }

    // --- the chain --------------------------------------------------------

    // Four entries as the program writes them, then changed by hand the way
    // someone with the database's rights could.
    void verifyChainFindsWhatWasChanged_data()
    {
        QTest::addColumn<QString>("tampering");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        // On a server an entry goes in the middle only past its trigger.
        const QString pastTheTrigger =
            pellmor::test::testsRunOnServer() ? "ALTER TABLE PELLMOR_HISTORY DISABLE TRIGGER pellmor_trail_entry;" : "";
        QTest::newRow("whole") << "" << 0 << QByteArray("whole: 4 entries in the chain\n");
        QTest::newRow("an entry edited") << "UPDATE PELLMOR_HISTORY SET ROW_COUNT = 99 WHERE ID = 2" << 1
                                         << QByteArray("broken: entry 2 was changed or inserted: its fields and the "
                                                       "entry before it no longer give its hash\n");
        QTest::newRow("the first entry edited") << "UPDATE PELLMOR_HISTORY SET ROW_COUNT = 99 WHERE ID = 1" << 1
                                                << QByteArray("broken: entry 1 was changed or inserted: its fields and "
                                                              "the entry before it no longer give its hash\n");
        QTest::newRow("a scratch digest edited")
            << "UPDATE PELLMOR_HISTORY SET SCRATCH_SHA256 = upper(SCRATCH_SHA256) WHERE ID = 3" << 1
            << QByteArray("broken: entry 3 was changed or inserted: its fields and the entry before it no longer "
                          "give its hash\n");
        QTest::newRow("a scratch digest given to an entry without one")
            << "UPDATE PELLMOR_HISTORY SET SCRATCH_SHA256 = ENTRY_SHA256 WHERE ID = 2" << 1
            << QByteArray("broken: entry 2 was changed or inserted: its fields and the entry before it no longer "
                          "give its hash\n");
        // The database recorded where the chain starts: removing every hash
        // does not make the entries older than the chain.
        QTest::newRow("every hash removed") << "UPDATE PELLMOR_HISTORY SET PREV_SHA256 = NULL, ENTRY_SHA256 = NULL" << 1
                                            << QByteArray("broken: entry 1 has no hash: it was inserted, or its hash "
                                                          "removed\n");
        QTest::newRow("every entry removed")
            << "DELETE FROM PELLMOR_HISTORY" << 1
            << QByteArray("broken: entry 1, where the chain was recorded to start, is no longer there, nor any entry "
                          "after it\n");
        QTest::newRow("the first entry removed, the second one's link written anew")
            << "DELETE FROM PELLMOR_HISTORY WHERE ID = 1;"
               "UPDATE PELLMOR_HISTORY SET PREV_SHA256 = '" + QString(pellmor::data::kHistoryChainStart.data())
                   + "', ENTRY_SHA256 = '{rehashed2}' WHERE ID = 2"
            << 1
            << QByteArray("broken: entry 1, where the chain was recorded to start, is no longer there: the chain now "
                          "starts at entry 2\n");
        QTest::newRow("an entry deleted") << "DELETE FROM PELLMOR_HISTORY WHERE ID = 2" << 1
                                          << QByteArray("broken: entry 2 was removed: entry 3 follows an entry that "
                                                        "is no longer there\n");
        QTest::newRow("two entries deleted") << "DELETE FROM PELLMOR_HISTORY WHERE ID IN (2, 3)" << 1
                                             << QByteArray("broken: entries 2 to 3 were removed: entry 4 follows an "
                                                           "entry that is no longer there\n");
        QTest::newRow("the first entry deleted") << "DELETE FROM PELLMOR_HISTORY WHERE ID = 1" << 1
                                                 << QByteArray("broken: the entries before entry 2 were removed: it "
                                                               "follows an entry that is no longer there\n");
        QTest::newRow("an entry inserted")
            << pastTheTrigger + "UPDATE PELLMOR_HISTORY SET ID = ID + 10 WHERE ID >= 3;"
                                "UPDATE PELLMOR_HISTORY SET ID = ID - 9 WHERE ID >= 13;"
                                "INSERT INTO PELLMOR_HISTORY (ID, UTC_TIME, ACTION, ROW_COUNT) "
                                "VALUES (3, '2024-03-15T00:00:00.000Z', 'check', 5)"
            << 1 << QByteArray("broken: entry 3 has no hash: it was inserted, or its hash removed\n");
        QTest::newRow("an entry's hash written anew for its edited fields")
            << "UPDATE PELLMOR_HISTORY SET ROW_COUNT = 99, ENTRY_SHA256 = '{rehashed}' WHERE ID = 2" << 1
            << QByteArray("broken: entry 2 was changed and its hash written anew: entry 3 follows the entry it was "
                          "before\n");
        // An entry written before the chain was kept stands ahead of it.
        QTest::newRow("an entry from before the chain") << "{older}" << 0
                                                        << QByteArray("whole: 3 entries in the chain, 1 entry before "
                                                                      "it written before the chain was kept\n");
    }

    void verifyChainFindsWhatWasChanged()
    {
        QFETCH(QString, tampering);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        Program program;
        program.check();
        if (tampering == "{older}") {
            program.sql("UPDATE PELLMOR_HISTORY SET PREV_SHA256 = NULL, ENTRY_SHA256 = NULL;" + forgetTheChainsStart());
            tampering.clear();
        }
        Pellmor->CheckTypeCode = "02";
        program.check();
        program.recordStep("download", kDownloadQuery, pellmor::exporting::DownloadRows::kCutOff, {},
                           Program::Digest::AsSet, kScratchDigest);
        program.recordFailedStep("details", "eabl2019", kFailedQuery, kFailure);
        if (tampering.contains("{rehashed}"))
            tampering.replace("{rehashed}", QString::fromStdString(program.rehashed(2, "ROW_COUNT", "99")));
        if (tampering.contains("{rehashed2}"))
            tampering.replace("{rehashed2}", QString::fromStdString(program.rehashed(
                                                 2, {}, {}, std::string(pellmor::data::kHistoryChainStart))));
        if (!tampering.isEmpty())
            program.sql(tampering.toStdString());
        const Run run = program.history({"--verify-chain"});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, exitCode);
    }

    // The head goes into the working papers: a trail cut short before it, or
    // written anew as a whole, chain and start included, no longer leads to it.
    void theHeadTellsATrailWrittenAnew_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        const QByteArray found = "head: entry 4 is in the chain with the hash given\n";
        QTest::newRow("unchanged") << "" << 0 << "whole: 4 entries in the chain\n" + found;
        QTest::newRow("a step after it") << "{step}" << 0 << "whole: 5 entries in the chain\n" + found;
        QTest::newRow("the newest entries removed")
            << "DELETE FROM PELLMOR_HISTORY WHERE ID >= 3" << 1
            << QByteArray("broken: entry 4, the head given, is no longer in the trail: the entries from it on were "
                          "removed, or the trail was written anew\n");
        QTest::newRow("the trail written anew") << "DELETE FROM PELLMOR_HISTORY;{steps}" << 1
                                                << QByteArray("broken: entry 4 no longer has the hash given: the trail "
                                                              "was written anew from it or from an entry before it\n");
        QTest::newRow("the trail and its start dropped")
            << "DROP TABLE PELLMOR_HISTORY;" + QString::fromStdString(forgetTheChainsStart()) << 1
            << QByteArray("broken: entry 4, the head given, is no longer in the trail: the entries from it on were "
                          "removed, or the trail was written anew\n");
    }

    void theHeadTellsATrailWrittenAnew()
    {
        QFETCH(QString, change);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        Program program;
        program.check();
        program.check();
        program.recordStep("download", kDownloadQuery, pellmor::exporting::DownloadRows::kCutOff);
        program.recordFailedStep("details", "eabl2019", kFailedQuery, kFailure);
        const QByteArray hash =
            QByteArray::fromStdString(program.value("SELECT ENTRY_SHA256 FROM PELLMOR_HISTORY WHERE ID = 4"));
        const Run head = program.history({"--head"});
        QCOMPARE(head.err, QByteArray());
        QCOMPARE(head.out, "head: entry 4 " + hash + "\n");
        QCOMPARE(head.exitCode, 0);

        const int steps = change.contains("{steps}") ? 4 : change.contains("{step}") ? 1 : 0;
        change.remove("{steps}").remove("{step}");
        if (!change.isEmpty())
            program.sql(change.toStdString());
        for (int step = 0; step < steps; ++step)
            program.check();
        // As the working papers hold it, in whichever case.
        const Run run = program.history({"--verify-chain", "--head", "4:" + QString::fromLatin1(hash.toUpper())});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, exitCode);
    }

    // --- the listing ------------------------------------------------------

    void listsEveryEntryAligned()
    {
        Program program;
        writeEntries(program);
        const auto digest = [&](int id) {
            return QByteArray::fromStdString(
                program.value("SELECT RESULT_SHA256 FROM PELLMOR_HISTORY WHERE ID=" + std::to_string(id)).substr(0, 12));
        };
        const Run run = program.history();
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        // The reason of the failed step comes last, on its one line.
        const auto server = [](const char* time, const char* role) { return serverColumns(time, role); };
        const QByteArray timeHeading = pellmor::test::testsRunOnServer() ? "Desktop time (UTC, offset)" : "Time (UTC, desktop offset)";
        QCOMPARE(run.out,
                 "ID | " + server("Server time (UTC)  ", "Role     ") + timeHeading + " | User@host | Action   | Outcome   | Table      | Type                      | Rows | Duration | Result       | File                                    | Failure\n"
                 "---+-" + server("-------------------", "---------").replace(' ', '-').replace('|', '+') + "---------------------------+-----------+----------+-----------+------------+---------------------------+------+----------+--------------+-----------------------------------------+---------------------------------------------------------\n"
                 "1  | " + server("2024-03-14 23:59:59", "anna_role") + "2024-03-14 23:59:59 +01:00 | anna@pc1  | check    | succeeded | eableablg1 | 01 Turnusablesung         | 2    | 0.950 s  | " + digest(1) + " |                                         |\n"
                 "2  | " + server("2024-03-15 00:00:00", "ben_role ") + "2024-03-15 00:00:00 +01:00 | ben@pc2   | check    | -         | eableablg1 | 02 Zwischen, \"ab\"\\nlesung | 1    | 1.234 s  | " + digest(2) + " |                                         |\n"
                 "3  | " + server("2024-03-16 08:30:00", "anna_role") + "2024-03-16 08:30:00 -03:30 | anna      | download | succeeded | eableablg1 |                           | 4    | 61.000 s | " + digest(3) + " | /home/anna/Downloads/eableablg1_all.txt |\n"
                 "4  | " + server("2024-03-16 09:00:00", "ben_role ") + "2024-03-16 09:00:00 +01:00 | ben@pc2   | details  | failed    | eabl2019   |                           | 0    | 0.012 s  |              |                                         | " + kFailureShown + "\n"
                 "4 entries; outcome \"-\": written before the trail kept outcomes\n");
    }

    // Without a failed step among those listed, no column for a reason.
    void listsNoFailureColumnWithoutAFailure()
    {
        Program program;
        writeEntries(program);
        const Run run = program.history({"--outcome", "succeeded"});
        QCOMPARE(run.exitCode, 0);
        const QByteArray timeHeading =
            pellmor::test::testsRunOnServer() ? "Desktop time (UTC, offset)" : "Time (UTC, desktop offset)";
        QVERIFY2(run.out.startsWith("ID | " + serverColumns("Server time (UTC)  ", "Role     ") + timeHeading
                                    + " | User@host | Action   | Outcome   | Table      | "
                                      "Type              | Rows | Duration | Result       | File\n"),
                 run.out.constData());
        QVERIFY2(run.out.endsWith("\n2 entries\n"), run.out.constData());
    }

    void filtersTheListing_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("all") << QStringList{} << QList<int>{1, 2, 3, 4};
        QTest::newRow("since a date: its midnight UTC") << QStringList{"--since", "2024-03-15"} << QList<int>{2, 3, 4};
        QTest::newRow("since a time with an offset, met exactly")
            << QStringList{"--since", "2024-03-15T01:00:00+01:00"} << QList<int>{2, 3, 4};
        QTest::newRow("since a time without an offset: UTC")
            << QStringList{"--since", "2024-03-15T00:00:00.001"} << QList<int>{3, 4};
        QTest::newRow("since a later day") << QStringList{"--since", "2024-03-17"} << QList<int>{};
        QTest::newRow("user") << QStringList{"--user", userFilter("anna")} << QList<int>{1, 3};
        QTest::newRow("user: exactly, not a prefix") << QStringList{"--user", "ann"} << QList<int>{};
        QTest::newRow("action") << QStringList{"--action", "download"} << QList<int>{3};
        QTest::newRow("action: exactly, case too") << QStringList{"--action", "Download"} << QList<int>{};
        QTest::newRow("user and action") << QStringList{"--action", "check", "--user", userFilter("anna")} << QList<int>{1};
        QTest::newRow("failed") << QStringList{"--outcome", "failed"} << QList<int>{4};
        // An entry written before outcomes were kept matches neither.
        QTest::newRow("succeeded") << QStringList{"--outcome", "succeeded"} << QList<int>{1, 3};
        QTest::newRow("failed and user") << QStringList{"--user", userFilter("anna"), "--outcome", "failed"} << QList<int>{};
        QTest::newRow("failed, given through --konf")
            << QStringList{"--outcome", "failed", "--konf", "KONF"} << QList<int>{4};
    }

    void filtersTheListing()
    {
        QFETCH(QStringList, options);
        QFETCH(QList<int>, ids);
        Program program;
        writeEntries(program);
        // With --konf, the konf.ini goes there instead of standing alone.
        const bool konfOption = options.contains("KONF");
        const Run run = konfOption ? runTool(QStringList{"history"} + options.replaceInStrings("KONF", program.konf()))
                                   : program.history(options);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        if (ids.isEmpty())
            QCOMPARE(run.out, QByteArray("No entry of the audit trail (4 in all) matches.\n"));
        else
            QCOMPARE(listedIds(run.out), ids);
    }

    void writesEveryColumnAsCsv()
    {
        Program program;
        writeEntries(program);
        const Run run = program.history({"--csv", "--user", userFilter("ben"), "--action", "check"});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QByteArray header = "ID,UTC_TIME,LOCAL_OFFSET,OS_USER,HOST,ACTION,DATA_TABLE,TYPE_CODE,TYPE_TEXT,QUERY_TEXT,"
                            "ROW_COUNT,CUT_OFF,DURATION_MS,SCRATCH_WRITTEN,SCRATCH_FAILED,RESULT_SHA256,FILE_PATH,"
                            "FILE_SIZE,FILE_SHA256,OUTCOME,FAILURE,PREV_SHA256,ENTRY_SHA256,SCRATCH_SHA256";
        QByteArray record = "2,2024-03-15T00:00:00.000Z,+01:00,ben,pc2,check,eableablg1,02,\"Zwischen, \"\"ab\"\"\nlesung\","
                            "\"SELECT eableablg1.ANLAGE FROM eableablg1 GROUP BY eableablg1.ANLAGE, eableablg1.ABLESTYP "
                            "HAVING (((eableablg1.ABLESTYP) = '02'))\",1,0,1234,1,0,"
                            + QByteArray::fromStdString(program.value("SELECT RESULT_SHA256 FROM PELLMOR_HISTORY WHERE ID=2"))
                            + ",,,,,,"
                            + QByteArray::fromStdString(program.value("SELECT PREV_SHA256 || ',' || ENTRY_SHA256 "
                                                                      "FROM PELLMOR_HISTORY WHERE ID=2"))
                            + ","; // no scratch digest
        if (pellmor::test::testsRunOnServer()) {
            // The server's own columns: its clock and the role that wrote the entry.
            header += ",SERVER_TIME,DB_ROLE";
            const auto server = queryRows(program.fx.database, "SELECT SERVER_TIME, DB_ROLE FROM PELLMOR_HISTORY WHERE ID=2");
            record += "," + QByteArray::fromStdString(server.at(0).at(0)) + "," + QByteArray::fromStdString(server.at(0).at(1));
        }
        QCOMPARE(run.out, header + "\r\n" + record + "\r\n");
    }

    // Anyone may write into the trail: a value a spreadsheet would take for a
    // formula is written as text; numbers, times and offsets stay as they are.
    void csvCellsAreNoFormulas()
    {
        Program program;
        program.recordFailedStep("=HYPERLINK(\"http://x\")", "@SUM(A1)", "", "-2+3+cmd|' /C calc'!A0");
        const Run run = program.history({"--csv"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(",\"'=HYPERLINK(\"\"http://x\"\")\",'@SUM(A1),"), run.out.constData());
        QVERIFY2(run.out.contains(",failed,'-2+3+cmd|' /C calc'!A0"), run.out.constData());
        QVERIFY2(run.out.contains(",+0") || run.out.contains(",-0"), run.out.constData()); // the desktop's offset
        // A formula after a separator, which a spreadsheet splitting there
        // would compute; a number with a decimal comma stays a number.
        program.recordFailedStep("check", "Zähler;=1+1", "-12,5", "a,@x");
        const Run more = program.history({"--csv"});
        QVERIFY2(more.out.contains(",'Zähler;=1+1,,,\"-12,5\","), more.out.constData());
        QVERIFY2(more.out.contains(",failed,\"'a,@x\""), more.out.constData());
    }

    // A value anyone may write into the trail cannot steer the terminal or
    // turn the text around it: U+202E writes what follows backwards, U+009B
    // opens a terminal's command as ESC [ does, U+2066 isolates.
    void theOutputDrawsNothingOfAPlantedValue()
    {
        Program program;
        // A byte that is no UTF-8 only a database file can hold.
        const bool server = pellmor::test::testsRunOnServer();
        program.recordFailedStep("details", "eable\u202Eg1\u009B2J", kFailedQuery, server ? "gone\u2066" : "gone\u2066 \xff");
        program.recordStep("check\u202E", kDownloadQuery, -1);
        const Run listed = program.history();
        QCOMPARE(listed.exitCode, 0);
        QVERIFY2(listed.out.contains("| eable\\u202eg1\\u009b2J ")
                     && listed.out.contains(server ? "| gone\\u2066\n" : "| gone\\u2066 \\xff\n")
                     && listed.out.contains("| check\\u202e "),
                 listed.out.constData());
        for (const char* raw : {"\u202E", "\u009B", "\u2066", "\xff"})
            QVERIFY2(!listed.out.contains(raw), listed.out.constData());
        const Run verified = program.history({"--verify", "2"});
        QCOMPARE(verified.err, QByteArray("pellmor-konf: entry 2 cannot be verified: this pellmor-konf does not know "
                                          "which rows the step \"check\\u202e\" keeps.\n"));
        QCOMPARE(verified.exitCode, 2);
    }

    // A query text with a NUL byte (a konf1.txt may hold one) is written as
    // a value of its own, never into a statement's text: an entry, not a
    // gap. The server's text holds U+FFFD in its place.
    void aNulByteInTheQueryIsWrittenNotAGap()
    {
        Program program;
        pellmor::data::HistoryEntry entry;
        entry.action = "cross tab";
        entry.dataTable = "eableablg1";
        using namespace std::string_literals;
        entry.query = "SELECT eableablg1.ANLAGE FROM eableablg1 -- a\0b'"s;
        const pellmor::data::TrailRecord record = recordHistory(program.fx.dbAccess->ADOConnection1, entry);
        QCOMPARE(record.failure, std::string());
        const bool server = pellmor::test::testsRunOnServer();
        const std::string held = server ? std::string("SELECT eableablg1.ANLAGE FROM eableablg1 -- a\uFFFDb'")
                                        : entry.query;
        QCOMPARE(program.value(server ? "SELECT upper(encode(convert_to(QUERY_TEXT, 'UTF8'), 'hex')) FROM PELLMOR_HISTORY"
                                      : "SELECT hex(QUERY_TEXT) FROM PELLMOR_HISTORY"),
                 QByteArray::fromStdString(held).toHex().toUpper().toStdString());
        const Run chain = program.history({"--verify-chain"});
        QCOMPARE(chain.out, QByteArray("whole: 1 entry in the chain\n"));
        QCOMPARE(chain.exitCode, 0);
    }

    // The reason goes into the working papers as it was recorded, line
    // break and all; the failed step has no rows and no digest.
    void writesAFailedStepAsCsv()
    {
        Program program;
        writeEntries(program);
        const Run run = program.history({"--csv", "--outcome", "failed"});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        const QList<QByteArray> records = run.out.split('\n');
        // On the server the record goes on with the server's own columns.
        QVERIFY2(records.size() == 4 && records[0].contains(",FILE_SHA256,OUTCOME,FAILURE"), run.out.constData());
        QVERIFY2(records[1].startsWith("4,2024-03-16T09:00:00.000Z,+01:00,ben,pc2,details,eabl2019,,,"
                                       "SELECT eabl2019.ANLAGE FROM eabl2019,0,0,12,0,0,,,,,failed,"
                                       "\"The query cannot be run:")
                     && records[1].endsWith("\"The query cannot be run:"),
                 run.out.constData());
        QVERIFY2(records[2].startsWith("no such table: eabl2019\x1b[0m\""), run.out.constData());
        QVERIFY2(run.out.endsWith("\r\n"), run.out.constData());
    }

    // A trail table made before the outcome was kept, as an older database
    // file holds it: read as if every entry had none, never refused.
    void readsATrailWithoutTheOutcomeColumns()
    {
        Program program;
        program.check();
        program.sql("ALTER TABLE PELLMOR_HISTORY DROP COLUMN OUTCOME; ALTER TABLE PELLMOR_HISTORY DROP COLUMN FAILURE;");
        const Run listed = program.history();
        QCOMPARE(listed.err, QByteArray());
        QCOMPARE(listed.exitCode, 0);
        const QList<QByteArray> lines = listed.out.split('\n');
        QVERIFY2(lines.size() == 5, listed.out.constData());
        const QByteArray timeHeading =
            pellmor::test::testsRunOnServer() ? "Desktop time (UTC, offset)" : "ID | Time (UTC, desktop offset)";
        QVERIFY2(lines[0].contains(timeHeading + " | User@host | Action | Outcome | Table "), lines[0].constData());
        QVERIFY2(lines[2].contains(" | check  | -       | eableablg1 | "), lines[2].constData());
        QCOMPARE(lines[3], QByteArray("1 entry; outcome \"-\": written before the trail kept outcomes"));

        for (const char* outcome : {"failed", "succeeded"}) {
            const Run filtered = program.history({"--outcome", outcome});
            QCOMPARE(filtered.err, QByteArray());
            QCOMPARE(filtered.out, QByteArray("No entry of the audit trail (1 in all) matches.\n"));
            QCOMPARE(filtered.exitCode, 0);
        }
        const Run csv = program.history({"--csv"});
        QCOMPARE(csv.exitCode, 0);
        QVERIFY2(csv.out.startsWith("ID,UTC_TIME,") && csv.out.contains(",FILE_SHA256") && !csv.out.contains("OUTCOME"),
                 csv.out.constData());
        const Run verified = program.history({"--verify", "1"});
        QCOMPARE(verified.err, verifyNote());
        QCOMPARE(lastLine(verified.out), QByteArray("reproduced"));
        QCOMPARE(verified.exitCode, 0);
    }

    // --- verifying an entry -----------------------------------------------

    void verifiesACheckAgainstTodaysData_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("verdict");
        QTest::newRow("data unchanged") << "" << 0 << QByteArray("reproduced");
        QTest::newRow("a reading the check does not show altered")
            << "UPDATE eableablg1 SET V_ZWSTAND=9999 WHERE ABLBELNR='100000000001';" << 0 << QByteArray("reproduced");
        QTest::newRow("an installation number altered: same count, other rows")
            << "UPDATE eableablg1 SET ANLAGE='4000000005' WHERE ABLBELNR='100000000003';" << 1
            << QByteArray("changed: the rows differ (2 rows now and then)");
        QTest::newRow("a reading type altered: one installation more")
            << "UPDATE eableablg1 SET ABLESTYP='01' WHERE ABLBELNR='100000000004';" << 1
            << QByteArray("changed: 3 rows now, 2 then");
        QTest::newRow("a reading deleted: one installation fewer")
            << "DELETE FROM eableablg1 WHERE ABLBELNR='100000000003';" << 1 << QByteArray("changed: 1 row now, 2 then");
    }

    void verifiesACheckAgainstTodaysData()
    {
        QFETCH(QString, change);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, verdict);
        Program program;
        program.check();
        if (!change.isEmpty())
            program.sql(change.toStdString());
        const Run run = program.history({"--verify", "1"});
        QCOMPARE(run.err, verifyNote());
        QCOMPARE(lastLine(run.out), verdict);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.out.startsWith("Entry 1: check on eableablg1, recorded "), run.out.constData());
    }

    // A query that sorts its rows: a difference lies in the rows themselves.
    void aSortedQueryThatDiffersSaysNothingOfOrder()
    {
        Program program;
        program.recordStep("details",
                           "SELECT eableablg1.ABLBELNR, eableablg1.V_ZWSTAND FROM eableablg1 ORDER BY eableablg1.ABLBELNR",
                           -1);
        program.sql("UPDATE eableablg1 SET V_ZWSTAND=9999 WHERE ABLBELNR='100000000001';");
        const Run run = program.history({"--verify", "1"});
        QCOMPARE(run.err, verifyNote());
        QCOMPARE(lastLine(run.out), QByteArray("changed: the rows differ (4 rows now and then)"));
        QCOMPARE(run.exitCode, 1);
    }

    // A query without ORDER BY gets its rows in the order the engine's plan
    // meets them, which on a server follows its statistics: the digest takes
    // the rows as a set. An entry written before holds the digest of the rows
    // in their order, and is verified by that.
    void verifiesTheRowsWhateverTheirOrder_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("writtenBefore");
        QTest::addColumn<QByteArray>("verdict");
        const QString backwards = "CREATE TABLE backwards AS SELECT * FROM eableablg1 ORDER BY ABLBELNR DESC;"
                                  "DROP TABLE eableablg1; ALTER TABLE backwards RENAME TO eableablg1;";
        const QByteArray differ = "changed: the rows differ (4 rows now and then)";
        QTest::newRow("the table written anew backwards") << backwards << false << QByteArray("reproduced");
        QTest::newRow("two readings' meter values swapped")
            << "UPDATE eableablg1 SET V_ZWSTAND = CASE WHEN ABLBELNR = '100000000001' THEN 1500.25 ELSE 1234.5 END "
               "WHERE ABLBELNR IN ('100000000001', '100000000002');"
            << false << differ;
        QTest::newRow("written before: data unchanged") << "" << true << QByteArray("reproduced");
        QTest::newRow("written before: the table written anew backwards") << backwards << true << differ;
    }

    void verifiesTheRowsWhateverTheirOrder()
    {
        QFETCH(QString, change);
        QFETCH(bool, writtenBefore);
        QFETCH(QByteArray, verdict);
        Program program;
        QCOMPARE(program.value("SELECT count(*) FROM eableablg1"), std::string("4"));
        program.recordStep("details", "SELECT eableablg1.ABLBELNR, eableablg1.V_ZWSTAND FROM eableablg1", -1, {},
                           writtenBefore ? Program::Digest::InOrder : Program::Digest::AsSet);
        if (!change.isEmpty())
            program.sql(change.toStdString());
        const Run run = program.history({"--verify", "1"});
        QCOMPARE(run.err, verifyNote());
        QCOMPARE(lastLine(run.out), verdict);
    }

    // The download of the check's TMP1 records the digest of the table as it
    // read it; a later check that rewrites TMP1 is no change of the data,
    // and verify says so rather than "changed".
    void verifyTellsARewrittenScratchTableFromChangedData()
    {
        Program program;
        program.check(); // entry 1
        TFormRelData& download = *program.fx.relData;
        download.FormShow();
        download.setItemIndex(0); // all data (TMP1)
        download.ButtonShowClick(); // entry 2
        const std::string recorded = program.value("SELECT SCRATCH_SHA256 FROM PELLMOR_HISTORY WHERE ID = 2");
        pellmor::data::Engine& engine = program.fx.dbAccess->ADOConnection1.engine();
        QCOMPARE(recorded, "TMP1:" + pellmor::data::runJetStatement(engine, "SELECT TMP1.ANLAGE FROM TMP1")->digest());
        const Run before = program.history({"--verify", "2"});
        QVERIFY2(before.out.endsWith("\nreproduced\n"), (before.out + before.err).constData());

        program.sql("DELETE FROM eableablg1 WHERE ANLAGE = '4000000002';");
        program.check(); // entry 3 rewrites TMP1
        const std::string when = program.value("SELECT UTC_TIME FROM PELLMOR_HISTORY WHERE ID = 3");
        const Run after = program.history({"--verify", "2"});
        QCOMPARE(after.err, verifyNote() + QByteArray::fromStdString(
                                "pellmor-konf: entry 2 cannot be verified: TMP1 has been rewritten since (entry 3, "
                                + when.substr(0, 10) + " " + when.substr(11, 5) + " UTC): the data cannot be compared.\n"));
        QCOMPARE(after.exitCode, 2);
        QVERIFY(!after.out.contains("changed"));
    }

    // What the database holds under a scratch table's name in place of the
    // plain table the program wrote is not read.
    void refusesAScratchTableThatIsNoPlainTable_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QByteArray>("found");
        QTest::newRow("a view") << "DROP TABLE TMP1; CREATE VIEW TMP1 AS SELECT eableablg1.ANLAGE FROM eableablg1;"
                                << QByteArray("is a view");
        if (!pellmor::test::testsRunOnServer())
            QTest::newRow("a trigger") << "CREATE TRIGGER kept AFTER INSERT ON TMP1 BEGIN SELECT 1; END;"
                                       << QByteArray("has a trigger (kept)");
    }

    void refusesAScratchTableThatIsNoPlainTable()
    {
        QFETCH(QString, planted);
        QFETCH(QByteArray, found);
        Program program;
        program.check();
        program.recordStep("download", "SELECT TMP1.ANLAGE FROM TMP1", -1);
        program.sql(planted.toStdString());
        const Run run = program.history({"--verify", "2"});
        QVERIFY2(run.err.contains("pellmor-konf: entry 2 cannot be verified: TMP1") && run.err.contains(" " + found + ", "),
                 run.err.constData());
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!run.out.contains("reproduced") && !run.out.contains("changed"));
    }

    void aDroppedDataTableFailsWithTheEnginesReason()
    {
        Program program;
        program.check();
        program.sql("DROP TABLE eableablg1;");
        const Run run = program.history({"--verify", "1"});
        QCOMPARE(run.exitCode, 1);
        const QByteArray prefix = verifyNote()
                                  + "pellmor-konf: entry 1 cannot be run again: its data table \"eableablg1\" no longer exists: ";
        QVERIFY2(run.err.startsWith(prefix), run.err.constData());
        // The engine's own words name the table: "no such table: eableablg1"
        // on SQLite, "relation "eableablg1" does not exist" on the server.
        QVERIFY2(run.err.mid(prefix.size()).contains("eableablg1"), run.err.constData());
        QVERIFY(!run.out.contains("reproduced") && !run.out.contains("changed"));
    }

    // The trail is the program's, but its table can be written by others:
    // a text that is no query of Jet's functions is refused before it runs,
    // and the data table stays as it was.
    void refusesATextThatIsNoReadingQuery_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("reason");
        const QByteArray notRun = "its text is not a query that only reads, and is not run (";
        QTest::newRow("a drop") << "DROP TABLE eableablg1" << notRun + "line 1, column 1, a DROP statement)";
        QTest::newRow("a function not of Jet's")
            << "SELECT eableablg1.ANLAGE FROM eableablg1 WHERE Len(load_extension('x')) > 0"
            << notRun + "line 1, column 52, the function load_extension, neither Jet's nor a standard aggregate)";
        QTest::newRow("in a derived table")
            << "SELECT d.a FROM (SELECT Nz(randomblob(9), 1) AS a FROM eableablg1) AS d"
            << notRun + "line 1, column 28, the function randomblob, neither Jet's nor a standard aggregate)";
        QTest::newRow("a cast to a type not of Jet's")
            << "SELECT CAST(ANLAGE AS regclass) FROM eableablg1"
            << notRun + "line 1, column 8, a CAST to regclass, not a type of Jet's)";
        QTest::newRow("an insert")
            << "INSERT INTO eableablg1 (ANLAGE) VALUES ('x')"
            << QByteArray("its text cannot be read: line 1, column 1: INSERT statements are not supported");
    }

    void refusesATextThatIsNoReadingQuery()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, reason);
        Program program;
        program.check();
        program.sql("UPDATE PELLMOR_HISTORY SET QUERY_TEXT='" + text.replace("'", "''").toStdString() + "' WHERE ID=1;");
        const Run run = program.history({"--verify", "1"});
        QCOMPARE(run.err, "pellmor-konf: entry 1 cannot be verified: " + reason + ".\n");
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(program.value("SELECT count(*) FROM eableablg1"), std::string("4"));
    }

    // Entries the tool cannot verify, and words it refuses, before any run.
    void refusesWhatItCannotVerify_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("firstErrorLine");
        QTest::newRow("a step that failed, with its reason on one line")
            << QStringList{"--verify", "4"}
            << QByteArray("pellmor-konf: entry 4 cannot be verified: the step \"details\" failed then: ") + kFailureShown
                   + ".";
        QTest::newRow("a check from before outcomes were kept whose query failed: no digest")
            << QStringList{"--verify", "1"}
            << QByteArray("pellmor-konf: entry 1 cannot be verified: it records no digest of its result (its query failed then).");
        QTest::newRow("a step without a query")
            << QStringList{"--verify", "2"}
            << QByteArray("pellmor-konf: entry 2 cannot be verified: it records no query (the step \"Grid2Excel\" ran none).");
        QTest::newRow("an action this tool does not know")
            << QStringList{"--verify", "3"}
            << QByteArray("pellmor-konf: entry 3 cannot be verified: this pellmor-konf does not know which rows the step "
                          "\"pivot chart\" keeps.");
        QTest::newRow("an unknown ID") << QStringList{"--verify", "5"}
                                       << QByteArray("pellmor-konf: the audit trail of this database has no entry 5.");
        QTest::newRow("an ID that is no number")
            << QStringList{"--verify", "1a"}
            << QByteArray("pellmor-konf: --verify needs the ID of an entry, a whole number from 1, not \"1a\"");
        QTest::newRow("verify with a filter")
            << QStringList{"--verify", "1", "--csv"}
            << QByteArray("pellmor-konf: --verify takes one entry; it does not go with --since, --user, --action, "
                          "--outcome or --csv");
        QTest::newRow("verify with an outcome")
            << QStringList{"--outcome", "failed", "--verify", "4"}
            << QByteArray("pellmor-konf: --verify takes one entry; it does not go with --since, --user, --action, "
                          "--outcome or --csv");
        QTest::newRow("a timeout of no second")
            << QStringList{"--verify", "1", "--timeout", "0"}
            << QByteArray("pellmor-konf: --timeout needs the seconds a statement of the verify may take, a whole number "
                          "from 1 to 600, not \"0\"");
        QTest::newRow("a timeout without a verify")
            << QStringList{"--timeout", "5"}
            << QByteArray("pellmor-konf: --timeout limits the statements of --verify; it goes only with --verify");
        QTest::newRow("an outcome the trail does not write")
            << QStringList{"--outcome", "failure"}
            << QByteArray("pellmor-konf: --outcome is succeeded or failed, not \"failure\"");
        QTest::newRow("an outcome in other letters") << QStringList{"--outcome", "Failed"}
            << QByteArray("pellmor-konf: --outcome is succeeded or failed, not \"Failed\"");
        QTest::newRow("an outcome without a value") << QStringList{"--outcome"}
                                                    << QByteArray("pellmor-konf: --outcome needs a value");
        QTest::newRow("a konf.ini standing alone and with --konf")
            << QStringList{"--konf", "other.ini"}
            << QByteArray("pellmor-konf: one konf.ini at a time: \"KONF\" was given before \"--konf other.ini\"");
        QTest::newRow("a date that does not exist")
            << QStringList{"--since", "2024-02-30"}
            << QByteArray("pellmor-konf: --since needs a date (YYYY-MM-DD) or an ISO time, not \"2024-02-30\"");
        QTest::newRow("a head that is no ID:HASH")
            << QStringList{"--verify-chain", "--head", "4:5f3a"}
            << QByteArray("pellmor-konf: --head needs an entry as ID:HASH (its ID, a colon and its 64 hex digits, as "
                          "history --head prints them), not \"4:5f3a\"");
        QTest::newRow("the head with a filter")
            << QStringList{"--head", "--csv"}
            << QByteArray("pellmor-konf: --head takes the newest entry; it does not go with --verify, --since, "
                          "--user, --action, --outcome or --csv");
        QTest::newRow("an unknown option") << QStringList{"--users", "anna"}
                                           << QByteArray("pellmor-konf: unknown option \"--users\" for history");
    }

    void refusesWhatItCannotVerify()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, firstErrorLine);
        Program program("CREATE TABLE eablbroken (ANLAGE varchar(10));", "eablbroken");
        program.check();
        // As an entry was written before the trail kept outcomes: none, and no digest.
        program.sql("UPDATE PELLMOR_HISTORY SET OUTCOME=NULL, FAILURE=NULL, RESULT_SHA256=NULL WHERE ID=1;");
        program.recordStep("Grid2Excel", "", -1);
        program.recordStep("pivot chart", kDownloadQuery, -1);
        // Run, the query would fail as well: exit code 1, not 2.
        program.recordFailedStep("details", "eabl2019", kFailedQuery, kFailure);
        QCOMPARE(program.value("SELECT count(*) FROM PELLMOR_HISTORY"), std::string("4"));
        const Run run = program.history(options);
        QCOMPARE(run.err.left(run.err.indexOf('\n')), QByteArray(firstErrorLine).replace("KONF", program.konf().toUtf8()));
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!run.out.contains("reproduced") && !run.out.contains("changed"));
    }

    // The check keeps its whole result in its grid and cuts off only the copy
    // into TMP1; the download keeps only the rows it writes. Each entry is
    // verified over the rows its step kept: one row beyond either cut-off
    // tells a wrong rule by a digest that differs.
    void verifiesCutOffResultsOverTheRowsTheStepKept()
    {
        const int installations = TCheckAuditAction::kInstallationCutOff + 1;
        const int readings = pellmor::exporting::DownloadRows::kCutOff + 1;
        Program program("CREATE TABLE eablbig (ANLAGE varchar(10), ABLBELNR varchar(12), ABLESTYP varchar(2));"
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                            + std::to_string(readings) + ") INSERT INTO eablbig SELECT CAST((i + 1) / 2 AS varchar(10)), "
                            "CAST(i AS varchar(12)), '01' FROM n;",
                        "eablbig");
        program.check();
        QCOMPARE(program.fx.check->CheckRowCount, installations);
        program.recordStep("download", "SELECT eablbig.ANLAGE, eablbig.ABLBELNR FROM eablbig",
                           pellmor::exporting::DownloadRows::kCutOff);
        QCOMPARE(program.value("SELECT ROW_COUNT || '/' || CUT_OFF FROM PELLMOR_HISTORY WHERE ID=2"),
                 std::to_string(readings) + "/1");
        // Statistics taken between the steps and their verify, as a server's
        // autovacuum takes them: the server then plans the check's grouping
        // anew and gives its rows in another order.
        program.sql("ANALYZE eablbig;");

        const Run listed = program.history();
        QCOMPARE(listed.exitCode, 0);
        QVERIFY2(listed.out.contains("| " + QByteArray::number(installations) + "+ "), listed.out.constData());
        QVERIFY2(listed.out.endsWith("2 entries; rows with \"+\": the result went beyond the step's cut-off\n"),
                 listed.out.constData());
        for (const char* id : {"1", "2"}) {
            const Run run = runTool({"history", program.konf(), "--verify", id});
            QCOMPARE(run.err, verifyNote());
            QCOMPARE(lastLine(run.out), QByteArray("reproduced"));
            QCOMPARE(run.exitCode, 0);
        }
    }
};

QTEST_MAIN(TestKonfHistory)
#include "test_konf_history.moc"
