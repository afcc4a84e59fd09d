// pellmor-konf show on a PostgreSQL server, set up the way the README tells
// an administrator to: its SQL statements are read from the README itself
// and run on the test server, so a statement there that does not work, or
// grants other rights than it says, fails here. Every right the tool reports
// is then tried for real as that role through the program's own engine.
#include "config/ProfileFile.h"
#include "config/Settings.h"
#include "config/StartupMessages.h"
#include "data/Connection.h"
#include "data/StatementRun.h"
#include "engines/DbError.h"
#include "engines/Engine.h"
#include "engines/postgres/jet/PostgresJetFunctions.h"
#include "jetsql/SqlText.h"

#include "support/PgServer.h"
#include "support/ReadmeServer.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

using pellmor::test::PgServer;
using pellmor::test::TempDir;

using pellmor::jetsql::sqlQuoted;
using pellmor::test::administratorPairs;
using pellmor::test::forServer;
using pellmor::test::konfFor;
using pellmor::test::Names;
using pellmor::test::ReadmeSql;
using pellmor::test::tcpPairs;
using pellmor::test::uniqueDatabaseName;

// The auditor's password from the shared test support. The pgpass file, the engine's direct
// connections and the leak checks of showReportsAFailedConnection all use this one value.
constexpr const char* kPassword = pellmor::test::kAuditorPassword;

using Run = pellmor::test::ToolRun;

// Runs the built pellmor-konf at PELLMOR_KONF_PATH, feeding input on stdin. The default
// environment is the process's own, so only the password-file row of auditorWithTheReadmeRights
// passes a changed one, with PGPASSFILE added.
Run runTool(const QStringList& arguments, const QByteArray& input = {},
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    return pellmor::test::runToolProcess(QStringLiteral(PELLMOR_KONF_PATH), arguments, input, environment);
}

// Tool arguments are QStrings, and paths reach them through their native string form.
QString pathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The message as a terminal shows it: line feeds only, no trailing noise.
QByteArray terminalLine(const char* message)
{
    // Each "\n\r" pair becomes "\n", and surrounding blanks are trimmed before one "\n" is put
    // back. For example, "Failed\n\rTry again\n\r" gives "Failed\nTry again\n".
    // showReportsAFailedConnection then expects this text directly before "Reason: ".
    QByteArray text(message);
    text.replace("\n\r", "\n");
    return text.trimmed() + "\n";
}

std::string serverVersion(const PgServer& server)
{
    // The first column of the first row of SHOW server_version. at() throws if the server returns
    // no row, which fails the calling test.
    return server.rows("postgres", "SHOW server_version").at(0).at(0);
}

// The lines show prints for the PostgreSQL server after the connection string.
QByteArray rightsLines(const PgServer& server, const std::string& role, const std::string& database,
                       const QStringList& tables, const std::string& scratch, bool createOnDatabase)
{
    // The lines are built in the order show is expected to print them. auditorWithTheReadmeRights
    // compares the whole output, so callers pass the tables in the order they must appear, one
    // "Read public.<table>: yes" line each.
    QByteArray out = "Database: opened\nTables: " + QByteArray::number(tables.size()) + "\n";
    out += "Server version: " + QByteArray::fromStdString(serverVersion(server)) + "\n";
    out += "Role: " + QByteArray::fromStdString(role) + "\nDatabase name: " + QByteArray::fromStdString(database) + "\n";
    for (const QString& table : tables)
        out += "Read public." + table.toUtf8() + ": yes\n";
    // scratch is the free text after the schema's name, such as "exists, CREATE in it: yes" or the
    // "missing; the first check makes it (...)" text of the administrator's case.
    out += "Scratch schema " + QByteArray::fromStdString(role) + ": " + QByteArray::fromStdString(scratch) + "\n";
    out += "CREATE on database " + QByteArray::fromStdString(database) + ": " + (createOnDatabase ? "yes" : "no")
           + "\n";
    // Only the all-good form, with the current version and USAGE yes, is built here. The "USAGE:
    // no" variant is checked line by line in showNamesWhatTheRoleLacks.
    out += "Jet functions (schema pellmor): version " + QByteArray::number(pellmor::data::kPostgresJetFunctionsVersion)
           + ", current, USAGE: yes\n";
    return out + "Rights: enough for pellmor\n";
}

