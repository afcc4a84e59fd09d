// The PostgreSQL engine against a real server (the postgres_server fixture):
// how it connects and sorts open failures, how values arrive in the
// snapshot, the table list, inserts and units of writes.
#include "data/StatementRun.h"
#include "engines/ConnectionString.h"
#include "engines/DbError.h"
#include "engines/ValueText.h"
#include "engines/postgres/PostgresEngine.h"
#include "engines/postgres/PostgresErrors.h"
#include "support/PgServer.h"

#include <QtTest>

#include <optional>
#include <thread>

using namespace pellmor::data;
using pellmor::test::PgServer;

namespace {

// The engine connects while it is built, so any open failure is thrown from this call; that is how
// sortsOpenFailures catches an open that goes wrong.
PostgresEngine open(const std::string& connectionString)
{
    return PostgresEngine(ConnectionString::parse(connectionString));
}

// A heap-held engine lets a test swap engine_ for a fresh session, which it must do after an ALTER
// DATABASE because those settings reach only sessions opened later.
std::unique_ptr<PostgresEngine> openPtr(const std::string& connectionString)
{
    return std::make_unique<PostgresEngine>(ConnectionString::parse(connectionString));
}

// Runs the action and returns the DbError's text, or an empty string when nothing is thrown. kind
// and code are written only on a DbError, so an optional left empty means the action succeeded.
// Exceptions of any other type pass through to the caller.
QString failureOf(const std::function<void()>& action, std::optional<ErrorKind>* kind = nullptr,
                  int* code = nullptr)
{
    try {
        action();
    } catch (const DbError& error) {
        if (kind)
            *kind = error.kind();
        if (code)
            *code = error.engineCode();
        return QString::fromStdString(error.what());
    }
    return {};
}

} // namespace

// Each test function, and each data row, gets a database of its own from init and an engine opened
// on it; cleanup closes that engine before the next one is made.
class PostgresEngineTest : public QObject {
    Q_OBJECT

private:
    // Held in an optional because the server is only reached in initTestCase, after the object has
    // been built.
    std::optional<PgServer> server_;
    std::string database_;
    std::unique_ptr<PostgresEngine> engine_;

    // Dereferences without a check, so it is valid only once initTestCase has set server_.
    PgServer& server() { return *server_; }

private slots:
    void initTestCase()
    {
        // No server is a failure, never a skip.
        server_ = PgServer::fromFixture();
        // The role backs the TCP rows of sortsOpenFailures. Dropping it first lets the suite run
        // again on a server where an earlier run left the role behind.
        server().exec("postgres", "DROP ROLE IF EXISTS auditor; CREATE ROLE auditor LOGIN PASSWORD 'right-password'");
        // These program-wide settings shape the expected texts below: dates such as 15.03.2024 and
        // reals written with a '.'.
        setShortDateFormat(kProgramShortDateFormat);
        setDecimalSeparator('.');
    }

    void init()
    {
        // A new database per test keeps the tables one test creates, such as tmp1 or t, out of
        // every other test.
        database_ = server().createDatabase();
        engine_ = openPtr(server().connectionString(database_));
    }

    // Resetting here closes the session while its database still exists.
    void cleanup() { engine_.reset(); }

