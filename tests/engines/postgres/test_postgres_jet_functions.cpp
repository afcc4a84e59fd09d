// The Jet functions on a real PostgreSQL server (the postgres_server fixture):
// the cases of the SQLite functions (JetFunctionCases.h), each written in Jet
// SQL and sent through the real translation, must give the same values; and
// the installer must create, skip, upgrade and refuse as promised.
#include "engines/ConnectionString.h"
#include "engines/DbError.h"
#include "engines/JetFunctionCases.h"
#include "engines/VbaFunctionCases.h"
#include "engines/postgres/PostgresConnect.h"
#include "engines/postgres/PostgresDialect.h"
#include "engines/postgres/PostgresErrors.h"
#include "engines/postgres/jet/PostgresJetFunctions.h"
#include "engines/sqlite/SqliteTarget.h"
#include "engines/sqlite/jet/JetFunctions.h"
#include "jetsql/JetFunctionNames.h"
#include "jetsql/SqlParser.h"
#include "jetsql/SqlTranslate.h"
#include "support/PgServer.h"

#include <QtTest>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <thread>

using namespace pellmor::data;
using pellmor::test::PgServer;

namespace {

const QString null = QString::fromLatin1(pellmor::test::jetNull);
const QString failed = QString::fromLatin1(pellmor::test::jetFailed);

constexpr char kRole[] = "jetfn_auditor";
constexpr char kRolePassword[] = "jetfn-password";

using Connection = std::unique_ptr<pg_conn, decltype(&PQfinish)>;

Connection openConnection(const std::string& connectionString)
{
    return Connection(connectPostgres(ConnectionString::parse(connectionString), 10).release(), &PQfinish);
}

// The installer's execute over a libpq connection, logging each statement.
PostgresExecute executorFor(pg_conn* conn, std::vector<std::string>* log = nullptr)
{
    // Each call runs one SQL string on the captured connection, which must outlive the executor.
    // The statement goes into the log before it runs, so a failing statement is the log's last
    // entry. On failure the DbError is built from the result before PQclear frees it, then thrown.
    // On success it returns the first column of the first row as text. Commands, empty results and
    // a NULL in that cell all give nullopt.
    return [conn, log](const std::string& sql) -> std::optional<std::string> {
        if (log)
            log->push_back(sql);
        // PQexec accepts several statements separated by semicolons and returns the result of the
        // last one.
        PGresult* result = PQexec(conn, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const DbError error = resultError(result, conn, sql);
            PQclear(result);
            throw error;
        }
        std::optional<std::string> value;
        if (PQntuples(result) > 0 && PQnfields(result) > 0 && !PQgetisnull(result, 0, 0))
            value = PQgetvalue(result, 0, 0);
        PQclear(result);
        return value;
    };
}

// The single value of a query as the SQLite test reads it: <null> for NULL,
// <error> when the statement fails or has no row. The server's own types are
// read back as SQLite shows the same value: a boolean (a comparison) as 1 or
// 0, a timestamp at midnight as the date alone, as the program stores dates.
QString valueOf(pg_conn* conn, const std::string& sql)
{
    PGresult* result = PQexec(conn, sql.c_str());
    // Starts as the failure marker, so any status other than TUPLES_OK keeps it. That covers
    // errors, a command without rows, and a query with zero rows.
    QString value = failed;
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0) {
        if (PQgetisnull(result, 0, 0)) {
            value = null;
        } else {
            value = QString::fromUtf8(PQgetvalue(result, 0, 0));
            const Oid type = PQftype(result, 0);
            // Only the type of the first column is checked. For example, t becomes "1" and f
            // becomes "0". A timestamp "2024-03-15 00:00:00" loses its 9-character time suffix and
            // reads "2024-03-15", while "2024-03-15 06:07:08" is left unchanged.
            if (type == 16) // boolean
                value = value == QLatin1String("t") ? QStringLiteral("1") : QStringLiteral("0");
            else if (type == 1114 && value.endsWith(QLatin1String(" 00:00:00"))) // timestamp
                value.chop(9);
        }
    }
    PQclear(result);
    return value;
}

// Jet SQL as the program sends it to the server.
std::string translated(const char* jet)
{
    // Runs the same parser and PostgreSQL dialect the program uses. Parse or translation errors
    // surface as exceptions, which evaluates reports as a refusal.
    return postgresDialect().translate(pellmor::jetsql::parseSql(jet));
}

// Reads the version the installer records in the comment on schema pellmor. It gives -1 when there
// is no such schema. It gives 0 when the comment is missing (coalesced to '') or lacks the prefix.
// Otherwise it gives the number after the prefix, so "pellmor Jet functions version 7" yields 7.
int versionIn(const PgServer& server, const std::string& database)
{
    const auto rows = server.rows(database, "SELECT coalesce(obj_description(oid, 'pg_namespace'), '') "
                                            "FROM pg_namespace WHERE nspname = 'pellmor'");
    if (rows.empty())
        return -1;
    const std::string prefix = "pellmor Jet functions version ";
    // rfind(prefix, 0) == 0 tests that the comment starts with the prefix; stoi then reads the
    // digits that follow it.
    return rows[0][0].rfind(prefix, 0) == 0 ? std::stoi(rows[0][0].substr(prefix.size())) : 0;
}

} // namespace