// What the engine makes of a right the tool reports: "scratch" makes TMP1
// as the check does, anything else is a statement run as it stands.
void tryAs(const std::string& connectionString, const std::string& probe)
{
    // Each probe opens a fresh engine on the given connection string. A refusal surfaces as an
    // exception, which showNamesWhatTheRoleLacks catches as DbError to decide whether the probe
    // worked. The literal "scratch" is a sentinel and never runs as SQL.
    const auto engine = pellmor::data::openEngine("Provider=PostgreSQL", connectionString);
    if (probe == "scratch")
        engine->prepareScratchTable("TMP1");
    else
        engine->run(probe);
}

std::string auditorConnection(const PgServer& server, const Names& names)
{
    // This connects over TCP straight to the row's database as its auditor role, without any
    // konf.ini. Probes and the colleague session therefore test the role's rights on the server,
    // not the tool's reading of the file.
    return server.tcpConnectionString(names.database, names.auditor(), kPassword);
}

} // namespace

// One object serves every slot, so the server fixture and the parsed README are shared. Each slot
// except the last two gets its own database from uniqueDatabaseName, and
// showReportsAFailedConnection creates its own login role, so rows do not see each other's tables,
// grants or history entries.
class TestKonfPostgres : public QObject {
    Q_OBJECT

    PgServer server = PgServer::fromFixture();
    // The README's statements are split into three groups: createDatabase, perDatabase and
    // perAuditor. forServer fills in a row's names before the server runs them.
    ReadmeSql readme = pellmor::test::readmeSql(QStringLiteral(PELLMOR_README));

    // The README's set-up up to the auditor: the database, its data, the
    // administrator's first connect, the rights of the group. The tables
    // te614 and eableablg1 stand for the import; eableablg2 is imported after
    // the grants. adminRun: what show printed for the administrator.
    Names setUpDatabase(Run& adminRun)
    {
        // The database is made from the README's own CREATE statement, with the row's names filled
        // in.
        const Names names{uniqueDatabaseName()};
        server.exec("postgres", forServer(readme.createDatabase, names));
        // te614 and eableablg1 exist before the administrator's first show and before the grants.
        server.exec(names.database, "CREATE TABLE te614 (ablesart varchar(2), text40 varchar(40));"
                                    "CREATE TABLE eableablg1 (anlage varchar(20), ablestyp varchar(2))");
        const TempDir dir;
        // The administrator's konf gets no extra user pairs. It lives in a TempDir that ends with
        // this method; only the run's output survives, through adminRun.
        const auto konf = dir.write("admin-konf.ini", konfFor(administratorPairs(server, names.database), ""));
        // This first connect as administrator is what installs the Jet functions' schema, as
        // administratorsFirstConnectInstallsTheFunctions shows. It runs before the per-database
        // statements, so they find that schema in place.
        adminRun = runTool({"show", pathText(konf)});
        server.exec(names.database, forServer(readme.perDatabase, names));
        // eableablg2 is made only after the grants, yet auditorWithTheReadmeRights expects "Read
        // public.eableablg2: yes". The README's grants must therefore reach tables created later.
        server.exec(names.database, "CREATE TABLE eableablg2 (anlage varchar(20), ablestyp varchar(2))");
        return names;
    }

    void setUpAuditor(const Names& names, bool withScratchSchema)
    {
        // This is a copy, so removing the CREATE SCHEMA line leaves readme.perAuditor whole for
        // later rows. Without that line the role has no scratch schema of its own.
        QStringList statements = readme.perAuditor;
        if (!withScratchSchema)
            statements.removeIf([](const QString& line) { return line.startsWith("CREATE SCHEMA "); });
        server.exec(names.database, forServer(statements, names));
    }

    std::filesystem::path writeAuditorKonf(const TempDir& dir, const Names& names)
    {
        // The support helper writes the auditor's konf in dir and gets the tool's path as well.
        // show prints this konf's password as "********", as auditorWithTheReadmeRights expects.
        return pellmor::test::writeAuditorKonf(dir.path(), server, names, "alice", QStringLiteral(PELLMOR_KONF_PATH));
    }

private slots:
    void theReadmeHoldsTheStatements()
    {
        // These are guards on the README's parsing. A changed number of statements fails here, and
        // the message dumps the statements that were found.
        QCOMPARE(readme.createDatabase.size(), 1);
        QVERIFY2(readme.perDatabase.size() >= 5, qPrintable(readme.perDatabase.join('\n')));
        QVERIFY2(readme.perAuditor.size() == 2, qPrintable(readme.perAuditor.join('\n')));
    }

