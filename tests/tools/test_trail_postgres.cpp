// The audit trail that all auditors share on a PostgreSQL server set up as
// the README tells, with an administrator and two auditors: who and when as
// the server says, an entry written whatever the session's default, the
// trail the administrator requires, and a verify that reads the scratch
// tables of the role that made the entry. The entries are written by the
// program's own trail writer, or forged with the rights an auditor has.
#include "data/Connection.h"
#include "data/StatementRun.h"
#include "engines/DbError.h"
#include "engines/Engine.h"
#include "jetsql/SqlText.h"
#include "trail/HistoryTrail.h"
#include "trail/TrailGap.h"

#include "support/PgServer.h"
#include "support/ReadmeServer.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <QTest>

#include <memory>
#include <string>

namespace {

using pellmor::jetsql::sqlQuoted;
using pellmor::test::Names;
using pellmor::test::PgServer;
using pellmor::test::TempDir;
using Run = pellmor::test::ToolRun;
using Rows = std::vector<std::vector<std::string>>;

Run runTool(const QStringList& arguments)
{
    return pellmor::test::runToolProcess(QStringLiteral(PELLMOR_KONF_PATH), arguments);
}

QString pathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

} // namespace

class TestTrailPostgres : public QObject {
    Q_OBJECT

    PgServer server = PgServer::fromFixture();
    pellmor::test::ReadmeSql readme = pellmor::test::readmeSql(QStringLiteral(PELLMOR_README));
    std::optional<TempDir> dir;

    // The database with its data, the administrator's first connect, the
    // README's rights, and the auditors alice and bob.
    Names setUp()
    {
        const Names names{pellmor::test::uniqueDatabaseName()};
        server.exec("postgres", pellmor::test::forServer(readme.createDatabase, names));
        server.exec(names.database, "CREATE TABLE te614 (ablesart varchar(2), text40 varchar(40));"
                                    "CREATE TABLE eableablg1 (anlage varchar(20), ablestyp varchar(2));"
                                    "INSERT INTO eableablg1 VALUES ('A1', '01'), ('A2', '01'), ('A1', '02')");
        pellmor::data::openEngine("Provider=PostgreSQL", server.connectionString(names.database));
        server.exec(names.database, pellmor::test::forServer(readme.perDatabase, names));
        for (const char* auditor : {"alice", "bob"})
            server.exec(names.database, pellmor::test::forServer(readme.perAuditor, names, auditor));
        return names;
    }

    std::string connectionOf(const Names& names, const std::string& auditor) const
    {
        return server.tcpConnectionString(names.database, names.auditor(auditor), pellmor::test::kAuditorPassword);
    }

    std::unique_ptr<pellmor::data::Engine> sessionOf(const Names& names, const std::string& auditor) const
    {
        return pellmor::data::openEngine("Provider=PostgreSQL", connectionOf(names, auditor));
    }

    std::filesystem::path administratorKonf(const Names& names) const
    {
        return dir->write("admin-konf.ini",
                          pellmor::test::konfFor(pellmor::test::administratorPairs(server, names.database), ""));
    }

    std::filesystem::path auditorKonf(const Names& names, const std::string& auditor) const
    {
        return pellmor::test::writeAuditorKonf(dir->path(), server, names, auditor, QStringLiteral(PELLMOR_KONF_PATH));
    }

private slots:
    void init()
    {
        dir.emplace();
        // The desktop's own files of the trail stay in the test's folder.
        pellmor::data::setTrailGapFile(dir->file("trail-gap"));
    }

    void cleanup()
    {
        pellmor::data::setTrailGapFile({});
        dir.reset();
    }

    void theReadmeRequiresTheTrailWithAStatement() { QVERIFY(!readme.requireTrail.isEmpty()); }