// Most tests share one database and one connection, both set up in initTestCase. The installer and
// permission tests each create a fresh database, so their version changes and rights never touch
// the shared one.
class PostgresJetFunctionsTest : public QObject {
    Q_OBJECT

    std::optional<PgServer> server_;
    // The shared database, holding the installed functions and the table r of the aggregate cases.
    std::string database_;
    // The connection to database_ used by most tests. It is reset in cleanupTestCase before the
    // role is dropped.
    Connection conn_{nullptr, &PQfinish};

    // Dereferences without a check. Every slot relies on initTestCase having filled server_ first,
    // which QtTest guarantees by running initTestCase before the other slots.
    const PgServer& server() const { return *server_; }

    // Runs the installer and returns the DbError message, or an empty string on success, so tests
    // can compare it with QCOMPARE. Exceptions of other types are not caught here.
    QString failureOfInstall(pg_conn* conn, std::vector<std::string>* log = nullptr)
    {
        try {
            installPostgresJetFunctions(executorFor(conn, log));
        } catch (const DbError& error) {
            return QString::fromStdString(error.what());
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        // No server is a failure, never a skip.
        server_ = PgServer::fromFixture();
        // The existing role is dropped first so that a role left over by an earlier run cannot
        // make CREATE ROLE fail. The role gets only LOGIN and a password. The permission tests
        // expect it to lack the right to create or upgrade the schema.
        server().exec("postgres", std::string("DROP ROLE IF EXISTS ") + kRole + "; CREATE ROLE " + kRole +
                                      " LOGIN PASSWORD '" + kRolePassword + "'");
        // Runs once. Everything the later slots read through conn_ lives in this database.
        database_ = server().createDatabase();
        conn_ = openConnection(server().connectionString(database_));
        // Installed before any test slot runs. installingTwiceDoesNothing depends on this, since
        // it expects the second call to find the current version.
        installPostgresJetFunctions(executorFor(conn_.get()));
        // The table of the aggregate cases, its rows in the order the SQLite
        // test inserts them (a fresh table is read in that order).
        server().exec(database_, "CREATE TABLE r(id serial, g text, x integer);"
                                 "INSERT INTO r(g, x) VALUES ('a', 2), ('a', 4), ('a', 4), ('a', 4), ('a', 5), ('a', 5),"
                                 " ('a', 7), ('a', 9), ('b', NULL), ('b', 10), ('c', 3);");
        // The SQLite side of formatsAgree.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void cleanupTestCase()
    {
        // Closes the shared connection before the role is dropped on the postgres database.
        conn_.reset();
        server().exec("postgres", std::string("DROP ROLE IF EXISTS ") + kRole);
    }

    void everyListedNameIsInstalled()
    {
        // The names are compared through lower(), so a listed mixed-case name such as DateAdd
        // matches a function stored as dateadd. A count of "0" fails the test and names the
        // function.
        for (const std::string_view name : pellmor::jetsql::jetFunctionNames()) {
            const std::string sql = "SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                    "WHERE n.nspname = 'pellmor' AND p.proname = lower('" + std::string(name) + "')";
            QVERIFY2(valueOf(conn_.get(), sql) != QLatin1String("0"), std::string(name).c_str());
        }
        // The two strings differ only in case, umlaut included. The pellmor.jettext collation must
        // still call them equal, and valueOf reads the boolean t as "1".
        QCOMPARE(valueOf(conn_.get(), "SELECT 'Zähler' = 'ZÄHLER' COLLATE pellmor.jettext"), QStringLiteral("1"));
        // The installer must have recorded exactly the version this build carries.
        QCOMPARE(versionIn(server(), database_), kPostgresJetFunctionsVersion);
    }

    void evaluates_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("expected");
        using Cases = std::span<const pellmor::test::JetFunctionCase>;
        // Both case tables are viewed as spans of the same type so that a single loop serves them.
        for (const Cases table : {Cases(pellmor::test::jetFunctionCases), Cases(pellmor::test::vbaFunctionCases)})
            for (const auto& c : table) {
                // A case with no Jet form exists only for SQLite and is skipped.
                if (!c.jet)
                    continue;
                // The sameAsSqlite marker means the SQLite SQL is also valid Jet SQL and is sent
                // as written.
                const char* jet = c.jet == pellmor::test::sameAsSqlite ? c.sqlite : c.jet;
                // A serverExpected value, where present, replaces the SQLite expectation for the
                // cases where the server's answer is meant to differ.
                QTest::newRow(c.name) << QString::fromUtf8(jet)
                                      << QString::fromUtf8(c.serverExpected ? c.serverExpected : c.expected);
            }
    }

    void evaluates()
    {
        QFETCH(QString, jet);
        QFETCH(QString, expected);
        std::string sql;
        try {
            sql = translated(jet.toUtf8().constData());
        } catch (const std::exception& error) {
            // QFAIL returns from the slot, so no query runs for a case the translation refuses.
            QFAIL(qPrintable(QStringLiteral("the translation refused it: ") + QString::fromUtf8(error.what())));
        }
        // An error on the server reads as the failure marker, so a case that expects failure
        // passes only when the statement really fails.
        QCOMPARE(valueOf(conn_.get(), sql), expected);
    }

    void refusesWithTheReason_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("reason");
        for (const auto& c : pellmor::test::vbaRefusalCases)
            QTest::newRow(c.jet) << QString::fromUtf8(c.jet) << QString::fromUtf8(c.reason);
    }

