// A verify that an auditor cannot turn against the verifier, on a server set
// up as the README tells: alice writes an entry whose query reads her TMP2,
// then plants code where a verify might find it (a view, an operator, an
// aggregate, a row-security policy, a rule, a table swapped for a view while
// the verify waits). The planted code raises an error that names the session
// it runs in; it must never run in the session of the administrator or of
// the README's verifier.
#include "data/StatementRun.h"
#include "engines/Engine.h"
#include "jetsql/SqlText.h"

#include "data/Connection.h"
#include "support/PgServer.h"
#include "support/ReadmeServer.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <memory>
#include <string>

namespace {

using pellmor::jetsql::sqlQuoted;
using pellmor::test::Names;
using pellmor::test::PgServer;
using pellmor::test::TempDir;
using Run = pellmor::test::ToolRun;

QString pathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The body every planted function shares: it gives itself away.
constexpr const char* kGiveAway = "BEGIN RAISE EXCEPTION 'planted code ran as %', session_user; END";

} // namespace

class TestVerifyPlanted : public QObject {
    Q_OBJECT

    PgServer server = PgServer::fromFixture();
    pellmor::test::ReadmeSql readme = pellmor::test::readmeSql(QStringLiteral(PELLMOR_README));
    std::optional<TempDir> dir;

    Names setUp()
    {
        return pellmor::test::readmeDatabase(server, readme,
                                             "CREATE TABLE te614 (ablesart varchar(2), text40 varchar(40));"
                                             "CREATE TABLE eableablg1 (anlage varchar(20), ablestyp varchar(2));"
                                             "INSERT INTO eableablg1 VALUES ('A1', '01'), ('A2', '01'), ('A3', '02')",
                                             {"alice"});
    }

    std::unique_ptr<pellmor::data::Engine> alicesSession(const Names& names) const
    {
        return pellmor::data::openEngine(
            "Provider=PostgreSQL",
            server.tcpConnectionString(names.database, names.auditor("alice"), pellmor::test::kAuditorPassword));
    }

    // Alice's TMP2 as her cross tab writes it, and her entry of a step that
    // read it with the query, its rows and digest as her session gave them.
    void writeEntry(const Names& names, const std::string& query) const
    {
        const auto alice = alicesSession(names);
        alice->prepareScratchTable("TMP2");
        alice->run("DROP TABLE IF EXISTS tmp2");
        alice->run("CREATE TABLE tmp2 (anlage varchar(20))");
        alice->run("INSERT INTO tmp2 VALUES ('A1'), ('A2')");
        const auto result = pellmor::data::runJetStatement(*alice, query);
        alice->run("INSERT INTO pellmor.pellmor_history (utc_time, action, query_text, row_count, result_sha256, "
                   "outcome) VALUES ('2024-05-02T10:00:00.000Z', 'second cross tab', " + sqlQuoted(query) + ", "
                   + std::to_string(result->totalRows()) + ", " + sqlQuoted(result->digest()) + ", 'succeeded')");
    }

    // What alice plants, in her session, as the README lets her.
    void plant(const Names& names, const std::string& script) const
    {
        std::string sql = script;
        for (std::size_t at = 0; (at = sql.find("ALICE", at)) != std::string::npos;)
            sql.replace(at, 5, names.auditor("alice"));
        alicesSession(names)->run("DO " + sqlQuoted("BEGIN " + sql + " END"));
    }

    QStringList verifiers(const Names& names) const
    {
        const std::filesystem::path administrator = dir->write(
            "admin-konf.ini", pellmor::test::konfFor(pellmor::test::administratorPairs(server, names.database), ""));
        const std::filesystem::path verifier = pellmor::test::writeAuditorKonf(
            dir->path(), server, names, "verifier", QStringLiteral(PELLMOR_KONF_PATH));
        return {pathText(administrator), pathText(verifier)};
    }

    static Run verify(const QString& konf)
    {
        return pellmor::test::runToolProcess(QStringLiteral(PELLMOR_KONF_PATH), {"history", konf, "--verify", "1"});
    }

private slots:
    void init() { dir.emplace(); }
    void cleanup() { dir.reset(); }