    void sortsOpenFailures_data()
    {
        // The data function runs before init, when database_ still names the previous test's
        // database, so rows carry the placeholder and the test replaces it.
        QTest::addColumn<QString>("connection"); // {db} stands for a database that exists
        QTest::addColumn<int>("kind");            // -1: opens
        QTest::addColumn<QString>("message");

        const PgServer& s = *server_;
        QTest::newRow("socket, trusted") << QString::fromStdString(s.connectionString("{db}")) << -1 << "";
        QTest::newRow("TCP, right password")
            << QString::fromStdString(s.tcpConnectionString("{db}", "auditor", "right-password")) << -1 << "";
        QTest::newRow("wrong password")
            << QString::fromStdString(s.tcpConnectionString("{db}", "auditor", "wrong"))
            << int(ErrorKind::Database) << "password authentication failed for user \"auditor\" [SQLSTATE 28P01]";
        // With the password file pointed at a path that does not exist, nothing can supply a
        // password, so the server's demand for one goes unanswered.
        QTest::newRow("no password")
            << QString::fromStdString("Data Source=127.0.0.1;Port=" + std::to_string(s.port())
                                      + ";Initial Catalog={db};User ID=auditor;sslmode=disable;passfile=/nonexistent/pgpass")
            << int(ErrorKind::Database) << "no password supplied";
        QTest::newRow("unknown database") << QString::fromStdString(s.connectionString("no_such_db"))
                                          << int(ErrorKind::Database)
                                          << "database \"no_such_db\" does not exist [SQLSTATE 3D000]";
        // Nothing listens on port 1, so the failure comes from the socket, not from a server, and
        // its kind is InputOutput rather than Database.
        QTest::newRow("nothing listening")
            << QString("Data Source=127.0.0.1;Port=1;Initial Catalog=x;User ID=x;sslmode=disable")
            << int(ErrorKind::InputOutput) << "Connection refused";
    }

    void sortsOpenFailures()
    {
        QFETCH(QString, connection);
        QFETCH(int, kind);
        QFETCH(QString, message);
        connection.replace("{db}", QString::fromStdString(database_));
        std::optional<ErrorKind> got;
        // Opening is the whole action; the engine is dropped at once and only the thrown error
        // matters.
        const QString error = failureOf([&] { open(connection.toStdString()); }, &got);
        if (kind < 0) {
            QCOMPARE(error, QString());
        } else {
            // An empty optional means no DbError came, so a row that expects a failure saw the
            // open succeed.
            QVERIFY2(got.has_value(), "the open succeeded");
            QCOMPARE(int(*got), kind);
            QVERIFY2(error.contains(message), qPrintable(error));
            // The message must hold the server's words without a LOCATION part from the server's
            // details.
            QVERIFY2(!error.contains("LOCATION"), qPrintable(error));
        }
    }