    void refusesWithTheReason()
    {
        QFETCH(QString, jet);
        QFETCH(QString, reason);
        // Translation exceptions are not caught here. Each refusal must get through translation
        // and be refused by the server itself.
        PGresult* result = PQexec(conn_.get(), translated(jet.toUtf8().constData()).c_str());
        const QString status = QString::fromUtf8(PQresStatus(PQresultStatus(result)));
        const char* message = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
        // When the statement succeeds there is no primary message. The status name, such as
        // PGRES_TUPLES_OK, stands in for it and cannot equal a reason, so the row fails and shows
        // what happened.
        const QString primary = message ? QString::fromUtf8(message) : status;
        PQclear(result);
        QCOMPARE(primary, reason);
    }

    // What the shared cases ask in SQLite's own SQL, asked in the server's.
    void evaluatesOnServer_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // The comparisons read back as "1" because valueOf turns the boolean result into 1 or 0.
        QTest::newRow("Date is today") << "SELECT pellmor.date() = CURRENT_DATE" << "1";
        QTest::newRow("Now is the clock's second")
            << "SELECT pellmor.now() = date_trunc('second', LOCALTIMESTAMP)" << "1";
        // Population variance over the current and previous row of group 'a' (2, 4, 4, 4, 5, 5, 7,
        // 9). The results are: 2 alone gives 0; (2,4) has mean 3 and gives (1+1)/2 = 1; (4,4) and
        // (4,4) give 0; (4,5) gives 0.25; (5,5) gives 0; (5,7) and (7,9) give 1.
        QTest::newRow("Var window")
            << "SELECT string_agg(v::text, ' ' ORDER BY id) FROM (SELECT id, pellmor.varp(x) OVER (ORDER BY id "
               "ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) AS v FROM r WHERE g = 'a') s"
            << "0 1 0 0 0.25 0 1 1";
        QTest::newRow("First keeps the type") << "SELECT pg_typeof(pellmor.first(x))::text FROM r" << "integer";
        // '2', '4' and ' 4 ' count as numbers; 'x' and NULL are left out. The mean is 10/3, the
        // squared deviations are 16/9 + 4/9 + 4/9 = 24/9, and dividing by 3 gives 8/9 = 0.888….
        QTest::newRow("StDev of numeric text")
            << "SELECT pellmor.varp(t) FROM (VALUES ('2'), ('4'), (' 4 '), ('x'), (NULL)) v(t)" << "0.8888888888888888";
        // -1 is a non-zero condition, so it counts as true.
        QTest::newRow("IIf integer condition") << "SELECT pellmor.iif(-1, 'yes', 'no')" << "yes";
        QTest::newRow("IIf text condition not a number") << "SELECT pellmor.iif('x'::text, 'yes', 'no')" << null;
        QTest::newRow("Left of a number") << "SELECT pellmor.left(12345, 2)" << "12";
        QTest::newRow("Left of a date") << "SELECT pellmor.left(CAST('2024-03-15' AS timestamp), 4)" << "2024";
        QTest::newRow("Year of a timestamp") << "SELECT pellmor.year(CAST('2024-03-15' AS timestamp))" << "2024";
        QTest::newRow("Year of a date serial") << "SELECT pellmor.year(45366.25)" << "2024";
        QTest::newRow("DateDiff mixed") << "SELECT pellmor.datediff('d', CAST('2024-03-01' AS timestamp), '2024-03-15')"
                                        << "14";
        // The bad interval makes the call fail even though the date is NULL, so the interval is
        // checked before NULL ends the evaluation.
        QTest::newRow("DatePart bad interval, NULL date") << "SELECT pellmor.datepart('x', NULL::timestamp)" << failed;
        // Fifteen false pairs followed by one true pair, so the matching pair is the sixteenth.
        QTest::newRow("Switch last of 16 pairs")
            << ("SELECT pellmor.switch(" + QString("1=0, 'x', ").repeated(15) + "1=1, 'last')") << "last";
        QTest::newRow("Choose NULL index") << "SELECT pellmor.choose(NULL, 'a', 'b')" << null;
        QTest::newRow("Val octal") << "SELECT pellmor.val('&O17')" << "15";
        // On the same overflowing text, Val gives 0 while CDbl, checked next, gives NULL.
        QTest::newRow("Val overflow") << "SELECT pellmor.val('1e999')" << "0";
        QTest::newRow("CDbl overflow") << "SELECT pellmor.cdbl('1e999')" << null;
        QTest::newRow("DateSerial out of range") << "SELECT pellmor.dateserial(10000, 1, 1)" << null;
        QTest::newRow("DateAdd out of range") << "SELECT pellmor.dateadd('yyyy', 8000, '2024-01-01')" << null;
        // Day, month and year appear in the German order, the order the program's own Format gives
        // here.
        QTest::newRow("Format of a timestamp with time")
            << "SELECT pellmor.format(CAST('2024-03-15 06:07:08' AS timestamp))" << "15.03.2024 06:07:08";
    }

    void evaluatesOnServer()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // The SQL is sent as written, without translation, so it calls the pellmor functions
        // directly.
        QCOMPARE(valueOf(conn_.get(), sql.toStdString()), expected);
    }

    // The one-expression functions reach the plan as their expression: the
    // planner sees the CASE, not a call it cannot look into.
    void inlinedIntoTheQuery()
    {
        // EXPLAIN VERBOSE returns one plan line per row; the lines are joined so the checks can
        // search the whole plan.
        const auto plan = server().rows(database_, "EXPLAIN VERBOSE SELECT pellmor.iif(x > 3, 'a', 'b'), "
                                                   "pellmor.len(g), pellmor.year(CAST('2024-03-15' AS timestamp)) FROM r");
        std::string text;
        for (const auto& row : plan)
            text += row[0] + "\n";
        QVERIFY2(text.find("CASE WHEN") != std::string::npos, text.c_str());
        QVERIFY2(text.find("char_length") != std::string::npos, text.c_str());
        // Had IIf stayed a function call, its name would appear in the verbose output list. Its
        // absence shows it was expanded into the CASE.
        QVERIFY2(text.find("iif") == std::string::npos, text.c_str());
    }

    // Format is a port of the program's own code: the two must agree beyond
    // the shared cases, over dates, numbers and formats of every kind.
    void formatsAgree()
    {
        sqlite3* db = nullptr;
        // An in-memory database with the program's SQLite functions registered provides the
        // expected side.
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closer(db, &sqlite3_close);
        pellmor::data::jet::registerJetFunctions(db);
        // Returns the failure marker when preparing fails or there is no row. sqlite3_finalize
        // accepts the null statement left by a failed prepare.
        auto sqliteValue = [db](const std::string& sql) {
            sqlite3_stmt* statement = nullptr;
            QString result = failed;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                result = sqlite3_column_type(statement, 0) == SQLITE_NULL
                             ? null
                             : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            sqlite3_finalize(statement);
            return result;
        };
        // Quoted text becomes ISO text. Values between # are Jet date literals, which the
        // translation turns into timestamps on the server.
        const char* dates[] = {"'2024-03-15'", "'2024-03-15 06:07:08'", "'2023-12-31 23:59:59'", "'2024-01-01'",
                               "'1999-07-04 12:00:00'", "'2024-02-29 00:30:05'",
                               // Jet's date literals: timestamps on the server, ISO text in SQLite.
                               "#2024-03-15#", "#2024-03-15 06:07:08#", "#1/2/2023 11:12:13#"};
        const char* dateFormats[] = {"d", "dd", "ddd", "dddd", "ddddd", "dddddd", "m", "mm", "mmm", "mmmm", "y", "yy",
                                     "yyyy", "q", "w", "ww", "h", "hh", "n", "nn", "s", "ss", "hh:mm:ss", "mm:ss",
                                     "h:m", "dd/mm/yy", "\"Tag\" d", "\\d d", "Short Date", "Long Date",
                                     "Short Time", "Long Time", "General Date", "yyyy-mm-dd hh:nn", ""};
        const char* numbers[] = {"0", "0.5", "-0.5", "2.5", "-2.5", "1234567.891", "-1234.5", "0.004", "-0.004",
                                 "1e15", "123.456", "45366.25", "'12.5'", "'abc'", "7"};
        const char* numberFormats[] = {"0", "00", "0.00", "#,##0", "#,##0.00", "#.##", "0.0%", "0;(0)",
                                       "0;-0;\"none\"", "\"EUR \"0.00", "0.00\" kWh\"", "Fixed", "Standard",
                                       "Percent", "General Number", "", "#", "000.0", "dd.mm.yyyy"};
        int compared = 0;
        // Builds one Jet Format call and sends it through both translations. A QVERIFY or QCOMPARE
        // failure returns only from this lambda, so the loops go on, but the test is already
        // marked failed and the count stays short.
        auto compare = [&](const std::string& value, const std::string& format) {
            std::string quoted;
            for (const char c : format)
                quoted += c == '\'' ? std::string("''") : std::string(1, c);
            const std::string call = format.empty() ? "Format(" + value + ")" : "Format(" + value + ", '" + quoted + "')";
            const std::string jet = "SELECT " + call;
            const QString expected =
                sqliteValue(pellmor::data::translateToSqlite(pellmor::jetsql::parseSql(jet)));
            // The program itself must handle every pair; otherwise there is no value to compare
            // the server against.
            QVERIFY2(expected != failed, call.c_str());
            QCOMPARE(valueOf(conn_.get(), translated(jet.c_str())), expected);
            ++compared;
        };
        for (const char* d : dates)
            for (const char* f : dateFormats)
                compare(d, f);
        for (const char* n : numbers)
            for (const char* f : numberFormats)
                compare(n, f);
        // With every pair reaching its end, compared is 9×35 + 15×19 = 315 + 285 = 600.
        QVERIFY(compared > 400);
    }

    // Beyond the shared cases: the functions at their edges, compared with
    // the program's own on SQLite, for the same Jet SQL through each engine's
    // translation. Reals are compared as numbers: SQLite writes 15 digits.
    void functionsAgree()
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        // Each slot opens its own SQLite database; the unique_ptr closes it on every exit,
        // including a failed QCOMPARE.
        std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closer(db, &sqlite3_close);
        pellmor::data::jet::registerJetFunctions(db);
        std::vector<std::string> calls = {
            "Left('Zähler', 0)", "Left('abc', 9)", "Left(12345, 2)", "Left(1.5, 2)", "Left('abc', 1.5)",
            "Left('abc', 2.5)", "Right('abc', 0)", "Right(-12.25, 3)", "Mid('abc', 0)", "Mid('abc', 1, 0)",
            "Mid('abc', 2, -1)", "Mid('abc', 3.5)", "Mid('abcdef', 2, 2.5)", "Len('')", "Len(12345)", "Len(-0.5)",
            "InStr('abc', '')", "InStr(2, 'abc', '')", "InStr(0, 'abc', 'a')", "InStr(3, 'aXa', 'a')",
            "InStr(1, 'ÄÖÜ', 'ö')", "InStr(1, 'ÄÖÜ', 'ö', 0)", "InStr(1, 'ÄÖÜ', 'ö', 1)", "InStr(4, 'abc', '')",
            "Trim('')", "Trim('   ')", "LTrim(' x ')", "RTrim(' x ')", "UCase('straße')", "LCase('ÀÉÎ')",
            "UCase(1.5)", "Replace('abc', '', 'x')", "Replace('aaa', 'aa', 'b')", "Replace('a.b', '.', '')",
            "Space(0)", "String(0, 'a')", "String(3, 65)", "String(2, 'äb')",
            "StrReverse('')", "StrReverse(123)",
            "Val('')", "Val('-.5')", "Val('+3')", "Val('1e')", "Val('1e+')", "Val('2d3')", "Val('1.2.3')",
            "Val('&hff')", "Val('&O777')", "Val('&Hxyz')", "Val('12,5')", "Val(' - 4')", "Val(7.25)",
            "CStr(0.1)", "CStr(-2)", "CStr('x')", "CStr(1e21)", "CLng(-2.5)", "CLng(-3.5)", "CLng(2147483647.4)",
            "CLng(2147483647.5)", "CLng(' 12 ')", "CLng('1e3')", "CInt(32767.4)", "CInt(32767.5)", "CInt(-32768.5)",
            "CInt(-32767.5)", "CDbl(' 1.5 ')", "CDbl('1,5')", "CDbl('.5')", "CDbl('5.')", "Int(2.5)", "Int(-0.1)",
            "Int('3.7')", "Fix(3.7)", "Fix('-3.7')", "Round(-3.5)", "Round(1.005, 2)", "Round(2.345, 2)",
            "Round(-0.125, 2)", "Round(5, 2)", "Round(1234.5678, 1)", "Round(0.5)", "Round(1.5)", "Round(2.5, -1)",
            "Round('2.5')", "Abs(-0.5)", "Abs('-3')", "Abs('x')", "Sgn(0)", "Sgn(3)", "Sgn('-2')", "Sqr(16)",
            "Sqr(2)", "IsNumeric('')", "IsNumeric(' 5 ')", "IsNumeric('.5')", "IsNumeric('5.')",
            "IsNumeric(5)", "IsNumeric(NULL)", "IsNumeric('1e5')", "IsNumeric('e5')",
            "Year(#2024-03-15 06:07:08#)", "Minute('2024-03-15 06:07:08')", "Second('2024-03-15 06:07')",
            "Hour('2024-03-15T18:30')", "Year('2024-02-30')", "Year(' 2024-03-15 ')", "Year('2024-3-15')",
            "Year('2024-03-15 24:00:00')", "Year(45366)", "Day(45366.75)", "Hour(45366.75)", "Year(-1)",
            "Weekday('2024-03-15', 0)", "Weekday('2024-03-15', 7)", "Weekday(#2024-03-17#, 2)",
            "IsDate('2024-03-15 06:07')", "IsDate('2024-13-01')", "IsDate('')",
            "IsDate(45366)", "IsDate(NULL)", "IsDate('0000-01-01')", "DateSerial(2024, 2, 30)",
            "DateSerial(2024, -1, 1)", "DateSerial(99, 12, 31)", "DateSerial(30, 1, 1)", "DateSerial(29, 1, 1)",
            "DateSerial(2024, 1, -30)", "DateSerial(2024.5, 1, 1)", "DateSerial(100, 1, 1)", "DateSerial(2024, 1, 1)",
            "DateSerial(9999, 12, 32)", "DateSerial(2024, 25, 400)",
            "InStrRev('aXa', 'a', 2)", "InStrRev(12345, '3')", "InStrRev('abc', 'abcd')", "InStrRev('aXa', 'x', -1, 2)",
            "StrComp('abc', 'abd', 0)", "StrConv(12.5, 1)", "StrConv('a b', 3, 1031)",
            "Asc(7)", "AscW('a')", "Chr(159)", "Chr(1.5)", "ChrW(-1)", "Replace('aAa', 'A', 'b', 2, 1, 0)",
            "Replace('abc', 'b', 'x', 1, 0)", "Hex(0)", "Hex(-2147483648)", "Hex('26')",
            "Oct(8.5)", "Oct(0)", "CByte('255')", "CByte(-0.5)", "CCur(-2.00005)", "CCur('1.23455')",
            "CSng(123456789)", "CSng(-0.000123456789)", "CSng(0)", "CDec(1.5)", "CBool(' true ')", "CBool('x')",
            "CBool(-0.5)", "Exp(-1)", "Log(10)", "Atn(-1)", "Sin(1)", "Cos(1)", "Tan(0.5)", "Sqr('2.25')",
            "Partition(0, 0, 1, 1)", "Partition(7, 5, 9, 10)", "Partition(-5, 0, 9, 3)", "Partition(9, 0, 9, 3)",
            "Weekday('2024-03-15', 1)", "WeekdayName(7, -1, 7)", "WeekdayName(3, 0, 1)", "MonthName(12, 0)",
            "MonthName(1.5)", "TimeSerial(25, 0, 0)", "TimeSerial(0, 0, -1)", "TimeValue(45366.75)",
            "DateValue(45366.75)", "CDate('6:07')", "CDate('24:00')", "TimeValue('2024-03-15')"};
        // A Jet date literal, ISO text and a bare serial number appear among the dates, so each
        // interval is tried on every form.
        const char* dates[] = {"'2024-03-15 06:07:08'", "#2023-12-31 23:59:59#", "'2024-01-01'", "'2024-12-29'",
                               "45366.5"};
        const char* intervals[] = {"yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s", " M "};
        // The generated calls number 5 dates × 11 intervals, with 23 calls each: one DatePart
        // without a first day, six with one, six DateAdd and ten DateDiff. That makes 1265 calls
        // beyond the listed ones.
        for (const char* d : dates)
            for (const char* i : intervals) {
                calls.push_back("DatePart('" + std::string(i) + "', " + d + ")");
                for (const char* first : {"0", "1", "2", "4", "7", "9"})
                    calls.push_back("DatePart('" + std::string(i) + "', " + d + ", " + first + ")");
                for (const char* n : {"1", "-1", "2.5", "13", "-400", "100000"})
                    calls.push_back("DateAdd('" + std::string(i) + "', " + n + ", " + d + ")");
                for (const char* other : dates) {
                    calls.push_back("DateDiff('" + std::string(i) + "', " + d + ", " + other + ")");
                    calls.push_back("DateDiff('" + std::string(i) + "', " + d + ", " + other + ", 2)");
                }
            }
        int compared = 0;
        QStringList differences;
        for (const std::string& call : calls) {
            const std::string jet = "SELECT " + call;
            sqlite3_stmt* statement = nullptr;
            QString expected = failed;
            const std::string sqliteSql =
                pellmor::data::translateToSqlite(pellmor::jetsql::parseSql(jet));
            // Like sqliteValue in formatsAgree, a prepare error or a missing row leaves the
            // failure marker.
            if (sqlite3_prepare_v2(db, sqliteSql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                expected = sqlite3_column_type(statement, 0) == SQLITE_NULL
                               ? null
                               : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            sqlite3_finalize(statement);
            const QString actual = valueOf(conn_.get(), translated(jet.c_str()));
            // Both sides are parsed as numbers so that reals match by value rather than by their
            // text.
            bool isNumber = false;
            bool actualIsNumber = false;
            const double e = expected.toDouble(&isNumber);
            const double a = actual.toDouble(&actualIsNumber);
            // A timestamp carries no mark of having a time: midnight reads as the
            // date alone, where the program's text keeps " 00:00:00" after adding hours.
            if (expected == failed)
                differences << QString::fromStdString(call) + ": fails in the program";
            else if ((isNumber && actualIsNumber && std::fabs(a - e) <= 1e-13 * std::max(1.0, std::fabs(e))) ||
                actual == expected || actual + QLatin1String(" 00:00:00") == expected)
                ++compared;
            else
                differences << QString::fromStdString(call) + ": the server gives " + actual + ", the program " + expected;
        }
        // All differences are gathered first and reported together in one message, not stopped at
        // the first.
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
        // Every call must have matched, not merely produced no recorded difference.
        QCOMPARE(compared, int(calls.size()));
    }

    void installingTwiceDoesNothing()
    {
        std::vector<std::string> log;
        // The shared database already holds the current version from initTestCase.
        QCOMPARE(failureOfInstall(conn_.get(), &log), QString());
        // One read of the version, no transaction, nothing created.
        QCOMPARE(log.size(), std::size_t(1));
        QVERIFY(log[0].rfind("SELECT", 0) == 0);
    }

    void upgradeReplacesTheFunctions()
    {
        // A fresh database, so faking an old version and a wrong Len leaves the shared one intact.
        const std::string database = server().createDatabase();
        Connection conn = openConnection(server().connectionString(database));
        QCOMPARE(failureOfInstall(conn.get()), QString());
        // An older program's version, whose Len was wrong.
        server().exec(database, "COMMENT ON SCHEMA pellmor IS 'pellmor Jet functions version " +
                                    std::to_string(kPostgresJetFunctionsVersion - 1) + "';"
                                    "CREATE OR REPLACE FUNCTION pellmor.len(v text) RETURNS integer "
                                    "LANGUAGE sql IMMUTABLE RETURN -5;"
                                    "CREATE VIEW uses_len AS SELECT pellmor.len('abc') AS n");
        // Proves the view really calls the wrong body before the upgrade runs.
        QCOMPARE(valueOf(conn.get(), "SELECT n FROM uses_len"), QStringLiteral("-5"));
        std::vector<std::string> log;
        QCOMPARE(failureOfInstall(conn.get(), &log), QString());
        // The whole set of functions is written again, and the final COMMIT shows it ran as a
        // single transaction.
        QVERIFY(log.size() > 100);
        QCOMPARE(log.back(), std::string("COMMIT"));
        // Replaced in place: a view of the auditors that calls it stays and sees the new body.
        QCOMPARE(valueOf(conn.get(), "SELECT n FROM uses_len"), QStringLiteral("3"));
        QCOMPARE(versionIn(server(), database), kPostgresJetFunctionsVersion);

        // A schema without a recorded version counts as the oldest.
        server().exec(database, "COMMENT ON SCHEMA pellmor IS NULL;"
                                "CREATE OR REPLACE FUNCTION pellmor.len(v text) RETURNS integer "
                                "LANGUAGE sql IMMUTABLE RETURN -6");
        // The second wrong body, -6, must be gone too: the view returns 3 again afterwards.
        QCOMPARE(failureOfInstall(conn.get()), QString());
        QCOMPARE(valueOf(conn.get(), "SELECT n FROM uses_len"), QStringLiteral("3"));
    }

    void aNewerVersionIsLeftAlone()
    {
        const std::string database = server().createDatabase();
        Connection conn = openConnection(server().connectionString(database));
        // Installs the current version first; the comment then claims a newer one.
        QCOMPARE(failureOfInstall(conn.get()), QString());
        server().exec(database, "COMMENT ON SCHEMA pellmor IS 'pellmor Jet functions version " +
                                    std::to_string(kPostgresJetFunctionsVersion + 1) + "'");
        std::vector<std::string> log;
        QCOMPARE(failureOfInstall(conn.get(), &log), QString());
        // Only the version read runs; the newer version's functions are not replaced.
        QCOMPARE(log.size(), std::size_t(1));
        QCOMPARE(versionIn(server(), database), kPostgresJetFunctionsVersion + 1);
    }

    void aRoleWithoutCreateIsToldWhichRight()
    {
        const std::string database = server().createDatabase();
        // The role logs in over TCP with its password.
        Connection auditor = openConnection(server().tcpConnectionString(database, kRole, kRolePassword));
        const QString message = failureOfInstall(auditor.get());
        // The message is compared up to its first ". ". The part after it is checked only for
        // naming the role.
        QCOMPARE(message.left(message.indexOf(QLatin1String(". "))),
                 QString::fromStdString("the role may not create the schema pellmor: permission denied for database " +
                                        database + " (CREATE)"));
        QVERIFY2(message.contains(QLatin1String(kRole)), qPrintable(message));
        // -1 means the schema pellmor was never created in this database.
        QCOMPARE(versionIn(server(), database), -1);
        // Nothing half done: the connection is usable and outside any transaction.
        QCOMPARE(valueOf(auditor.get(), "SELECT pg_current_xact_id_if_assigned() IS NULL"), QStringLiteral("1"));
        QCOMPARE(PQtransactionStatus(auditor.get()), PQTRANS_IDLE);
    }

    void aRoleWithoutRightsWorksWhenCurrent()
    {
        const std::string database = server().createDatabase();
        {
            // The admin connection lives only in this block, so it is closed before the role
            // connects.
            Connection admin = openConnection(server().connectionString(database));
            QCOMPARE(failureOfInstall(admin.get()), QString());
        }
        Connection auditor = openConnection(server().tcpConnectionString(database, kRole, kRolePassword));
        std::vector<std::string> log;
        // A role without rights succeeds when the version is already current, because the install
        // only reads it.
        QCOMPARE(failureOfInstall(auditor.get(), &log), QString());
        QCOMPARE(log.size(), std::size_t(1));
        // Len('Zähler') counts 6 characters rather than 7 UTF-8 bytes, so IIf takes the Format
        // branch. It yields German separators: 1.234,50.
        QCOMPARE(valueOf(auditor.get(), translated("SELECT IIf(Len('Zähler') = 6, Format(1234.5, 'Standard'), 'x')")),
                 QStringLiteral("1.234,50"));
        QCOMPARE(valueOf(auditor.get(), "SELECT 'Zähler' = 'ZÄHLER' COLLATE pellmor.jettext"), QStringLiteral("1"));

        // An upgrade the role cannot make is refused by name, and the old functions stay usable.
        server().exec(database, "COMMENT ON SCHEMA pellmor IS 'pellmor Jet functions version 0'");
        const QString message = failureOfInstall(auditor.get());
        QVERIFY2(message.startsWith(QLatin1String("the role may not upgrade the functions in the schema pellmor "
                                                  "from version 0 to ")),
                 qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("permission denied for schema pellmor")), qPrintable(message));
        // The refused upgrade must leave the connection outside a transaction, like the refused
        // creation.
        QCOMPARE(PQtransactionStatus(auditor.get()), PQTRANS_IDLE);
        QCOMPARE(valueOf(auditor.get(), "SELECT pellmor.len('abc')"), QStringLiteral("3"));
    }

    // Two auditors' programs connecting first at the same moment: both succeed,
    // and the functions are installed once.
    void concurrentFirstConnectsBothSucceed()
    {
        // Three rounds, each on its own new database, give the race more than one chance to occur.
        for (int round = 0; round < 3; ++round) {
            const std::string database = server().createDatabase();
            Connection a = openConnection(server().connectionString(database));
            Connection b = openConnection(server().connectionString(database));
            // Each thread increments ready and spins until both have, so the two installs start as
            // close together as possible.
            std::atomic<int> ready = 0;
            QString failureA, failureB;
            // Each thread uses its own connection and writes only its own failure string. Both are
            // read only after join.
            auto run = [&ready](pg_conn* conn, QString& failure) {
                ++ready;
                while (ready < 2)
                    std::this_thread::yield();
                try {
                    installPostgresJetFunctions(executorFor(conn));
                } catch (const std::exception& error) {
                    failure = QString::fromUtf8(error.what());
                }
            };
            std::thread first(run, a.get(), std::ref(failureA));
            std::thread second(run, b.get(), std::ref(failureB));
            first.join();
            second.join();
            // Neither program may see an error from the other's concurrent install.
            QCOMPARE(failureA, QString());
            QCOMPARE(failureB, QString());
            QCOMPARE(versionIn(server(), database), kPostgresJetFunctionsVersion);
            // Mid counts characters: from position 2, three characters of Müller are "üll".
            QCOMPARE(valueOf(a.get(), "SELECT pellmor.mid('Müller', 2, 3)"), QStringLiteral("üll"));
        }
    }

    // The installation binds every name at creation; a session whose
    // search_path puts something else first gets the same functions.
    void aSessionSearchPathChangesNothing()
    {
        const std::string database = server().createDatabase();
        Connection conn = openConnection(server().connectionString(database));
        // The decoy char_length is visible to every role and returns 99 for any text.
        server().exec(database, "CREATE SCHEMA decoy; CREATE FUNCTION decoy.char_length(text) RETURNS integer "
                                "LANGUAGE sql RETURN 99; GRANT USAGE ON SCHEMA decoy TO PUBLIC");
        // The result is discarded unchecked; the next check proves the setting took effect.
        PQclear(PQexec(conn.get(), "SET search_path = decoy, pg_catalog, public"));
        // Confirms that this session now resolves an unqualified char_length to the decoy.
        QCOMPARE(valueOf(conn.get(), "SELECT char_length('abc')"), QStringLiteral("99"));
        // Installing on the same session with the decoy first in search_path must still succeed.
        QCOMPARE(failureOfInstall(conn.get()), QString());
        // Len still gives 3, so the installed body does not reach the decoy char_length through
        // the session's search_path.
        QCOMPARE(valueOf(conn.get(), "SELECT pellmor.len('abc')"), QStringLiteral("3"));
        QCOMPARE(valueOf(conn.get(), "SELECT pellmor.format(1234.5, '#,##0.00')"), QStringLiteral("1.234,50"));
        QCOMPARE(valueOf(conn.get(), "SELECT pellmor.val('&HFF')"), QStringLiteral("255"));
    }
};

// QtTest runs the private slots in declaration order, between initTestCase and cleanupTestCase.
QTEST_MAIN(PostgresJetFunctionsTest)
#include "test_postgres_jet_functions.moc"