    // Alice adds an entry "by bob", dated years back, under the group's role,
    // in a transaction open for a while: the server records her and its own
    // clock at the entry, and the listing goes by them.
    void aForgedEntryShowsTheRealRoleAndTheServersTime()
    {
        const Names names = setUp();
        const auto alice = sessionOf(names, "alice");
        alice->run("SET ROLE " + names.group());
        alice->run("BEGIN");
        alice->run("SELECT pg_sleep(1.2)");
        alice->run("INSERT INTO pellmor.pellmor_history (utc_time, os_user, host, action, outcome) "
                   "VALUES ('2020-01-01T00:00:00.000Z', 'bob', 'pc-of-bob', 'check', 'succeeded')");
        const auto when = alice->run("SELECT CASE WHEN max(server_time) >= now() + interval '1 second' THEN 'at the "
                                     "entry' ELSE 'at the transaction''s start' END FROM pellmor.pellmor_history");
        alice->run("COMMIT");
        QCOMPARE(std::string(when->raw(0, 0)), std::string("at the entry"));
        QCOMPARE(server.rows(names.database, "SELECT db_role, os_user FROM pellmor.pellmor_history"),
                 (Rows{{names.auditor("alice"), "bob"}}));
        // What the server fills is not hers to fill.
        for (const char* column : {"db_role", "server_time", "id", "entry_sha256"}) {
            try {
                alice->run(std::string("INSERT INTO pellmor.pellmor_history (utc_time, action, ") + column
                           + ") VALUES ('2020-01-01T00:00:00.000Z', 'check', NULL)");
                QFAIL(column);
            } catch (const pellmor::data::DbError& error) {
                QVERIFY2(QString(error.what()).contains("permission denied"), error.what());
            }
        }

        const QString konf = pathText(administratorKonf(names));
        const Run byRole = runTool({"history", konf, "--user", QString::fromStdString(names.auditor("alice"))});
        QCOMPARE(byRole.exitCode, 0);
        QVERIFY2(byRole.out.contains(" | " + QByteArray::fromStdString(names.auditor("alice")) + " | 2020-01-01 00:00:00")
                     && byRole.out.contains("| bob@pc-of-bob |") && byRole.out.endsWith("\n1 entry\n"),
                 byRole.out.constData());
        const Run byDesktopUser = runTool({"history", konf, "--user", "bob"});
        QCOMPARE(byDesktopUser.out, QByteArray("No entry of the audit trail (1 in all) matches.\n"));
        // By the server's clock the entry is of today, whatever the desktop said.
        const Run sinceToday = runTool({"history", konf, "--since", QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate)});
        QVERIFY2(sinceToday.out.endsWith("\n1 entry\n"), sinceToday.out.constData());
        const Run chain = runTool({"history", konf, "--verify-chain"});
        QCOMPARE(chain.out, QByteArray("whole: 1 entry in the chain\n"));
        QCOMPARE(chain.exitCode, 0);
    }

    // The program's own writer, for alice; her konf.ini may set her sessions
    // read-only, and the administrator may require the trail.
    void theEntryIsWrittenWhateverTheSessionsDefault_data()
    {
        QTest::addColumn<QString>("options");       // added to alice's connection
        QTest::addColumn<bool>("required");         // the README's statement run
        QTest::addColumn<bool>("takesNoEntry");     // the trail refuses every role's entry
        QTest::addColumn<QString>("failure");       // part of the reason; empty: written
        QTest::newRow("read-only by default") << ";options=\"-c default_transaction_read_only=on\"" << false
                                              << false << "";
        QTest::newRow("read-only and required") << ";options=\"-c default_transaction_read_only=on\"" << true
                                                << false << "";
        QTest::newRow("refused, not required") << "" << false << true << "permission denied";
        QTest::newRow("refused and required") << "" << true << true << "permission denied";
    }

    void theEntryIsWrittenWhateverTheSessionsDefault()
    {
        QFETCH(QString, options);
        QFETCH(bool, required);
        QFETCH(bool, takesNoEntry);
        QFETCH(QString, failure);
        const Names names = setUp();
        if (required)
            server.exec(names.database, readme.requireTrail.toStdString());
        if (takesNoEntry)
            server.exec(names.database, "REVOKE INSERT ON pellmor.pellmor_history FROM PUBLIC");
        pellmor::data::Connection connection;
        connection.setProvider("Provider=PostgreSQL");
        connection.setConnectionString(connectionOf(names, "alice") + options.toStdString());
        connection.open();
        pellmor::data::HistoryEntry entry;
        entry.action = "check";
        entry.dataTable = "eableablg1";
        entry.query = "SELECT eableablg1.anlage FROM eableablg1";
        const pellmor::data::TrailRecord record = pellmor::data::recordHistory(connection, entry);
        if (failure.isEmpty()) {
            QCOMPARE(QString::fromStdString(record.failure), QString());
            QCOMPARE(server.rows(names.database, "SELECT db_role, action FROM pellmor.pellmor_history"),
                     (Rows{{names.auditor("alice"), "check"}}));
        } else {
            QVERIFY2(QString::fromStdString(record.failure).contains(failure), record.failure.c_str());
            QCOMPARE(server.rows(names.database, "SELECT count(*) FROM pellmor.pellmor_history"), (Rows{{"0"}}));
        }
        QCOMPARE(record.required, required && takesNoEntry);
        QCOMPARE(record.refusesResult(), required && !failure.isEmpty());
    }

    // Bob's check read his TMP1; alice has her own. The administrator and
    // bob verify against bob's; alice may not read it and is told so.
    void verifyReadsTheScratchTablesOfTheEntrysRole()
    {
        const Names names = setUp();
        const std::string query = "SELECT TMP1.ANLAGE FROM TMP1 ORDER BY TMP1.ANLAGE";
        for (const auto& [auditor, rows] : {std::pair{"alice", "('Z9')"}, std::pair{"bob", "('A1'), ('A2')"}}) {
            const auto session = sessionOf(names, auditor);
            session->prepareScratchTable("TMP1");
            session->run("DROP TABLE IF EXISTS tmp1");
            session->run("CREATE TABLE tmp1 (anlage varchar(20))");
            session->run(std::string("INSERT INTO tmp1 VALUES ") + rows);
        }
        const auto bob = sessionOf(names, "bob");
        const auto result = pellmor::data::runJetStatement(*bob, query);
        bob->run("INSERT INTO pellmor.pellmor_history (utc_time, action, query_text, row_count, result_sha256, outcome) "
                 "VALUES ('2024-05-02T10:00:00.000Z', 'check', " + sqlQuoted(query) + ", "
                 + std::to_string(result->totalRows()) + ", " + sqlQuoted(result->digest()) + ", 'succeeded')");

        const Run asAdministrator = runTool({"history", pathText(administratorKonf(names)), "--verify", "1"});
        QVERIFY2(asAdministrator.out.endsWith("\nreproduced\n"), (asAdministrator.out + asAdministrator.err).constData());
        QCOMPARE(asAdministrator.exitCode, 0);
        const Run asBob = runTool({"history", pathText(auditorKonf(names, "bob")), "--verify", "1"});
        QVERIFY2(asBob.out.endsWith("\nreproduced\n"), (asBob.out + asBob.err).constData());
        const Run asAlice = runTool({"history", pathText(auditorKonf(names, "alice")), "--verify", "1"});
        QCOMPARE(asAlice.err, QByteArray::fromStdString(
                                  "pellmor-konf: entry 1 cannot be verified: it read the scratch table TMP1 of the role "
                                  + names.auditor("bob") + ", which the role " + names.auditor("alice")
                                  + " may not read (USAGE on the schema " + names.auditor("bob")
                                  + " and SELECT on tmp1 are needed).\n"));
        QCOMPARE(asAlice.exitCode, 2);
        // Once bob's table is gone, nobody can verify the entry.
        bob->run("DROP TABLE tmp1");
        const Run afterTheDrop = runTool({"history", pathText(administratorKonf(names)), "--verify", "1"});
        QVERIFY2(afterTheDrop.err.endsWith("it read the scratch table TMP1 of the role " + QByteArray::fromStdString(
                                               names.auditor("bob")) + ", which no longer exists.\n"),
                 afterTheDrop.err.constData());
        QCOMPARE(afterTheDrop.exitCode, 2);
    }
};

QTEST_MAIN(TestTrailPostgres)
#include "test_trail_postgres.moc"