    void administratorsFirstConnectInstallsTheFunctions()
    {
        // This is a bare database with none of the README's grants, to see what the
        // administrator's first show does on its own.
        const Names names{uniqueDatabaseName()};
        server.exec("postgres", forServer(readme.createDatabase, names));
        server.exec(names.database, "CREATE TABLE eableablg1 (anlage varchar(20))");
        // The schema pellmor must be absent beforehand; otherwise the closing check would not
        // prove that show created it.
        QVERIFY(server.rows(names.database, "SELECT 1 FROM pg_namespace WHERE nspname = 'pellmor'").empty());

        const TempDir dir;
        const auto konf = dir.write("admin-konf.ini", konfFor(administratorPairs(server, names.database), ""));
        const Run run = runTool({"show", pathText(konf)});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        // This is the role the fixture connects as. The expected Role line assumes the
        // administrator's konf connects as the same role.
        const std::string admin = server.rows("postgres", "SELECT current_user").at(0).at(0);
        // The administrator holds CREATE on the database, so the scratch schema is reported as
        // missing but made by the first check, and createOnDatabase is true.
        const QByteArray expected = rightsLines(server, admin, names.database, {"eableablg1"},
                                                "missing; the first check makes it (" + admin
                                                    + " has CREATE on database " + names.database + ")",
                                                true);
        // endsWith leaves out the leading lines (date separator, provider, connection string),
        // which auditorWithTheReadmeRights checks in full.
        QVERIFY2(run.out.endsWith(expected), run.out.constData());
        // The installed version is recorded as the comment on the pellmor schema and must name
        // kPostgresJetFunctionsVersion.
        QCOMPARE(server.rows(names.database, "SELECT obj_description(oid, 'pg_namespace') FROM pg_namespace "
                                             "WHERE nspname = 'pellmor'"),
                 (std::vector<std::vector<std::string>>{
                     {"pellmor Jet functions version " + std::to_string(pellmor::data::kPostgresJetFunctionsVersion)}}));
    }

    // The password stored by set-password, or left to libpq's password file.
    void auditorWithTheReadmeRights_data()
    {
        QTest::addColumn<bool>("passwordFile");
        QTest::newRow("password stored by set-password") << false;
        QTest::newRow("password in the auditor's password file") << true;
    }

    void auditorWithTheReadmeRights()
    {
        QFETCH(bool, passwordFile);
        Run adminRun;
        const Names names = setUpDatabase(adminRun);
        QCOMPARE(adminRun.exitCode, 0);
        setUpAuditor(names, true);

        const TempDir dir;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        std::filesystem::path konf;
        // This is the tail of the connection string that show is expected to print after the TCP
        // pairs.
        QByteArray userPairs = ";User ID=" + QByteArray::fromStdString(names.auditor());
        if (passwordFile) {
            // The konf names the user but has no Password pair, so the password can come only from
            // the file PGPASSFILE points to.
            konf = dir.write("konf.ini", konfFor(tcpPairs(server, names.database), ";User ID=" + names.auditor()));
            // One line in libpq's format: host:port:database:user:password, matching this row's
            // server, database and role exactly.
            const auto passfile = dir.write("pgpass", server.host() + ":" + std::to_string(server.port()) + ":"
                                                          + names.database + ":" + names.auditor() + ":" + kPassword
                                                          + "\n");
            // Owner-read only. libpq ignores a password file that group or others can read, and
            // the connection would then fail.
            std::filesystem::permissions(passfile, std::filesystem::perms::owner_read);
            environment.insert("PGPASSFILE", pathText(passfile));
        } else {
            konf = writeAuditorKonf(dir, names);
            // With a stored password, show prints the pair masked as "********", never its value.
            userPairs += ";Password=********";
        }
        const Run run = runTool({"show", pathText(konf)}, {}, environment);
        QCOMPARE(run.err, QByteArray());
        // The whole output is compared, so the order of every line and the password's masking are
        // fixed here, not just the rights lines.
        const QByteArray expected =
            "Date separator: .\nCheckTypeText: No chosen Type of Meter Reading\nCheckTypeCode: 01\n"
            "Provider: Provider=PostgreSQL\n"
            "Connection string: Provider=PostgreSQL" + QByteArray::fromStdString(tcpPairs(server, names.database))
            + userPairs + "\n"
            + rightsLines(server, names.auditor(), names.database, {"eableablg1", "eableablg2", "te614"},
                          "exists, CREATE in it: yes", false);
        QCOMPARE(run.out, expected);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!run.out.contains("fer-2024"));

