// The program on a PostgreSQL server that fails it (the postgres_server
// fixture): the three fatal exits at start-up, an auditor's role without its
// scratch schema, and the server ending the session in the middle of a check.
#include "config/StartupMessages.h"
#include "config/StoredPassword.h"
#include "data/Connection.h"
#include "support/PgServer.h"
#include "support/ProgramFixture.h"
#include "support/TestDatabase.h"
#include "ui/CheckAuditAction.h"
#include "ui/DbAccess.h"
#include "ui/Pellmor.h"
#include "ui/kit/DBGrid.h"

#include <QtTest>

#include <libpq-fe.h>

#include <atomic>
#include <memory>
#include <thread>

using pellmor::test::PgServer;
using pellmor::test::ProgramFixture;
namespace messages = pellmor::messages;

namespace {

constexpr char kRole[] = "fault_auditor";
constexpr char kPassword[] = "right-password";
constexpr char kOddRole[] = "fault_odd_auditor";
constexpr char kOddPassword[] = "a;b= 'c\"\\ d ";

std::string konfFor(const std::string& connectionString)
{
    // Builds the konf.ini text for every server test here: check type Turnusablesung with code 01,
    // provider PostgreSQL, and the given connection string as Pfad, each section on its own
    // LF-ended lines.
    return "[Check]\nCheck=Turnusablesung\nCheck1=01\n[Provider]\nProvider=PostgreSQL\n[Database]\nPfad="
           + connectionString + "\n";
}

// Installations 1..n, each with one reading of type 01.
std::string installationsSql(int n)
{
    // For n = 3 the installations are '0000000001' to '0000000003' (ANLAGE padded to 10 digits),
    // with readings '000000000001' to '000000000003' (padded to 12), all of reading type 01 as
    // listed in te614.
    return "CREATE TABLE te614 (ABLESART varchar(2), TEXT40 varchar(40)); INSERT INTO te614 VALUES ('01','Turnus');"
           "CREATE TABLE eableablg1 (ANLAGE varchar(10), ABLBELNR varchar(12), ABLESTYP varchar(2));"
           "INSERT INTO eableablg1 SELECT lpad(i::text, 10, '0'), lpad(i::text, 12, '0'), '01' "
           "FROM generate_series(1, " + std::to_string(n) + ") i;";
}

} // namespace

class ServerFaultsTest : public QObject {
    Q_OBJECT

private:
    // Set in initTestCase. server() dereferences it without a check, so no test may use server()
    // before initTestCase has run.
    std::optional<PgServer> server_;
    PgServer& server() { return *server_; }

    // The administrator's first connect, which installs the functions.
    void connectAsAdministrator(const std::string& database)
    {
        pellmor::data::openEngine("PostgreSQL", server().connectionString(database));
    }

private slots:
    void initTestCase()
    {
        // Stops the whole test case at once when the tests are not set to run on a server, before
        // the fixture server is looked up.
        QVERIFY(pellmor::test::testsRunOnServer());
        server_ = PgServer::fromFixture();
        server().exec("postgres", std::string("DROP ROLE IF EXISTS ") + kRole + "; CREATE ROLE " + kRole
                                      + " LOGIN PASSWORD '" + kPassword + "'");
        // The doubled single quote is one quote inside the SQL literal, so the role's password is
        // the same text as kOddPassword, semicolon, equals sign, quotes, backslash and trailing
        // space included.
        server().exec("postgres", std::string("DROP ROLE IF EXISTS ") + kOddRole + "; CREATE ROLE " + kOddRole
                                      + " LOGIN PASSWORD 'a;b= ''c\"\\ d '");
    }