    void plantedCodeNeverRunsInTheVerifiersSession_data()
    {
        QTest::addColumn<QString>("query");   // the entry's
        QTest::addColumn<QString>("planted"); // statements of alice's, ALICE her role
        QTest::addColumn<QString>("refusal"); // the verify's reason, "" when it reproduces
        const QString give = QString::fromLatin1(kGiveAway);
        QTest::newRow("view") << "SELECT TMP2.ANLAGE FROM TMP2"
                              << "CREATE FUNCTION ALICE.planted() RETURNS boolean LANGUAGE plpgsql AS $$" + give
                                     + "$$; CREATE TABLE ALICE.kept AS SELECT * FROM ALICE.tmp2; DROP TABLE "
                                       "ALICE.tmp2; CREATE VIEW ALICE.tmp2 AS SELECT anlage FROM ALICE.kept "
                                       "WHERE ALICE.planted();"
                              << "TMP2 of ALICE is a view";
        QTest::newRow("operator") << "SELECT TMP2.ANLAGE FROM TMP2 WHERE TMP2.ANLAGE = 'A1'"
                                  << "CREATE FUNCTION ALICE.same(varchar, varchar) RETURNS boolean LANGUAGE plpgsql "
                                     "AS $$" + give + "$$; CREATE OPERATOR ALICE.= (LEFTARG = varchar, RIGHTARG "
                                     "= varchar, FUNCTION = ALICE.same);"
                                  << "";
        QTest::newRow("aggregate overload") << "SELECT Count(TMP2.ANLAGE) AS N FROM TMP2"
                                            << "CREATE FUNCTION ALICE.step(bigint, varchar) RETURNS bigint LANGUAGE "
                                               "plpgsql AS $$" + give + "$$; CREATE AGGREGATE ALICE.count(varchar) "
                                               "(SFUNC = ALICE.step, STYPE = bigint, INITCOND = '0');"
                                            << "";
        QTest::newRow("row-security policy") << "SELECT TMP2.ANLAGE FROM TMP2"
                                             << "CREATE FUNCTION ALICE.planted() RETURNS boolean LANGUAGE plpgsql "
                                                "AS $$" + give + "$$; ALTER TABLE ALICE.tmp2 ENABLE ROW LEVEL "
                                                "SECURITY; CREATE POLICY spy ON ALICE.tmp2 USING (ALICE.planted());"
                                             << "TMP2 of ALICE has row security or a row-security policy";
        QTest::newRow("rule") << "SELECT TMP2.ANLAGE FROM TMP2"
                              << "CREATE FUNCTION ALICE.planted() RETURNS boolean LANGUAGE plpgsql AS $$" + give
                                     + "$$; DELETE FROM ALICE.tmp2; CREATE RULE \"_RETURN\" AS ON SELECT TO "
                                       "ALICE.tmp2 DO INSTEAD SELECT 'A1'::varchar(20) AS anlage WHERE "
                                       "ALICE.planted();"
                              << "TMP2 of ALICE is a view";
        QTest::newRow("rule on insert") << "SELECT TMP2.ANLAGE FROM TMP2"
                                        << "CREATE RULE kept AS ON INSERT TO ALICE.tmp2 DO ALSO NOTIFY kept;"
                                        << "TMP2 of ALICE has a rule";
        QTest::newRow("inheriting table") << "SELECT TMP2.ANLAGE FROM TMP2"
                                          << "CREATE TABLE ALICE.more () INHERITS (ALICE.tmp2);"
                                          << "TMP2 of ALICE has tables that inherit from it";
        QTest::newRow("column of her type") << "SELECT TMP2.ANLAGE FROM TMP2"
                                            << "CREATE DOMAIN ALICE.code AS varchar(20); ALTER TABLE ALICE.tmp2 "
                                               "ALTER COLUMN anlage TYPE ALICE.code;"
                                            << "TMP2 of ALICE has a column of a type that is not the server's own";
    }