        // What the report says, the engine does; and the README keeps its
        // word: nothing to create anywhere but the scratch schema.
        tryAs(auditorConnection(server, names), "scratch");
        tryAs(auditorConnection(server, names), "SELECT count(*) FROM eableablg2");
        // A quoted role-name literal for the has_*_privilege calls below.
        const std::string role = "'" + names.auditor() + "'";
        // Four "f" values: the auditor may not create in public, make temporary tables or create
        // schemas in the database, and pg_monitor may not connect. The server returns booleans as
        // the text "t" or "f".
        QCOMPARE(server.rows(names.database,
                             "SELECT has_schema_privilege(" + role + ", 'public', 'CREATE'), has_database_privilege("
                                 + role + ", current_database(), 'TEMPORARY'), has_database_privilege(" + role
                                 + ", current_database(), 'CREATE'), has_database_privilege('pg_monitor', "
                                   "current_database(), 'CONNECT')"),
                 (std::vector<std::vector<std::string>>{{"f", "f", "f", "f"}}));
    }

    // {role}, {group} and {db} stand for the names of the row's database.
    void showNamesWhatTheRoleLacks_data()
    {
        QTest::addColumn<bool>("withScratchSchema"); // the README's CREATE SCHEMA for the role
        QTest::addColumn<QString>("moreSql");        // run by the administrator after the README's
        QTest::addColumn<QStringList>("lines");      // among the lines shown
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("probe");          // see tryAs
        QTest::addColumn<bool>("probeWorks");

        // Without the README's CREATE SCHEMA line and without CREATE on the database, show exits
        // 1. Making TMP1 must then fail too.
        QTest::newRow("no scratch schema, no CREATE on the database") << false << QString()
            << QStringList{"Scratch schema {role}: missing, and {role} may not create it (no CREATE on database "
                           "{db}); an administrator creates it with: CREATE SCHEMA {role} AUTHORIZATION {role};",
                           "CREATE on database {db}: no",
                           "Rights: not enough for pellmor: no scratch schema for TMP1 and TMP2"}
            << 1 << "scratch" << false;
        // The administrator makes the schema, so the auditor owns it only in name and is given no
        // CREATE in it; making TMP1 fails.
        QTest::newRow("scratch schema of another owner") << false << "CREATE SCHEMA {role};"
            << QStringList{"Scratch schema {role}: exists, CREATE in it: no; an administrator gives it with: "
                           "GRANT CREATE ON SCHEMA {role} TO {role};",
                           "Rights: not enough for pellmor: cannot make TMP1 and TMP2 in the scratch schema"}
            << 1 << "scratch" << false;
        // The auditor reads te614 only through its group, so revoking the group's SELECT takes
        // read away from the role while eableablg1 stays readable.
        QTest::newRow("a table kept from the group") << true << "REVOKE SELECT ON te614 FROM {group};"
            << QStringList{"Read public.eableablg1: yes", "Read public.te614: no",
                           "Rights: not enough for pellmor: cannot read public.te614"}
            << 1 << "SELECT count(*) FROM te614" << false;
        // Revoking USAGE from PUBLIC alone is enough to cut the auditor off from the functions, so
        // calling pellmor.iif must fail.
        QTest::newRow("no USAGE on the functions' schema") << true << "REVOKE USAGE ON SCHEMA pellmor FROM PUBLIC;"
            << QStringList{"Jet functions (schema pellmor): version "
                               + QString::number(pellmor::data::kPostgresJetFunctionsVersion) + ", current, USAGE: no",
                           "Rights: not enough for pellmor: cannot call the Jet functions (no USAGE on schema "
                           "pellmor)"}
            << 1 << "SELECT pellmor.iif(true, 1, 2)" << false;
        // CREATE on the database is enough on its own. show exits 0, and the "scratch" probe
        // succeeds because the engine can make the schema itself.
        QTest::newRow("CREATE on the database instead of a scratch schema") << false
            << "GRANT CREATE ON DATABASE {db} TO {role};"
            << QStringList{"Scratch schema {role}: missing; the first check makes it ({role} has CREATE on "
                           "database {db})",
                           "CREATE on database {db}: yes", "Rights: enough for pellmor"}
            << 0 << "scratch" << true;
    }

    void showNamesWhatTheRoleLacks()
    {
        QFETCH(bool, withScratchSchema);
        QFETCH(QString, moreSql);
        QFETCH(QStringList, lines);
        QFETCH(int, exitCode);
        QFETCH(QString, probe);
        QFETCH(bool, probeWorks);
        Run adminRun;
        const Names names = setUpDatabase(adminRun);
        QCOMPARE(adminRun.exitCode, 0);
        setUpAuditor(names, withScratchSchema);
        // The text is taken by value, so each replace changes only that copy, never the fetched
        // row data.
        const auto named = [&](QString text) {
            return text.replace("{role}", QString::fromStdString(names.auditor()))
                .replace("{group}", QString::fromStdString(names.group()))
                .replace("{db}", QString::fromStdString(names.database));
        };
        // moreSql runs as the administrator, after the README's per-auditor statements.
        if (!moreSql.isEmpty())
            server.exec(names.database, named(moreSql).toStdString());

        const TempDir dir;
        const Run run = runTool({"show", pathText(writeAuditorKonf(dir, names))});
        QCOMPARE(run.err, QByteArray());
        // Each expected line is framed by line feeds, so it must match a whole output line, not
        // part of a longer one.
        for (const QString& line : lines)
            QVERIFY2(run.out.contains("\n" + named(line).toUtf8() + "\n"), run.out.constData());
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(!run.out.contains("fer-2024"));

        // The report and the engine must agree. A probe that works when the row says it may not
        // fails the QVERIFY2. A DbError when the row says it works fails in the catch. Exceptions
        // other than DbError are not caught here.
        try {
            tryAs(auditorConnection(server, names), probe.toStdString());
            QVERIFY2(probeWorks, "the engine did what the report says the role may not");
        } catch (const pellmor::data::DbError& error) {
            QVERIFY2(!probeWorks, error.what());
        }
    }

    // The connection fails: the program's message, the reason, exit code 1,
    // and neither the password stored nor the role's own.
    // Any auditor may add an entry to the trail, and whoever verifies it runs
    // its text: as an administrator, a text that writes a file on the server
    // or ends a colleague's session must be refused before anything is sent.
    void verifyRunsOnlyQueriesThatRead_data()
    {
        // {file} and {pid} are filled in after the database and the colleague's session exist.
        QTest::addColumn<QString>("text"); // {file}: a file on the server; {pid}: another session
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("errorLine");
        const QByteArray refused = "cannot be verified: its text ";
        // COPY fails at parsing, since only SELECT, TRANSFORM, CREATE, DROP or ALTER may start a
        // statement, and is reported at column 1. Refused texts end with exit code 2.
        QTest::newRow("a COPY to a file")
            << "COPY (SELECT 1) TO '{file}'" << 2
            << refused + "cannot be read: line 1, column 1: expected SELECT, TRANSFORM, CREATE, DROP or ALTER, "
                         "found 'COPY'.";
        // "SELECT " is seven characters, so the function name starts at column 8.
        QTest::newRow("a server function that ends a session")
            << "SELECT pg_terminate_backend({pid}) AS gone" << 2
            << refused + "is not a query that only reads, and is not run (line 1, column 8, the function "
                         "pg_terminate_backend, neither Jet's nor a standard aggregate).";
        // The function is found inside Exists: "SELECT eableablg1.anlage FROM eableablg1 WHERE
        // Exists (SELECT " is 62 characters, so lo_export starts at column 63.
        QTest::newRow("a server function in a subquery")
            << "SELECT eableablg1.anlage FROM eableablg1 WHERE Exists (SELECT lo_export(1, '{file}'))" << 2
            << refused + "is not a query that only reads, and is not run (line 1, column 63, the function "
                         "lo_export, neither Jet's nor a standard aggregate).";
        QTest::newRow("a drop") << "DROP TABLE eableablg1" << 2
                                << refused + "is not a query that only reads, and is not run (line 1, column 1, "
                                             "a DROP statement).";
        // This read-only query uses Jet's UCase and Count, so it runs and must reproduce with exit
        // 0 and no error line.
        QTest::newRow("a query of Jet's functions") << "SELECT UCase(eableablg1.anlage) AS a, Count(*) AS n "
                                                       "FROM eableablg1 GROUP BY eableablg1.anlage "
                                                       "ORDER BY eableablg1.anlage"
                                                    << 0 << QByteArray();
    }

    void verifyRunsOnlyQueriesThatRead()
    {
        QFETCH(QString, text);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, errorLine);
        Run adminRun;
        const Names names = setUpDatabase(adminRun);
        QCOMPARE(adminRun.exitCode, 0);
        setUpAuditor(names, true);
        // Three rows that fall into two groups, A1 and A2. The count checked at the end must still
        // be 3.
        server.exec(names.database, "INSERT INTO eableablg1 VALUES ('A1', '01'), ('A2', '01'), ('A1', '02')");
        // This path is put into the COPY and lo_export texts. The closing check looks for it with
        // std::filesystem on this machine.
        const std::string file = "/tmp/pellmor-verify-" + names.database;
        const auto colleague = pellmor::data::openEngine("Provider=PostgreSQL", auditorConnection(server, names));
        // The colleague's backend pid, read from the first row's first column, becomes {pid}. Its
        // session must still be listed after both verify runs.
        const std::string pid(colleague->run("SELECT pg_backend_pid()")->raw(0, 0));
        text.replace("{file}", QString::fromStdString(file)).replace("{pid}", QString::fromStdString(pid));

        // The auditor adds the entry as the program would, with the fields
        // the trail lets every role fill; the digest is today's when the
        // text runs at all.
        const auto auditor = pellmor::data::openEngine("Provider=PostgreSQL", auditorConnection(server, names));
        // Refused texts are never run, so they get a placeholder of 64 zeros and one row. Only the
        // exit-0 row computes the real digest and row count, so verify can reproduce them.
        std::string digest(64, '0');
        long long rows = 1;
        if (exitCode == 0) {
            const auto now = pellmor::data::runJetStatement(*auditor, text.toStdString());
            digest = now->digest();
            rows = now->totalRows();
        }
        // The auditor inserts into the history table with only the listed columns and a fixed
        // timestamp. The text is quoted through sqlQuoted, so its own quotes survive as data.
        auditor->run("INSERT INTO pellmor.pellmor_history (utc_time, action, data_table, query_text, row_count, "
                     "result_sha256, outcome) VALUES ('2024-05-02T10:00:00Z', 'check', 'eableablg1', "
                     + sqlQuoted(text.toStdString()) + ", " + std::to_string(rows) + ", " + sqlQuoted(digest)
                     + ", 'succeeded')");
        // The row's database is new, so the highest id is the entry just added.
        const std::string id = server.rows(names.database, "SELECT max(id) FROM pellmor.pellmor_history").at(0).at(0);

        const TempDir dir;
        const auto adminKonf = dir.write("admin-konf.ini", konfFor(administratorPairs(server, names.database), ""));
        // The same entry is verified by the administrator and by the auditor. Each must give the
        // same outcome, and for refused texts the same message.
        const Run asAdmin = runTool({"history", pathText(adminKonf), "--verify", QString::fromStdString(id)});
        const Run asAuditor = runTool({"history", pathText(writeAuditorKonf(dir, names)), "--verify",
                                       QString::fromStdString(id)});
        if (exitCode == 0) {
            QVERIFY2(asAdmin.out.endsWith("\nreproduced\n"), asAdmin.out.constData());
            // The administrator is a superuser, so a note on stderr tells how the query is
            // limited: read-only, with each statement within 600 seconds.
            QCOMPARE(asAdmin.err, QByteArray("pellmor-konf: note: this role is a superuser of the server, whose "
                                             "rights no grant limits; the query runs read-only, each statement "
                                             "within 600 seconds\n"));
            QVERIFY2(asAuditor.out.endsWith("\nreproduced\n"), asAuditor.out.constData());
            QCOMPARE(asAuditor.err, QByteArray());
        } else {
            // One expected error line for both roles, naming the entry's id before the refusal
            // text.
            const QByteArray expected = "pellmor-konf: entry " + QByteArray::fromStdString(id) + " " + errorLine + "\n";
            QCOMPARE(asAdmin.err, expected);
            QCOMPARE(asAdmin.out, QByteArray());
            QCOMPARE(asAuditor.err, expected);
        }
        QCOMPARE(asAdmin.exitCode, exitCode);
        QCOMPARE(asAuditor.exitCode, exitCode);
        // Neither the file nor a terminated session may result from either run, and the data keeps
        // its three rows. This shows the refusals came before anything was sent.
        QVERIFY(!std::filesystem::exists(file));
        QCOMPARE(server.rows("postgres", "SELECT count(*) FROM pg_catalog.pg_stat_activity WHERE pid = " + pid)
                     .at(0).at(0),
                 std::string("1"));
        QCOMPARE(server.rows(names.database, "SELECT count(*) FROM eableablg1").at(0).at(0), std::string("3"));
    }

    void showReportsAFailedConnection_data()
    {
        // password is what set-password stores. The database and port columns use an empty value
        // or 0 to mean the real ones.
        QTest::addColumn<QByteArray>("password"); // stored by set-password
        QTest::addColumn<QString>("database");    // empty: one that exists
        QTest::addColumn<int>("port");            // 0: the server's
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("reason");

        QTest::newRow("wrong password") << QByteArray("Falsch-4711") << QString() << 0
            << terminalLine(pellmor::messages::kDatabaseFailure)
            << QByteArray("password authentication failed for user \"{role}\"");
        QTest::newRow("unknown database") << QByteArray(kPassword) << "nosuchdb" << 0
            << terminalLine(pellmor::messages::kDatabaseFailure) << QByteArray("database \"nosuchdb\" does not exist");
        // Port 1 is privileged and nothing listens there.
        QTest::newRow("no server at the port") << QByteArray(kPassword) << QString() << 1
            << terminalLine(pellmor::messages::kInputOutputFailure) << QByteArray("Cannot connect to PostgreSQL");
    }

    void showReportsAFailedConnection()
    {
        QFETCH(QByteArray, password);
        QFETCH(QString, database);
        QFETCH(int, port);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, reason);
        // A fresh login role for each row, made cluster-wide on the postgres database with the
        // known password.
        const std::string role = uniqueDatabaseName() + "_login";
        server.exec("postgres", "CREATE ROLE " + role + " LOGIN PASSWORD '" + kPassword + "'");
        // The pairs are built by hand so a row can point at a wrong port or database. SSL is
        // switched off, and "postgres" is the database when the row names none.
        const std::string pairs = ";Data Source=" + server.host() + ";Port="
                                  + std::to_string(port ? port : server.port()) + ";Initial Catalog="
                                  + (database.isEmpty() ? std::string("postgres") : database.toStdString())
                                  + ";sslmode=disable";
        const TempDir dir;
        // The konf starts with an empty Password pair, which set-password then fills.
        const auto konf = dir.write("konf.ini", konfFor(pairs, ";User ID=" + role + ";Password="));
        // set-password reads the password twice from stdin, once as the entry and once as the
        // confirmation.
        QCOMPARE(runTool({"set-password", pathText(konf)}, password + "\n" + password + "\n").exitCode, 0);

        const Run run = runTool({"show", pathText(konf)});
        QCOMPARE(run.exitCode, 1);
        // The program's message must stand at the start of a line and be followed directly by
        // "Reason: ".
        QVERIFY2(run.out.contains("\n" + message + "Reason: "), run.out.constData());
        // replace changes the fetched copy of reason in place, putting the row's real role into
        // the expected text.
        QVERIFY2(run.out.contains(reason.replace("{role}", QByteArray::fromStdString(role))), run.out.constData());
        QVERIFY(!run.out.contains("Database: opened"));
        // Neither the stored password nor the role's real one may appear on stdout or stderr.
        for (const QByteArray& secret : {password, QByteArray(kPassword)})
            QVERIFY(!run.out.contains(secret) && !run.err.contains(secret));
    }
    // Any printable password: set-password stores it, the program's own path
    // from konf.ini to the server connects with it, and a wrong one fails with
    // no piece of it in what the tool prints. Some of these could not be
    // stored before: their scrambled text held a line feed (a!), ended with a
    // blank (abcdeo) or had no Windows-1252 byte (ł).
    void showConnectsWithAnyPassword_data()
    {
        // Each row's bytes are used as the role's password as they stand, including quotes, blanks
        // and UTF-8.
        QTest::addColumn<QByteArray>("password");
        QTest::newRow("semicolon, equals sign, quotes, backslash, blanks") << QByteArray("a;b= 'c\"\\ d ");
        QTest::newRow("blanks at both ends") << QByteArray("  Vorne;Hinten=  ");
        QTest::newRow("line feed in the scrambled text") << QByteArray("a!Zugang;7");
        QTest::newRow("blank at the end of the scrambled text") << QByteArray("abcdeo");
        QTest::newRow("letter outside Windows-1252") << QByteArray("Pa\xC5\x82ka;\"Q\"");
        QTest::newRow("only quotes") << QByteArray("\"''\"");
    }

    void showConnectsWithAnyPassword()
    {
        QFETCH(QByteArray, password);
        // A fresh database for each row, with a role named after it.
        const std::string database = server.createDatabase();
        const std::string role = database + "_pw";
        // Single quotes are doubled for the SQL literal. The "only quotes" row, "''", becomes
        // "''''" inside the statement.
        server.exec("postgres", "CREATE ROLE " + role + " LOGIN PASSWORD '"
                                    + QByteArray(password).replace("'", "''").toStdString() + "'");
        // So that its first connect may install Jet's functions itself.
        server.exec("postgres", "GRANT CREATE ON DATABASE " + database + " TO " + role);
        const TempDir dir;
        const auto konf = dir.write("konf.ini", konfFor(tcpPairs(server, database), ";User ID=" + role + ";Password="));
        // As the README tells: readable by its owner alone, so set-password has nothing to warn of.
        std::filesystem::permissions(konf, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        // The typed password is sent twice as two lines, and set-password must exit 0 with nothing
        // on stderr.
        const auto store = [&](const QByteArray& typed) {
            const Run stored = runTool({"set-password", pathText(konf)}, typed + "\n" + typed + "\n");
            QCOMPARE(stored.err, QByteArray());
            QCOMPARE(stored.exitCode, 0);
        };
        // Every run of four characters, and every piece between ";", of the password.
        QByteArrayList pieces;
        // Every four-character window of the password. For example, "abcdeo" gives "abcd", "bcde"
        // and "cdeo"; a password shorter than four gives none.
        for (qsizetype i = 0; i + 4 <= password.size(); ++i)
            pieces << password.mid(i, 4);
        for (const QByteArray& piece : password.split(';'))
            if (piece.trimmed().size() >= 2)
                pieces << piece.trimmed();

        // The right password must connect and leak none of its pieces.
        store(password);
        const Run right = runTool({"show", pathText(konf)});
        QVERIFY2(right.out.contains("\nDatabase: opened\n"), right.out.constData());
        for (const QByteArray& piece : pieces)
            QVERIFY2(!right.out.contains(piece) && !right.err.contains(piece), piece.constData());

        // Storing the password with "x" appended keeps every piece but makes authentication fail,
        // so the leak check below covers the failure path.
        store(password + "x");
        const Run wrong = runTool({"show", pathText(konf)});
        QCOMPARE(wrong.exitCode, 1);
        QVERIFY2(wrong.out.contains("password authentication failed for user \"" + QByteArray::fromStdString(role)
                                    + "\""),
                 wrong.out.constData());
        for (const QByteArray& piece : pieces)
            QVERIFY2(!wrong.out.contains(piece) && !wrong.err.contains(piece), piece.constData());
        // show masks what it prints; the program's error box shows the engine's message as it comes.
        const pellmor::config::Settings settings =
            pellmor::config::readSettings(pellmor::config::ProfileFile::load(konf)).settings;
        try {
            pellmor::data::openEngine(settings.providerText, settings.connectionString);
            QFAIL("the wrong password connected");
        } catch (const pellmor::data::DbError& error) {
            const QByteArray message(error.what());
            QVERIFY2(message.contains("password authentication failed"), error.what());
            for (const QByteArray& piece : pieces)
                QVERIFY2(!message.contains(piece), error.what());
        }
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestKonfPostgres)
#include "test_konf_postgres.moc"
