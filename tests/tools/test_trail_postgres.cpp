// The audit trail that all auditors share on a PostgreSQL server set up as
// the README tells, with an administrator and two auditors: who and when as
// the server says, an entry written whatever the session's default, the
// trail the administrator requires, and a verify that reads the scratch
// tables of the role that made the entry; the trail's lock held by another
// role, and the server lost while an entry waits for it. The entries are
// written by the program's own trail writer, or forged with the rights an
// auditor has.
#include "data/Connection.h"
#include "data/StatementRun.h"
#include "engines/DbError.h"
#include "engines/Engine.h"
#include "jetsql/SqlText.h"
#include "trail/HistoryTrail.h"
#include "engines/postgres/jet/PostgresJetFunctions.h"
#include "trail/TrailGap.h"

#include "support/PgServer.h"
#include "support/PrivatePgServer.h"
#include "support/ReadmeServer.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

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
    // README's rights, and the auditors alice and bob; on the fixture's
    // server or on one of the test alone.
    Names setUp() { return setUpOn(server); }

    Names setUpOn(const PgServer& server) const
    {
        return pellmor::test::readmeDatabase(server, readme,
                                             "CREATE TABLE te614 (ablesart varchar(2), text40 varchar(40));"
                                             "CREATE TABLE eableablg1 (anlage varchar(20), ablestyp varchar(2));"
                                             "INSERT INTO eableablg1 VALUES ('A1', '01'), ('A2', '01'), ('A1', '02')",
                                             {"alice", "bob"});
    }

    std::string connectionOf(const Names& names, const std::string& auditor) const
    {
        return connectionOn(server, names, auditor);
    }

    static std::string connectionOn(const PgServer& on, const Names& names, const std::string& auditor)
    {
        return on.tcpConnectionString(names.database, names.auditor(auditor), pellmor::test::kAuditorPassword);
    }

    // Alice's connection as the program opens it.
    static std::unique_ptr<pellmor::data::Connection> programOf(const std::string& connectionString)
    {
        auto connection = std::make_unique<pellmor::data::Connection>();
        connection->setProvider("Provider=PostgreSQL");
        connection->setConnectionString(connectionString);
        connection->open();
        return connection;
    }

    static pellmor::data::HistoryEntry checkEntry()
    {
        pellmor::data::HistoryEntry entry;
        entry.action = "check";
        entry.dataTable = "eableablg1";
        entry.query = "SELECT eableablg1.anlage FROM eableablg1";
        return entry;
    }

    // Bob takes the trail's lock, as any role may, and keeps it with his session.
    static std::unique_ptr<pellmor::data::Engine> lockHolder(const std::string& connectionString)
    {
        auto bob = pellmor::data::openEngine("Provider=PostgreSQL", connectionString);
        bob->run("SELECT pg_advisory_lock(" + std::to_string(pellmor::data::kPostgresTrailLockKey) + ")");
        return bob;
    }

    // Waits until alice's session waits for a lock; false after 20 seconds.
    static bool waitsForALock(const PgServer& on, const Names& names)
    {
        for (int tries = 0; tries < 400; ++tries) {
            if (!on.rows(names.database, "SELECT 1 FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND usename = "
                                             + sqlQuoted(names.auditor("alice")))
                     .empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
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

    // Any role may take the trail's lock and keep it. Alice's entry waits a
    // bounded time and then fails as an entry that cannot be written: the
    // gap, and no result where the trail is required.
    void anEntryWaitsForTheTrailsLockABoundedTime()
    {
        const Names names = setUp();
        server.exec(names.database, readme.requireTrail.toStdString());
        const auto bob = lockHolder(connectionOf(names, "bob"));
        // Should the wait have no end, the lock ends with bob's session.
        std::atomic<bool> done = false;
        std::thread release([&] {
            for (int tries = 0; tries < 300 && !done; ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!done)
                server.exec(names.database, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = "
                                                + sqlQuoted(names.auditor("bob")));
        });
        const auto alice = programOf(connectionOf(names, "alice"));
        const auto started = std::chrono::steady_clock::now();
        const pellmor::data::TrailRecord record = pellmor::data::recordHistory(*alice, checkEntry());
        const auto waited = std::chrono::steady_clock::now() - started;
        done = true;
        release.join();
        QVERIFY2(QString::fromStdString(record.failure).contains("lock timeout"), record.failure.c_str());
        QVERIFY(record.refusesResult());
        QVERIFY2(waited >= std::chrono::seconds(pellmor::data::kTrailLockWaitSeconds) - std::chrono::milliseconds(200)
                     && waited < std::chrono::seconds(pellmor::data::kTrailLockWaitSeconds + 5),
                 std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()).c_str());
        QCOMPARE(server.rows(names.database, "SELECT count(*) FROM pellmor.pellmor_history"), (Rows{{"0"}}));
        const auto gap = pellmor::data::takeTrailGap();
        QVERIFY(gap);
        QCOMPARE(gap->steps, 1);
        // Once the lock is let go, the next entry goes in.
        bob->run("SELECT pg_advisory_unlock_all()");
        QCOMPARE(pellmor::data::recordHistory(*alice, checkEntry()).failure, std::string());
    }

    // The administrator requires the trail, and the server is lost while
    // alice's entry waits to be written: the setting cannot be read either,
    // and the step is taken as one whose trail is required.
    void aServerLostDuringTheEntryWithholdsTheResult()
    {
        pellmor::test::PrivatePgServer own;
        const PgServer alone = own.server();
        const Names names = setUpOn(alone);
        alone.exec(names.database, readme.requireTrail.toStdString());
        const auto bob = lockHolder(connectionOn(alone, names, "bob"));
        const auto alice = programOf(connectionOn(alone, names, "alice"));
        std::atomic<bool> halted = false;
        std::thread stopper([&] {
            if (waitsForALock(alone, names)) {
                own.halt();
                halted = true;
            }
        });
        const pellmor::data::TrailRecord record = pellmor::data::recordHistory(*alice, checkEntry());
        stopper.join();
        QVERIFY(halted);
        QVERIFY(!record.failure.empty());
        QVERIFY2(record.required, record.failure.c_str());
        QVERIFY(record.refusesResult());
        QVERIFY2(QString::fromStdString(record.failure)
                     .contains("\nWhether the administrator requires the trail could not be read either, so it is "
                               "taken as required: "),
                 record.failure.c_str());
    }

    // The administrator's first connect after an update brings the trail of
    // the version before up to date: the scratch digest's column, and the
    // chain's start taken from its first entry with a hash. Its entries keep
    // their hashes, and later ones join the chain.
    void theTrailOfTheVersionBeforeIsUpgraded()
    {
        const Names names = setUp();
        const auto alice = programOf(connectionOf(names, "alice"));
        for (int entry = 0; entry < 2; ++entry)
            QCOMPARE(pellmor::data::recordHistory(*alice, checkEntry()).failure, std::string());
        server.exec(names.database, "ALTER TABLE pellmor.pellmor_history DROP COLUMN scratch_sha256;"
                                    "ALTER TABLE pellmor.pellmor_settings DROP COLUMN chain_start;"
                                    "COMMENT ON SCHEMA pellmor IS 'pellmor Jet functions version "
                                        + std::to_string(pellmor::data::kPostgresJetFunctionsVersion - 1) + "'");
        pellmor::data::openEngine("Provider=PostgreSQL", server.connectionString(names.database));
        QCOMPARE(server.rows(names.database, "SELECT chain_start FROM pellmor.pellmor_settings"), (Rows{{"1"}}));
        pellmor::data::HistoryEntry entry = checkEntry();
        entry.scratchDigest = std::string(64, 'a');
        QCOMPARE(pellmor::data::recordHistory(*alice, entry).failure, std::string());
        QCOMPARE(server.rows(names.database, "SELECT id, scratch_sha256 IS NOT NULL FROM pellmor.pellmor_history "
                                             "ORDER BY id"),
                 (Rows{{"1", "f"}, {"2", "f"}, {"3", "t"}}));
        const Run chain = runTool({"history", pathText(administratorKonf(names)), "--verify-chain"});
        QCOMPARE(chain.out, QByteArray("whole: 3 entries in the chain\n"));
        QCOMPARE(chain.exitCode, 0);
    }

    // The trigger records the chain's start with its owner's rights; an
    // auditor can neither set the start nor put the trigger's function to
    // work on a table of her own.
    void theChainsStartIsTheTriggersAlone()
    {
        const Names names = setUp();
        const auto alice = sessionOf(names, "alice");
        alice->prepareScratchTable("TMP1");
        alice->run("CREATE TABLE planted (id bigint)");
        for (const char* statement : {"UPDATE pellmor.pellmor_settings SET chain_start = 5",
                                      "CREATE TRIGGER planted BEFORE INSERT ON planted FOR EACH ROW EXECUTE FUNCTION "
                                      "pellmor._trail_entry()"}) {
            try {
                alice->run(statement);
                QFAIL(statement);
            } catch (const pellmor::data::DbError& error) {
                QVERIFY2(QString(error.what()).contains("permission denied"), error.what());
            }
        }
        QCOMPARE(server.rows(names.database, "SELECT chain_start FROM pellmor.pellmor_settings"), (Rows{{"<null>"}}));
        QCOMPARE(pellmor::data::recordHistory(*programOf(connectionOf(names, "bob")), checkEntry()).failure,
                 std::string());
        QCOMPARE(server.rows(names.database, "SELECT chain_start FROM pellmor.pellmor_settings"), (Rows{{"1"}}));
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