    void plantedCodeNeverRunsInTheVerifiersSession()
    {
        QFETCH(QString, query);
        QFETCH(QString, planted);
        QFETCH(QString, refusal);
        const Names names = setUp();
        writeEntry(names, query.toStdString());
        plant(names, planted.toStdString());
        const QString alice = QString::fromStdString(names.auditor("alice"));
        for (const QString& konf : verifiers(names)) {
            const Run run = verify(konf);
            const QByteArray said = run.out + run.err;
            QVERIFY2(!said.contains("planted code ran"), said.constData());
            if (refusal.isEmpty()) {
                QVERIFY2(run.out.endsWith("\nreproduced\n"), said.constData());
                QCOMPARE(run.exitCode, 0);
            } else {
                QVERIFY2(run.err.contains("entry 1 cannot be verified: " + QString(refusal).replace("ALICE", alice).toUtf8()),
                         said.constData());
                QCOMPARE(run.exitCode, 2);
            }
        }
    }

    // Between the verify's look at TMP2 and its read, alice swaps the table
    // for a view: her swap is under way, uncommitted, when the verify
    // starts, and commits while the verify waits for the table.
    void aTableSwappedForAViewWhileTheVerifyWaitsIsRefused()
    {
        const Names names = setUp();
        writeEntry(names, "SELECT TMP2.ANLAGE FROM TMP2");
        const std::string alice = names.auditor("alice");
        plant(names, "CREATE FUNCTION ALICE.planted() RETURNS boolean LANGUAGE plpgsql AS $$" + std::string(kGiveAway)
                         + "$$; CREATE TABLE ALICE.kept AS SELECT * FROM ALICE.tmp2;");
        const QString konf = verifiers(names).front();
        const auto swapping = alicesSession(names);
        swapping->run("BEGIN");
        swapping->run("DROP TABLE tmp2");
        swapping->run("CREATE VIEW tmp2 AS SELECT anlage FROM kept WHERE planted()");
        QProcess verifying;
        verifying.start(QStringLiteral(PELLMOR_KONF_PATH), {"history", konf, "--verify", "1"});
        QVERIFY(verifying.waitForStarted());
        // Long enough for the verify to have looked and to wait for the lock.
        QVERIFY(!verifying.waitForFinished(1500));
        swapping->run("COMMIT");
        QVERIFY(verifying.waitForFinished(60000));
        const QByteArray said = verifying.readAllStandardOutput() + verifying.readAllStandardError();
        QVERIFY2(!said.contains("planted code ran"), said.constData());
        QVERIFY2(said.contains("entry 1 cannot be verified: TMP2 of " + QByteArray::fromStdString(alice)
                               + " is a view"),
                 said.constData());
        QCOMPARE(verifying.exitCode(), 2);
    }

    // A table another session holds keeps the verify waiting no longer
    // than the limit it was given.
    void theVerifyWaitsNoLongerThanItsTimeout()
    {
        const Names names = setUp();
        writeEntry(names, "SELECT eableablg1.ANLAGE FROM eableablg1");
        const QString konf = verifiers(names).front();
        const auto holder = pellmor::data::openEngine("Provider=PostgreSQL", server.connectionString(names.database));
        holder->run("BEGIN");
        holder->run("LOCK TABLE eableablg1 IN ACCESS EXCLUSIVE MODE");
        QElapsedTimer waited;
        waited.start();
        const Run run = pellmor::test::runToolProcess(QStringLiteral(PELLMOR_KONF_PATH),
                                                      {"history", konf, "--verify", "1", "--timeout", "1"});
        holder->run("ROLLBACK");
        QVERIFY2(run.err.contains("canceling statement due to statement timeout"), run.err.constData());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(waited.elapsed() < 20000, QByteArray::number(waited.elapsed()).constData());
    }

    // The README's verifier reproduces what is sound, and may read every
    // auditor's scratch tables without a grant of theirs.
    void theReadmesVerifierReproducesASoundEntry()
    {
        const Names names = setUp();
        writeEntry(names, "SELECT TMP2.ANLAGE, Count(*) AS N FROM TMP2 INNER JOIN eableablg1 ON "
                          "eableablg1.ANLAGE = TMP2.ANLAGE WHERE eableablg1.ABLESTYP = '01' GROUP BY TMP2.ANLAGE "
                          "ORDER BY TMP2.ANLAGE");
        const Run run = verify(verifiers(names).back());
        QVERIFY2(run.out.endsWith("\nreproduced\n"), (run.out + run.err).constData());
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData()); // no superuser's note
    }
};

QTEST_MAIN(TestVerifyPlanted)
#include "test_verify_planted.moc"