    // Checks how each server type reaches the snapshot. Integers become Integer, and real, double
    // and numeric become Real. Varchar is Text, and so are date and timestamp, which are written
    // in the short date format and flagged isDate. Boolean becomes Integer -1 or 0, and bytea
    // becomes Blob.
    void valuesArriveTyped()
    {
        server().exec(database_, R"(
            CREATE TABLE readings (i integer, b bigint, r double precision, f real, n numeric(17,3),
                                   v varchar(20), d date, t timestamp, ok boolean, raw bytea);
            INSERT INTO readings VALUES (42, 9007199254740993, 0.1, 1.5, 1234.5, 'O''Brien',
                                         '2024-03-15', '2024-03-15 06:30:00', true, '\x00ff41');
            INSERT INTO readings VALUES (-7, NULL, 2.5e-8, NULL, -0.125, '', NULL, '2024-03-16 00:00:00', false, NULL);
            INSERT INTO readings VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
        )");
        // NULLS LAST fixes the order -7, 42, then the all-NULL row, which is the order of the
        // expected rows.
        const auto snapshot = engine_->run("SELECT * FROM readings ORDER BY i NULLS LAST");
        QVERIFY(snapshot);
        QCOMPARE(snapshot->rowCount(), 3);
        QCOMPARE(snapshot->columns()[0].name, std::string("i"));
        QList<bool> dates;
        for (const auto& column : snapshot->columns())
            dates << column.isDate;
        // Only the date and timestamp columns carry isDate.
        QCOMPARE(dates, (QList<bool>{false, false, false, false, false, false, true, true, false, false}));

        const ValueType I = ValueType::Integer, R = ValueType::Real, T = ValueType::Text, B = ValueType::Blob,
                        N = ValueType::Null;
        struct Expected {
            ValueType type;
            std::string text;
        };
        // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the bigint must stay
        // Integer to keep its last digit. The midnight timestamp 2024-03-16 00:00:00 is written
        // without a time, as 16.03.2024.
        const std::vector<std::vector<Expected>> rows = {
            {{I, "-7"}, {N, ""}, {R, "2.5e-08"}, {N, ""}, {R, "-0.125"}, {T, ""}, {N, ""},
             {T, "16.03.2024"}, {I, "0"}, {N, ""}},
            {{I, "42"}, {I, "9007199254740993"}, {R, "0.1"}, {R, "1.5"}, {R, "1234.5"}, {T, "O'Brien"},
             {T, "15.03.2024"}, {T, "15.03.2024 06:30:00"}, {I, "-1"}, {B, std::string("\0\xff" "A", 3)}},
            {{N, ""}, {N, ""}, {N, ""}, {N, ""}, {N, ""}, {N, ""}, {N, ""}, {N, ""}, {N, ""}, {N, ""}},
        };
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 10; ++c) {
                const QString where = QString("row %1 column %2").arg(r).arg(c);
                QVERIFY2(snapshot->type(r, c) == rows[r][c].type, qPrintable(where));
                // A blob is compared through raw because its bytes begin with a zero, which the
                // three-byte expected string keeps.
                const std::string got = rows[r][c].type == B ? std::string(snapshot->raw(r, c))
                                                             : snapshot->text(r, c);
                QVERIFY2(got == rows[r][c].text, qPrintable(where + ": " + QString::fromStdString(got)));
            }
    }

    // The scale's trailing zeros are dropped and every other digit is kept. 88.000 becomes "88"
    // and turns Integer, -0.500 becomes "-0.5", and the 27-digit value stays whole as Real text
    // even though a double could not hold it.
    void decimalsKeepEveryDigitButTheScalesZeros()
    {
        const auto snapshot = engine_->run("SELECT 12345678901234567.123456789::numeric, 88.000::numeric(17,3), "
                                           "-0.500::numeric(5,3), 'NaN'::numeric");
        QCOMPARE(snapshot->text(0, 0), std::string("12345678901234567.123456789"));
        QVERIFY(snapshot->type(0, 0) == ValueType::Real);
        QCOMPARE(snapshot->text(0, 1), std::string("88"));
        QVERIFY(snapshot->type(0, 1) == ValueType::Integer);
        QCOMPARE(snapshot->text(0, 2), std::string("-0.5"));
        QCOMPARE(snapshot->text(0, 3), std::string("NaN"));
    }

    // A limit of -1 keeps every row and 0 keeps none; either way totalRows still counts all 10
    // rows of the series.
    void keepsRowLimitAndCountsAll_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("kept");
        QTest::newRow("no limit") << -1 << 10;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("more than there are") << 50 << 10;
    }

    void keepsRowLimitAndCountsAll()
    {
        QFETCH(int, limit);
        QFETCH(int, kept);
        const auto snapshot = engine_->run("SELECT g AS n FROM generate_series(1, 10) g", limit);
        QVERIFY(snapshot);
        QCOMPARE(snapshot->rowCount(), kept);
        QCOMPARE(snapshot->totalRows(), 10);
        // The series starts at 1, so the last kept row holds the limit itself: with a limit of 3,
        // row 2 reads "3".
        if (kept)
            QCOMPARE(snapshot->text(kept - 1, 0), std::to_string(kept));
    }

    // At g = 5 the divisor 5 - g is 0. Even with a limit of 3 the server refuses while rows are
    // fetched, and the engine must come out of that with no unit left open and ready for the next
    // query.
    void aRefusedLimitedQueryLeavesNoUnitOpen()
    {
        // Division by zero at the fifth row: the server refuses while rows are fetched.
        const std::string sql = "SELECT 10 / (5 - g) AS n FROM generate_series(1, 10) g";
        try {
            engine_->run(sql, 3);
            QFAIL("the query ran");
        } catch (const DbError& error) {
            // 22012 is the SQLSTATE for division by zero.
            QVERIFY2(QString(error.what()).contains("22012"), error.what());
            QCOMPARE(error.sql(), sql);
        }
        QVERIFY(!engine_->inBatch());
        QCOMPARE(engine_->run("SELECT 1", 5)->text(0, 0), std::string("1"));
    }

    // A query that finds no rows still returns a snapshot, not null, so its column names survive.
    void emptyResultKeepsItsColumns()
    {
        const auto snapshot = engine_->run("SELECT 1 AS one, 'x' AS two WHERE false");
        QVERIFY(snapshot);
        QCOMPARE(snapshot->rowCount(), 0);
        QCOMPARE(snapshot->columnCount(), 2);
        QCOMPARE(snapshot->columns()[1].name, std::string("two"));
    }

    // A null snapshot marks a statement without result rows. The server-side count shows the
    // insert was kept outside any unit.
    void statementWithoutRowsGivesNull()
    {
        QVERIFY(!engine_->run("CREATE TABLE t (a integer)"));
        QVERIFY(!engine_->run("INSERT INTO t VALUES (1)"));
        QCOMPARE(server().rows(database_, "SELECT a FROM t"), (std::vector<std::vector<std::string>>{{"1"}}));
    }

    void rejectedQueryCarriesServerMessage()
    {
        const std::string sql = "SELECT * FROM missing_table";
        std::optional<ErrorKind> kind;
        int code = 0;
        try {
            engine_->run(sql);
            QFAIL("the query ran");
        } catch (const DbError& error) {
            QCOMPARE(error.kind(), ErrorKind::Database);
            // The engine code is the SQLSTATE mapped by sqlStateCode, so callers can compare it
            // with the server's five characters.
            QCOMPARE(error.engineCode(), sqlStateCode("42P01"));
            QCOMPARE(error.sql(), sql);
            QVERIFY2(QString(error.what()).contains("relation \"missing_table\" does not exist [SQLSTATE 42P01]"),
                     error.what());
        }
        // The connection is ready for the next statement.
        QCOMPARE(engine_->run("SELECT 5")->text(0, 0), std::string("5"));
        // A failure after some rows were streamed, too.
        const QString error = failureOf([&] { engine_->run("SELECT 1 / (3 - g) FROM generate_series(1, 5) g"); },
                                        &kind, &code);
        // The divisor 3 - g is zero at g = 3, after two rows have already been streamed.
        QVERIFY2(error.contains("division by zero"), qPrintable(error));
        QCOMPARE(*kind, ErrorKind::Database);
        QCOMPARE(engine_->run("SELECT 6")->text(0, 0), std::string("6"));
    }

    void refusesTwoStatements()
    {
        std::optional<ErrorKind> kind;
        const QString error = failureOf([&] { engine_->run("CREATE TABLE a (x int); CREATE TABLE b (x int)"); }, &kind);
        // The refusal comes before anything runs: the empty table list below shows neither table
        // was created.
        QCOMPARE(error, QString("Only one statement can be run at a time."));
        QCOMPARE(*kind, ErrorKind::Database);
        QCOMPARE(engine_->tableNames(), std::vector<std::string>{});
        // One statement with a trailing ";" is one statement; a syntax error is not mistaken for two.
        QVERIFY(!engine_->run("CREATE TABLE a (x int);"));
        // A misspelt keyword must give the server's syntax error 42601, not the engine's
        // one-statement message.
        const QString syntax = failureOf([&] { engine_->run("SELEC 1"); });
        QVERIFY2(syntax.contains("syntax error") && syntax.contains("42601"), qPrintable(syntax));
    }

    // The list follows the search_path order, second before public, with names sorted within each
    // schema. second.alpha hides public.alpha, so alpha appears once. Views count, the sequence
    // and schema other do not, which gives alpha, zeta, beta, gamma.
    void listsTablesOfTheSearchPath()
    {
        server().exec(database_, R"(
            CREATE SCHEMA second;
            CREATE SCHEMA other;
            CREATE TABLE public.beta (x int);
            CREATE TABLE public.alpha (x int);
            CREATE VIEW public.gamma AS SELECT 1 AS x;
            CREATE TABLE second.zeta (x int);
            CREATE TABLE second.alpha (x int);
            CREATE TABLE other.hidden (x int);
            CREATE SEQUENCE public.counter;
            ALTER DATABASE )" + database_ + R"( SET search_path = second, public;
        )");
        // Reopened so the new search_path, a database setting, applies to the session.
        engine_ = openPtr(server().connectionString(database_));
        QCOMPARE(engine_->tableNames(), (std::vector<std::string>{"alpha", "zeta", "beta", "gamma"}));
    }

    // A server set to the old escaping would read a backslash in the
    // program's literals as an escape; the session sets the standard one.
    void literalsKeepTheirBackslashes()
    {
        server().exec(database_, "ALTER DATABASE " + database_ + " SET standard_conforming_strings = off;");
        engine_ = openPtr(server().connectionString(database_));
        // The C++ literal is C:\new\table; it must come back with both backslashes and no escape
        // read into \n or \t.
        const auto result = runJetStatement(*engine_, "SELECT 'C:\\new\\table' AS path");
        QCOMPARE(result->text(0, 0), std::string("C:\\new\\table"));
    }

    // A scan left half-way (here a cursor closed early) leaves a hint where
    // the next scan of a large table starts; a step repeated to verify it
    // must see the rows of a query without ORDER BY in the table's order.
    void aQueryWithoutOrderReadsTheTableFromItsStart()
    {
        // Wide rows: the table outgrows a quarter of the shared buffers, the
        // size from which the server synchronises scans.
        server().exec(database_, "CREATE TABLE wide AS SELECT i, repeat('x', 900) AS filler "
                                 "FROM generate_series(1, 60000) AS i;"
                                 "BEGIN; DECLARE halfway CURSOR FOR SELECT i FROM wide;"
                                 "FETCH 40000 FROM halfway; CLOSE halfway; COMMIT;");
        // With the earlier cursor stopped at row 40000, a synchronised scan would start near
        // there. The first row must instead be 1, because the engine's session runs with
        // synchronize_seqscans off, as the session test at the end checks.
        const auto result = runJetStatement(*engine_, "SELECT i FROM wide");
        QCOMPARE(result->rowCount(), 60000);
        QCOMPARE(result->text(0, 0), std::string("1"));
    }

    // The limit for a text someone else wrote; lifted, the server's own
    // setting for the role stands again.
    void aStatementBeyondItsTimeLimitIsStopped()
    {
        // The database's own default is 17s, which must come back once the engine's limit is
        // lifted.
        server().exec(database_, "ALTER DATABASE " + database_ + " SET statement_timeout = '17s'");
        engine_ = openPtr(server().connectionString(database_));
        // A limit of 1 must stop the five-second pg_sleep before it ends.
        engine_->limitStatementTime(1);
        const QString failure = failureOf([this] { engine_->run("SELECT pg_sleep(5)"); });
        QVERIFY2(failure.contains("statement timeout"), qPrintable(failure));
        engine_->limitStatementTime(0);
        // Lifting the limit with 0 leaves the database's setting in force rather than setting no
        // limit at all.
        QCOMPARE(engine_->run("SHOW statement_timeout")->text(0, 0), std::string("17s"));
    }

    void twoAuditorsAtOnceKeepTheirOwnScratchTables()
    {
        // Two roles that may read the data and own a scratch schema each, as
        // the README sets them up; a shared TMP2 in public must stay untouched.
        server().exec(database_, R"(
            CREATE TABLE public.tmp2 (anlage varchar(20)); INSERT INTO public.tmp2 VALUES ('shared');
            CREATE TABLE public.readings (anlage varchar(20)); INSERT INTO public.readings VALUES ('R1');
            DROP ROLE IF EXISTS ann; DROP ROLE IF EXISTS ben;
            CREATE ROLE ann LOGIN PASSWORD 'ann-pw'; CREATE ROLE ben LOGIN PASSWORD 'ben-pw';
            GRANT SELECT ON ALL TABLES IN SCHEMA public TO ann, ben;
            CREATE SCHEMA ann AUTHORIZATION ann; CREATE SCHEMA ben AUTHORIZATION ben;
        )");
        // Each auditor works on its own connection and engine. In every round the DROP and CREATE
        // of TMP2 must reach that auditor's own schema, never public.tmp2, which both roles may
        // only read.
        const auto auditorWrites = [&](const std::string& role, std::vector<std::string>* seen) {
            try {
                auto engine = openPtr(server().tcpConnectionString(database_, role, role + "-pw"));
                for (int round = 0; round < 20; ++round) {
                    engine->prepareScratchTable("TMP2");
                    runJetStatement(*engine, "DROP TABLE TMP2");
                    runJetStatement(*engine, "CREATE TABLE TMP2 (ANLAGE varchar(20))");
                    engine->beginBatch();
                    std::vector<std::string> rows;
                    for (int i = 0; i < 500; ++i)
                        rows.push_back(role + std::to_string(round) + "-" + std::to_string(i));
                    const std::vector<std::string_view> values(rows.begin(), rows.end());
                    // The second argument is the row count over the flattened values: 500 values
                    // for one column give 500 rows.
                    engine->prepareInsert("TMP2", {"ANLAGE"})->insertRows(values, static_cast<int>(values.size()));
                    engine->commitBatch();
                    // An auditor's own query naming TMP2 reaches that auditor's list.
                    const auto snapshot = runJetStatement(*engine, "SELECT Count(*) AS n, Min(TMP2.ANLAGE) AS low, "
                                                                   "Max(TMP2.ANLAGE) AS high FROM TMP2 INNER JOIN readings "
                                                                   "ON 1 = 1");
                    // Joined with the one row of readings, the count stays 500. Min and max
                    // compare as text, so round 0 gives "ann0-0" and "ann0-99", since "99" sorts
                    // after "499".
                    seen->push_back(snapshot->text(0, 0) + " " + snapshot->text(0, 1) + " " + snapshot->text(0, 2));
                }
            } catch (const std::exception& error) {
                // Any failure is stored as text so the thread never throws; the comparisons below
                // then show it.
                seen->push_back(std::string("failed: ") + error.what());
            }
        };
        std::vector<std::string> annSaw;
        std::vector<std::string> benSaw;
        // Both threads run at once, so their scratch tables are created and dropped while the
        // other auditor is writing.
        std::thread ann(auditorWrites, "ann", &annSaw);
        std::thread ben(auditorWrites, "ben", &benSaw);
        ann.join();
        ben.join();
        for (int round = 0; round < 20; ++round) {
            const std::string r = std::to_string(round);
            QCOMPARE(annSaw.at(round), "500 ann" + r + "-0 ann" + r + "-99");
            QCOMPARE(benSaw.at(round), "500 ben" + r + "-0 ben" + r + "-99");
        }
        // The shared table keeps only its own row, whatever the two auditors did.
        QCOMPARE(server().rows(database_, "SELECT string_agg(anlage, ',') FROM public.tmp2"),
                 (std::vector<std::vector<std::string>>{{"shared"}}));
    }

    void insertsRows()
    {
        // The column is named user, a keyword, and must be quoted; the inserter is then given
        // TMP1, ANLAGE, MENGE and USER in upper case.
        server().exec(database_, R"(CREATE TABLE tmp1 (anlage varchar(20), menge integer, "user" text))");
        // Jet's names ignore case and may be keywords.
        auto inserter = engine_->prepareInsert("TMP1", {"ANLAGE", "MENGE", "USER"});
        inserter->insert({"A1", "5", "ab"});
        const std::string rows = "A2" "7" "cd" "A3" "-1" "ef";
        // Six views into one buffer, flattened row after row, make two rows of three columns.
        inserter->insertRows({std::string_view(rows).substr(0, 2), std::string_view(rows).substr(2, 1),
                              std::string_view(rows).substr(3, 2), std::string_view(rows).substr(5, 2),
                              std::string_view(rows).substr(7, 2), std::string_view(rows).substr(9, 2)},
                             2);
        // Values that COPY's text format must escape arrive as they were; empty text stays text.
        const std::string awkward = "t\tn\nr\rb\\N";
        inserter->insertRows({"A4", "8", awkward, "A5", "9", ""}, 2);
        QCOMPARE(server().rows(database_, "SELECT anlage, menge, coalesce(\"user\", 'NULL') FROM tmp1 ORDER BY anlage"),
                 (std::vector<std::vector<std::string>>{
                     {"A1", "5", "ab"}, {"A2", "7", "cd"}, {"A3", "-1", "ef"}, {"A4", "8", awkward}, {"A5", "9", ""}}));
    }

    void refusesTooLongValue()
    {
        server().exec(database_, "CREATE TABLE tmp1 (anlage varchar(20))");
        auto inserter = engine_->prepareInsert("TMP1", {"ANLAGE"});
        std::optional<ErrorKind> kind;
        int code = 0;
        // 21 characters overflow varchar(20), giving SQLSTATE 22001.
        const std::string tooLong(21, 'x');
        QString error = failureOf([&] { inserter->insert({tooLong}); }, &kind, &code);
        QVERIFY2(error.contains("[SQLSTATE 22001]"), qPrintable(error));
        QCOMPARE(*kind, ErrorKind::Database);
        QCOMPARE(code, sqlStateCode("22001"));
        // All rows of one statement or none.
        error = failureOf([&] { inserter->insertRows({"fits", tooLong, "fits too"}, 3); });
        QVERIFY2(error.contains("22001"), qPrintable(error));
        QCOMPARE(server().rows(database_, "SELECT count(*) FROM tmp1"), (std::vector<std::vector<std::string>>{{"0"}}));
    }

    void batchRollsBackAfterFailedStatement()
    {
        server().exec(database_, "CREATE TABLE tmp1 (anlage varchar(20))");
        // Rolling back with no unit open must neither throw nor leave one open.
        engine_->rollbackBatch(); // harmless without a unit
        QVERIFY(!engine_->inBatch());
        engine_->beginBatch();
        QVERIFY(engine_->inBatch());
        auto inserter = engine_->prepareInsert("tmp1", {"anlage"});
        inserter->insert({"undone"});
        QVERIFY(!failureOf([&] { inserter->insert({std::string(30, 'x')}); }).isEmpty());
        // A refused insert does not end the unit; only the explicit rollback does, and it takes
        // "undone" with it.
        QVERIFY(engine_->inBatch());
        engine_->rollbackBatch();
        QVERIFY(!engine_->inBatch());
        QCOMPARE(engine_->run("SELECT count(*) FROM tmp1")->text(0, 0), std::string("0"));
    }

    // Inside a unit, each refused insert, one row or several, is undone by itself, and "refused
    // with" goes along with its too-long partner. The rows before and after it stay and are
    // committed together.
    void refusedRowsAreUndoneAloneInAUnit()
    {
        server().exec(database_, "CREATE TABLE tmp1 (anlage varchar(20))");
        engine_->beginBatch();
        auto inserter = engine_->prepareInsert("tmp1", {"anlage"});
        inserter->insert({"kept"});
        QVERIFY(!failureOf([&] { inserter->insert({std::string(30, 'x')}); }).isEmpty());
        QVERIFY(!failureOf([&] { inserter->insertRows({"refused with", std::string(30, 'y')}, 2); }).isEmpty());
        inserter->insertRows({"and", "these"}, 2);
        engine_->commitBatch();
        QCOMPARE(server().rows(database_, "SELECT anlage FROM tmp1 ORDER BY anlage"),
                 (std::vector<std::vector<std::string>>{{"and"}, {"kept"}, {"these"}}));
    }

    void commitAfterFailedStatementReportsTheLoss()
    {
        server().exec(database_, "CREATE TABLE tmp1 (anlage varchar(20))");
        engine_->beginBatch();
        auto inserter = engine_->prepareInsert("tmp1", {"anlage"});
        inserter->insert({"lost"});
        // Unlike the inserter's failures above, a statement run through run leaves the whole unit
        // lost.
        QVERIFY(!failureOf([&] { engine_->run("INSERT INTO tmp1 VALUES (repeat('x', 30))"); }).isEmpty());
        // The server ends such a unit on COMMIT without an error; the writer must hear of it.
        const QString error = failureOf([&] { engine_->commitBatch(); });
        // Commit must throw with "undone" in its text, close the unit, and leave no row, not even
        // "lost".
        QVERIFY2(error.contains("undone"), qPrintable(error));
        QVERIFY(!engine_->inBatch());
        QCOMPARE(server().rows(database_, "SELECT count(*) FROM tmp1"), (std::vector<std::vector<std::string>>{{"0"}}));
    }

    void committedBatchKeepsRows()
    {
        server().exec(database_, "CREATE TABLE tmp1 (anlage varchar(20))");
        engine_->beginBatch();
        auto inserter = engine_->prepareInsert("tmp1", {"anlage"});
        inserter->insert({"one"});
        inserter->insert({"two"});
        engine_->commitBatch();
        QVERIFY(!engine_->inBatch());
        QCOMPARE(server().rows(database_, "SELECT count(*) FROM tmp1"), (std::vector<std::vector<std::string>>{{"2"}}));
    }

    // The server ends the idle session, as its restart does; the engine
    // learns of it only from the next statement.
    void aSessionEndedByTheServerIsBegunAnewOutsideAUnit_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("inUnit");
        // The "table list" row has no statement and asks for the table names instead; in a unit, a
        // failure mentioning "connection" is expected.
        QTest::addColumn<QString>("outcome"); // the first value, or the failure's words
        QTest::newRow("query") << "SELECT a FROM t" << false << "1";
        QTest::newRow("statement without rows") << "INSERT INTO t VALUES (2)" << false << "";
        QTest::newRow("table list") << "" << false << "t";
        QTest::newRow("query in a unit") << "SELECT a FROM t" << true << "connection";
    }

    void aSessionEndedByTheServerIsBegunAnewOutsideAUnit()
    {
        QFETCH(QString, statement);
        QFETCH(bool, inUnit);
        QFETCH(QString, outcome);
        server().exec(database_, "CREATE TABLE t (a integer); INSERT INTO t VALUES (1)");
        // The id of the server process behind the engine's session, so it can be ended from
        // outside.
        const std::string lost = engine_->run("SELECT pg_backend_pid()")->text(0, 0);
        if (inUnit)
            engine_->beginBatch();
        // The timeout of 10000 milliseconds makes the call wait until the process has ended, so
        // the session is gone before the engine's next statement.
        server().exec(database_, "SELECT pg_terminate_backend(" + lost + ", 10000)");

        QString result;
        const QString failure = failureOf([&] {
            if (statement.isEmpty()) {
                result = QString::fromStdString(engine_->tableNames().at(0));
            } else if (const auto snapshot = engine_->run(statement.toStdString())) {
                result = QString::fromStdString(snapshot->text(0, 0));
            }
        });
        if (inUnit) {
            // The unit's writes went with the session: no second try.
            QVERIFY2(failure.contains(outcome) && !failure.contains("new session"), qPrintable(failure));
            QVERIFY(!engine_->inBatch());
            return;
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(result, outcome);
        // Once only: the statement did not run twice.
        QCOMPARE(server().rows(database_, "SELECT count(*) FROM t"),
                 (std::vector<std::vector<std::string>>{{statement.startsWith("INSERT") ? "2" : "1"}}));
        // A session of its own, set up as the first one was.
        const auto session = engine_->run("SELECT pg_backend_pid(), current_setting('synchronize_seqscans')");
        QVERIFY(session->text(0, 0) != lost);
        QCOMPARE(session->text(0, 1), std::string("off"));
    }
};

// Runs the test object under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(PostgresEngineTest)
#include "test_postgres_engine.moc"