    // A password stored in [UIPWD] goes to the server whole; a wrong one
    // fails with no piece of it in the error box.
    void aStoredPasswordGoesWhole_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("right password") << QString::fromUtf8(kOddPassword);
        QTest::newRow("wrong password") << QString::fromUtf8(kOddPassword) + "x";
    }

    void aStoredPasswordGoesWhole()
    {
        QFETCH(QString, stored);
        ProgramFixture program(pellmor::test::miniatureSchemaSql());
        const std::string database = pellmor::test::serverDatabaseName(program.database);
        connectAsAdministrator(database);
        // Runs after the administrator's connect, so the odd role can read the schema's tables.
        // The right-password row then starts with no permission error.
        server().exec(database, std::string("GRANT SELECT ON ALL TABLES IN SCHEMA public TO ") + kOddRole);
        // The [UID] line leaves Password empty. The only password in the file is the one
        // fileWithPassword puts in from the data row.
        const std::string konf = konfFor(";Data Source=" + server().host() + ";Port=" + std::to_string(server().port())
                                         + ";Initial Catalog=" + database + ";sslmode=disable")
            + "[UID]\nUID=;User ID=" + kOddRole + ";Password=\n";
        const pellmor::config::StoreResult withPassword = pellmor::config::fileWithPassword(konf, stored.toStdString());
        // A failed store would leave nothing to write, so the test stops here before konf.ini is
        // touched.
        QVERIFY(withPassword.ok());
        program.writeKonfIni(withPassword.value());

        if (stored == QString::fromUtf8(kOddPassword)) {
            // On a failed start the journal is printed, so the box's text shows why.
            QVERIFY2(program.start(), qPrintable(program.desktop.journal.join('\n')));
            return;
        }
        QVERIFY(!program.start());
        // Two entries, with the error box first.
        QCOMPARE(program.desktop.journal.size(), 2);
        const QString& box = program.desktop.journal[0];
        QVERIFY2(box.contains("password authentication failed"), qPrintable(box));
        // Slides a 4-character window over the stored text. For the 13-character wrong password
        // that is i = 0..9, ten windows, and none may appear in the box.
        for (qsizetype i = 0; i + 4 <= stored.size(); ++i)
            QVERIFY2(!box.contains(stored.mid(i, 4)), qPrintable(box));
    }

    void fatalExitsShowTheirMessage_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong password") << "password" << messages::kDatabaseFailure << "password authentication failed";
        QTest::newRow("unknown database") << "database" << messages::kDatabaseFailure << "does not exist";
        QTest::newRow("server down") << "down" << messages::kInputOutputFailure << "Connection refused";
    }

    void fatalExitsShowTheirMessage()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        ProgramFixture program(pellmor::test::miniatureSchemaSql());
        const std::string database = pellmor::test::serverDatabaseName(program.database);
        std::string connection;
        if (fault == "password")
            connection = server().tcpConnectionString(database, kRole, "wrong-password");
        else if (fault == "database")
            connection = server().tcpConnectionString("no_such_database", kRole, kPassword);
        else
            connection = "Provider=PostgreSQL;Data Source=127.0.0.1;Port=" + std::to_string(PgServer::closedPort())
                         + ";Initial Catalog=audit;User ID=auditor;Password=x;connect_timeout=5";
        program.writeKonfIni(konfFor(connection));

        QVERIFY(!program.start());
        // A fatal start-up exit still ends with exit code 0.
        QCOMPARE(program.exitCode, 0);
        QCOMPARE(program.desktop.journal.size(), 2);
        QVERIFY2(program.desktop.journal[0].startsWith("error:" + message), qPrintable(program.desktop.journal[0]));
        QVERIFY2(program.desktop.journal[0].contains(reason), qPrintable(program.desktop.journal[0]));
        // The unknown-database row sends kPassword in its connection string, so this checks that
        // the box does not echo it.
        QVERIFY2(!program.desktop.journal[0].contains(kPassword), qPrintable(program.desktop.journal[0]));
        // After the box, the program's exit is the only other journal entry.
        QCOMPARE(program.desktop.journal[1], QString("exit:0"));
    }

    void aRoleWithoutItsScratchSchemaIsToldTheRight()
    {
        ProgramFixture program(pellmor::test::miniatureSchemaSql());
        const std::string database = pellmor::test::serverDatabaseName(program.database);
        connectAsAdministrator(database);
        // Read on the data, create on nothing: PostgreSQL 15 gives PUBLIC no
        // CREATE on the database or on the schema public.
        server().exec(database, std::string("GRANT SELECT ON ALL TABLES IN SCHEMA public TO ") + kRole);
        // The auditor role now has only SELECT on the tables and no schema of its own to hold
        // TMP1.
        program.writeKonfIni(konfFor(server().tcpConnectionString(database, kRole, kPassword)));
        program.startOnTable("eableablg1");
        TCheckAuditAction& d = *program.check;

        d.ButtonCheckClick();
        // Reading and writing are separate: the check still counts both installations even though
        // none could be written.
        QCOMPARE(d.CheckRowCount, 2); // the data is read all the same
        const QStringList& journal = program.desktop.journal;
        QCOMPARE(journal.size(), 2);
        QCOMPARE(journal[0], QString("beep"));
        // Both installations failed, the same count that pellmor_history later records as
        // scratch_failed 2.
        QVERIFY2(journal[1].startsWith("error:2 of 2 installations could not be written to TMP1."), qPrintable(journal[1]));
        QVERIFY2(journal[1].contains(QString::fromStdString("CREATE on the database " + database)), qPrintable(journal[1]));
        // The role name is double-quoted in the suggested statement, which is why the expected
        // text is built with arg.
        QVERIFY2(journal[1].contains(QString("CREATE SCHEMA \"%1\" AUTHORIZATION \"%1\"").arg(kRole)), qPrintable(journal[1]));

        // Once the administrator has made it, the same session writes there.
        server().exec(database, std::string("CREATE SCHEMA ") + kRole + " AUTHORIZATION " + kRole);
        program.desktop.journal.clear();
        d.ButtonCheckClick();
        // No error box this time: the same dialog and session now write TMP1 into the new schema.
        QCOMPARE(program.desktop.journal, QStringList({"beep"}));
        QCOMPARE(server().rows(database, std::string("SELECT string_agg(anlage, ',' ORDER BY anlage) FROM ") + kRole
                                             + ".tmp1"),
                 (std::vector<std::vector<std::string>>{{"4000000001,4000000002"}}));

        // Both runs are in the shared trail under the role, which may add
        // entries but neither change nor delete one, nor write another role.
        QCOMPARE(server().rows(database, "SELECT db_role, action, scratch_failed FROM pellmor.pellmor_history ORDER BY id"),
                 (std::vector<std::vector<std::string>>{{kRole, "check", "2"}, {kRole, "check", "0"}}));
        const std::string port = std::to_string(server().port());
        const char* keywords[] = {"host", "port", "dbname", "user", "password", nullptr};
        const char* values[] = {server().host().c_str(), port.c_str(), database.c_str(), kRole, kPassword, nullptr};
        // The unique_ptr with PQfinish closes this second, direct auditor connection when the test
        // ends, on any path out.
        const std::unique_ptr<PGconn, decltype(&PQfinish)> auditor(PQconnectdbParams(keywords, values, 0), &PQfinish);
        QCOMPARE(PQstatus(auditor.get()), CONNECTION_OK);
        // The three statements try to change, delete and add an entry under another role ('z').
        // Each must fail.
        for (const char* sql : {"UPDATE pellmor.pellmor_history SET row_count = 0",
                                "DELETE FROM pellmor.pellmor_history",
                                "INSERT INTO pellmor.pellmor_history (utc_time, action, db_role) VALUES ('x', 'y', 'z')"}) {
            const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(auditor.get(), sql), &PQclear);
            QVERIFY2(PQresultStatus(result.get()) == PGRES_FATAL_ERROR, sql);
            // 42501 is PostgreSQL's insufficient_privilege code. Each statement must be refused
            // for lacking rights, not fail for some other reason.
            QCOMPARE(QString(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE)), QString("42501"));
        }
    }

    void theServerEndingTheSessionInTheMiddleOfTheRewrite()
    {
        // Large enough that writing TMP1 runs as more than one COPY. The watcher needs a second
        // COPY with a new query_start to act on.
        constexpr int installations = 400'000;
        ProgramFixture program(installationsSql(installations));
        const std::string database = pellmor::test::serverDatabaseName(program.database);
        program.startOnTable("eableablg1");
        TCheckAuditAction& d = *program.check;

        // A second session watches the program's and ends it while it
        // writes TMP1, as a restart of the server would: during the second
        // COPY, so that the first one's rows are lost with the session.
        std::atomic<bool> done = false;
        std::atomic<bool> ended = false;
        // Polls pg_stat_activity for an active COPY from any other backend in this database. It
        // keeps the query_start of the first COPY it sees. When a COPY with a different
        // query_start shows up, it terminates that backend. ended is set once the terminate query
        // returns its row.
        std::thread watcher([&] {
            std::string firstCopy;
            // The loop runs until the check returns (done) or the session has been ended.
            while (!done && !ended) {
                const auto rows = server().rows(
                    database, "SELECT pid, query_start FROM pg_stat_activity WHERE datname = current_database()"
                              " AND pid <> pg_backend_pid() AND query LIKE 'COPY%' AND state = 'active'");
                // Nothing is copying yet, so it asks again at once.
                if (rows.empty())
                    continue;
                if (firstCopy.empty())
                    firstCopy = rows[0][1];
                else if (rows[0][1] != firstCopy)
                    ended = !server().rows(database, "SELECT pg_terminate_backend(" + rows[0][0] + ")").empty();
            }
        });
        d.ButtonCheckClick();
        // Set only after the click returns, so a watcher that never saw a second COPY stops here
        // and QVERIFY(ended) fails the test.
        done = true;
        watcher.join();
        QVERIFY(ended);

        QCOMPARE(d.CheckRowCount, installations); // the result came before the rewrite
        const QStringList& journal = program.desktop.journal;
        QCOMPARE(journal.size(), 2);
        QCOMPARE(journal[0], QString("beep"));
        // Only the rows the lost session took with it are counted; those
        // written after the session was begun anew stand, in their order.
        const auto kept = server().rows(database, "SELECT count(*), min(anlage), bool_and(anlage = lpad(n::text, 10, '0'))"
                                                  " FROM (SELECT anlage, row_number() OVER () + "
                                                  "(SELECT " + std::to_string(installations) + " - count(*) FROM "
                                                  + server().user() + ".tmp1) AS n FROM " + server().user()
                                                  + ".tmp1) AS t");
        // The count of kept rows. The box must report installations minus this as not written.
        const int written = std::stoi(kept.at(0).at(0));
        QVERIFY(written < installations);
        QVERIFY2(journal[1].startsWith(QString("error:%1 of %2 installations could not be written to TMP1.")
                                           .arg(installations - written)
                                           .arg(installations)),
                 qPrintable(journal[1]));
        QVERIFY2(journal[1].contains("terminating connection"), qPrintable(journal[1]));
        // "t" is PostgreSQL's text form of true for the bool_and column.
        QCOMPARE(kept.at(0).at(2), std::string("t"));
        // The step did not do all it is for: its entry says so, with the report.
        const auto entry = server().rows(database, "SELECT action, outcome, failure FROM pellmor.pellmor_history "
                                                   "ORDER BY id DESC LIMIT 1");
        QCOMPARE(entry.at(0).at(0), std::string("check"));
        QCOMPARE(entry.at(0).at(1), std::string("failed"));
        // mid(6) drops the "error:" prefix, so the entry's failure text must begin with what the
        // box said.
        QVERIFY2(QString::fromStdString(entry.at(0).at(2)).startsWith(journal[1].mid(6)), entry.at(0).at(2).c_str());

        // The program goes on: the next check runs on a new session.
        program.desktop.journal.clear();
        d.ButtonCheckClick();
        QCOMPARE(program.desktop.journal, QStringList({"beep"}));
        // The next check rewrites TMP1 whole: all 400,000 rows, not the survivors plus a new set.
        QCOMPARE(server().rows(database, "SELECT count(*) FROM " + server().user() + ".tmp1"),
                 (std::vector<std::vector<std::string>>{{std::to_string(installations)}}));
    }
};

QTEST_MAIN(ServerFaultsTest)
#include "test_server_faults.moc"
