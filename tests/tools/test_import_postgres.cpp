// pellmor-import into the test run's PostgreSQL server: the real program on
// the real Access fixtures and CSV files, read back from the server and
// compared with the same import into a SQLite file; a table that fails keeps
// what it held; a server that cannot be used is named with its cause.
#include "config/StoredPassword.h"
#include "engines/ConnectionString.h"
#include "engines/postgres/PostgresDialect.h"
#include "jetsql/SqlText.h"
#include "support/PgServer.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"
#include "tools/import/ImportDatabase.h"
#include "tools/import/ImportPostgres.h"

#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <set>

using pellmor::test::PgServer;
using pellmor::test::TempDir;
using namespace pellmor::importing;

namespace {

using Rows = std::vector<std::vector<std::string>>;

using Run = pellmor::test::ToolRun;

// Runs the built pellmor-import program as a separate process; the result's exitCode, out and err
// are what the tests check.
Run runImport(const QStringList& arguments) { return pellmor::test::runToolProcess(PELLMOR_IMPORT_TOOL, arguments); }

// Function-local static, so the fixture server is set up once, on the first call, and every test
// shares it; tests keep apart by each creating its own database with createDatabase.
const PgServer& server()
{
    static const PgServer instance = PgServer::fromFixture();
    return instance;
}

QString text(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// corrupted.accdb is refused as damaged: its catalog counts 50 entries and
// holds 47. A copy with the count (offset 16 of page 2) set to 47 opens, and
// its tables' own faults show.
std::filesystem::path corruptedWithWholeCatalog(const TempDir& dir)
{
    // Page 2 starts at byte 2 * 4096 = 8192, so the byte changed is at 8208; a single byte is
    // enough to hold the count of 47.
    std::string bytes = pellmor::test::readFileBytes(PELLMOR_ACCESS_FIXTURES "/corrupted.accdb");
    bytes[2 * 4096 + 16] = 47;
    return dir.write("corrupted.accdb", bytes);
}

std::string sqlString(const std::string& value) { return pellmor::jetsql::sqlQuoted(value); }

std::string one(const std::string& database, const std::string& sql)
{
    const Rows rows = server().rows(database, sql);
    return rows.empty() ? std::string("<none>") : rows.at(0).at(0);
}

// Rows as one text, for messages that show where two tables differ.
QString shown(const Rows& rows)
{
    // Values in a row are joined by " | " and rows by line breaks, so QCOMPARE on two such texts
    // prints both tables in full when they differ.
    QStringList lines;
    for (const auto& row : rows) {
        QStringList values;
        for (const std::string& value : row)
            values << QString::fromStdString(value);
        lines << values.join(" | ");
    }
    return lines.join("\n");
}

// A login role of its own for a test, with the password given.
std::string createRole(const std::string& database, const std::string& password)
{
    // The role is created in the postgres database because roles belong to the whole server; its
    // name is derived from the test's database name, so each test gets its own role.
    const std::string role = "imp_" + database;
    server().exec("postgres", "CREATE ROLE " + role + " LOGIN PASSWORD " + sqlString(password));
    // Written out, whatever the server's version grants everyone by default.
    server().exec(database, "REVOKE CREATE ON SCHEMA public FROM PUBLIC");
    return role;
}

// "4444.0000" → "4444", "1500.250" → "1500.25": the scale a numeric column pads to is not part of the value.
std::string withoutTrailingZeros(std::string value)
{
    // Without a dot the text is a whole number, and stripping zeros from "4440" would change its
    // value, so it is returned as it is.
    if (value.find('.') == std::string::npos)
        return value;
    // Stops at the dot at the latest, since one is present; "4444.0000" becomes "4444." here and
    // "4444" after the next step.
    while (value.back() == '0')
        value.pop_back();
    if (value.back() == '.')
        value.pop_back();
    return value;
}

// A double in fourteen digits: the engines write the same double with different numbers of digits.
std::string asDouble(const std::string& value)
{
    // "<null>" passes through untouched; strtod would turn it into 0 and make it equal to a real
    // zero.
    if (value == "<null>")
        return value;
    char buffer[64];
    // %.14g makes 0.1 and 0.10000000000000001 both print as "0.1", so each engine's spelling of
    // the same double compares equal.
    std::snprintf(buffer, sizeof buffer, "%.14g", std::strtod(value.c_str(), nullptr));
    return buffer;
}

// One table as both engines hold it, every value in a form the two can be
// compared in, rows sorted. The server's column types decide the form.
struct TablePair {
    // Excludes the " (exact)" companion columns, so index c here, in serverColumns and in
    // serverTypes names the same column.
    std::vector<std::string> sqliteColumns;
    std::vector<std::string> serverColumns;
    std::vector<std::string> serverTypes;
    // Both row sets hold every value as text in the compared form, and are sorted.
    Rows inSqlite;
    Rows onServer;
};

TablePair readBoth(const std::filesystem::path& sqlite, const std::string& database, const std::string& table)
{
    TablePair pair;
    // The name the server's table is expected to have for this table of the file.
    const std::string serverName = pellmor::data::postgresName(table);
    // A decimal's digits beyond a double are in its "(exact)" column in the
    // file; on the server the numeric holds them itself.
    std::set<std::string> exact;
    for (const auto& row : pellmor::test::queryRows(sqlite, "SELECT name FROM pragma_table_info(" + sqlString(table) + ")")) {
        if (row.at(0).ends_with(" (exact)"))
            exact.insert(row.at(0).substr(0, row.at(0).size() - 8));
        else
            pair.sqliteColumns.push_back(row.at(0));
    }
    // information_schema's data_type gives the plain type name (such as "character varying" or
    // "timestamp without time zone"), and ordinal_position keeps column c in line with
    // sqliteColumns[c].
    for (const auto& row : server().rows(database, "SELECT column_name, data_type FROM information_schema.columns "
                                                   "WHERE table_schema = 'public' AND table_name = "
                                                       + sqlString(serverName) + " ORDER BY ordinal_position")) {
        pair.serverColumns.push_back(row.at(0));
        pair.serverTypes.push_back(row.at(1));
    }
    // On a count mismatch the rows stay empty; compareWithSqlite's size QCOMPARE then fails and
    // shows both counts.
    if (pair.serverColumns.size() != pair.sqliteColumns.size())
        return pair;
    std::string sqliteList, serverList;
    for (std::size_t c = 0; c < pair.serverTypes.size(); ++c) {
        const std::string& type = pair.serverTypes[c];
        const std::string s = pellmor::jetsql::sqlQuotedIdentifier(pair.sqliteColumns[c]);
        const std::string p = pellmor::jetsql::sqlQuotedIdentifier(pair.serverColumns[c]);
        // The default is text on both sides: SQLite values come back as they are, server values
        // are cast with ::text.
        std::string fromSqlite = s, fromServer = p + "::text";
        if (type == "bytea") {
            // SQLite's hex() gives upper case and turns NULL into an empty string, so the result
            // is lowered to match encode(..., 'hex'), and the CASE keeps NULL as NULL.
            fromSqlite = "CASE WHEN " + s + " IS NOT NULL THEN lower(hex(" + s + ")) END";
            fromServer = "encode(" + p + ", 'hex')";
        } else if (type == "boolean") {
            // A boolean's ::text is "true" or "false"; going through int gives "1" or "0", as the
            // file holds it.
            fromServer = p + "::int::text";
        } else if (type == "numeric") {
            // trim_scale drops the zeros the column's scale pads with; the file's side is trimmed
            // after reading, in the loop below.
            fromServer = "trim_scale(" + p + ")::text";
            // The exact companion is used where it holds a value; where it is NULL, the plain
            // column is used.
            if (exact.contains(pair.sqliteColumns[c]))
                fromSqlite = "coalesce(" + pellmor::jetsql::sqlQuotedIdentifier(pair.sqliteColumns[c] + " (exact)") + ", "
                             + s + ")";
        } else if (type.starts_with("timestamp")) {
            // A day alone is a timestamp at midnight on the server.
            fromSqlite = "CASE WHEN length(" + s + ") = 10 THEN " + s + " || ' 00:00:00' ELSE " + s + " END";
        }
        // The first column gets no leading comma.
        sqliteList += (c ? ", " : "") + fromSqlite;
        serverList += (c ? ", " : "") + fromServer;
    }
    pair.inSqlite = pellmor::test::queryRows(sqlite, "SELECT " + sqliteList + " FROM " + pellmor::jetsql::sqlQuotedIdentifier(table));
    pair.onServer = server().rows(database, "SELECT " + serverList + " FROM public." + pellmor::jetsql::sqlQuotedIdentifier(serverName));
    // Only the file's side needs this; the server's numerics are already trimmed in the query.
    for (auto& row : pair.inSqlite)
        for (std::size_t c = 0; c < row.size(); ++c)
            if (pair.serverTypes[c] == "numeric")
                row[c] = withoutTrailingZeros(row[c]);
    // Doubles are normalised on both sides; sorting then makes the engines' row order irrelevant.
    for (Rows* rows : {&pair.inSqlite, &pair.onServer}) {
        for (auto& row : *rows)
            for (std::size_t c = 0; c < row.size(); ++c)
                if (pair.serverTypes[c] == "double precision")
                    row[c] = asDouble(row[c]);
        std::sort(rows->begin(), rows->end());
    }
    return pair;
}

// Compares every table of the SQLite file with the server's table of that name.
void compareWithSqlite(const std::filesystem::path& sqlite, const std::string& database)
{
    // Every table in the file counts, and the server's public schema must hold exactly that many
    // tables.
    const Rows tables = pellmor::test::queryRows(sqlite, "SELECT name FROM sqlite_schema WHERE type = 'table'");
    // A file with no tables would make the loop below compare nothing.
    QVERIFY(!tables.empty());
    QCOMPARE(one(database, "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"),
             std::to_string(tables.size()));
    for (const auto& table : tables) {
        const TablePair pair = readBoth(sqlite, database, table.at(0));
        QCOMPARE(pair.serverColumns.size(), pair.sqliteColumns.size());
        for (std::size_t c = 0; c < pair.sqliteColumns.size(); ++c)
            QCOMPARE(pair.serverColumns[c], pellmor::data::postgresName(pair.sqliteColumns[c]));
        // Whole tables are compared as text, so a failure shows where the two differ.
        QCOMPARE(shown(pair.onServer), shown(pair.inSqlite));
    }
}

// Semicolon-separated with CRLF line ends, decimal commas and dd.mm.yyyy dates; the data rows hold
// a quoted tab and backslash, a quoted CRLF with doubled quotes, an empty ADAT, an empty ZEIT and
// a literal \N in text; tests count on its three rows.
const char* kReadings = "ANLAGE;ABLBELNR;ABLESTYP;ADAT;V_ZWSTAND;BEMERKUNG;ZEIT\r\n"
                        "0000000001;100000000001;01;15.01.2024;1234,500;\"tab\there, back\\slash\";15.01.2024 08:30:00\r\n"
                        "0000000001;100000000002;02;15.07.2024;1500,25;\"two\r\nlines, \"\"quoted\"\"\";\r\n"
                        "0000000002;100000000003;01;;88;Zähler \\N;01.02.2024 23:59:59\r\n";

// A few rows of every column type the readers hand over, for the types no
// fixture holds (boolean, binary, real).
class RowsGiven final : public TableSource {
public:
    // Takes the name, columns and rows by value and moves them in.
    RowsGiven(std::string name, std::vector<ImportColumn> columns, std::vector<Row> rows)
        : name_(std::move(name)), columns_(std::move(columns)), rows_(std::move(rows))
    {
    }
    const std::string& tableName() const override { return name_; }
    const std::vector<ImportColumn>& columns() const override { return columns_; }
    // The expected count is exact, since every given row is handed over.
    std::optional<std::int64_t> expectedRows() const override { return static_cast<std::int64_t>(rows_.size()); }
    // Hands each row to sink in the given order and returns how many it handed over.
    std::int64_t readRows(const std::function<void(const Row&)>& sink) override
    {
        for (const Row& row : rows_)
            sink(row);
        return static_cast<std::int64_t>(rows_.size());
    }

private:
    std::string name_;
    std::vector<ImportColumn> columns_;
    std::vector<Row> rows_;
};

} // namespace

// Each slot creates a database of its own on the shared server, and most run the real program
// against it.
class ImportPostgresTest : public QObject {
    Q_OBJECT

private slots:
    void aServerThatCannotBeUsedIsNamedWithItsCause_data()
    {
        // A %PORT%, %ROLE% or %DB% in the message is filled in at run time with the values this
        // test uses.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no server on the port") << "port" << "Cannot connect to PostgreSQL: connection to server at "
                                                            "\"127.0.0.1\", port %PORT% failed: Connection refused";
        QTest::newRow("wrong password") << "password" << "password authentication failed for user \"%ROLE%\" [SQLSTATE 28P01]";
        QTest::newRow("unknown database") << "database" << "database \"%DB%_gone\" does not exist [SQLSTATE 3D000]";
        QTest::newRow("no right to create tables")
            << "right" << "the role %ROLE% may not create tables in the schema public: it lacks the CREATE right on "
                          "that schema (GRANT CREATE ON SCHEMA \"public\" TO \"%ROLE%\")";
    }

    void aServerThatCannotBeUsedIsNamedWithItsCause()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        const TempDir dir;
        const auto csv = dir.write("readings.csv", kReadings);
        // Each row starts from a new database and a role with password right-one; the "right"
        // fault changes nothing below, since the role already lacks CREATE on public.
        const std::string database = server().createDatabase();
        const std::string role = createRole(database, "right-one");
        std::string into = server().tcpConnectionString(database, role, "right-one");
        int port = server().port();
        if (fault == "port") {
            // The connection string is built by hand because tcpConnectionString uses the server's
            // own port; connect_timeout=5 limits the wait.
            port = PgServer::closedPort();
            into = "Provider=PostgreSQL;Data Source=127.0.0.1;Port=" + std::to_string(port) + ";Initial Catalog="
                   + database + ";User ID=" + role + ";Password=right-one;connect_timeout=5";
        } else if (fault == "password") {
            into = server().tcpConnectionString(database, role, "wrong-one");
        } else if (fault == "database") {
            into = server().tcpConnectionString(database + "_gone", role, "right-one");
        }
        // QString::replace changes message in place and returns it, so the three replacements
        // chain.
        message.replace("%PORT%", QString::number(port)).replace("%ROLE%", QString::fromStdString(role))
            .replace("%DB%", QString::fromStdString(database));

        const Run run = runImport({"csv", text(csv), "--table", "eimport", "--into", QString::fromStdString(into)});
        QCOMPARE(run.exitCode, 1);
        // stderr must be exactly one line, with the tool's prefix naming the PostgreSQL database.
        QVERIFY2(run.err.startsWith("pellmor-import: PostgreSQL database ") && run.err.count('\n') == 1,
                 run.err.constData());
        QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
        // Neither the right password nor the wrong one may show up in the error text.
        QVERIFY2(!run.err.contains("right-one") && !run.err.contains("wrong-one"), run.err.constData());
        // Checked in the real database, which must still be empty; in the "database" case the
        // import aimed at a database that does not exist.
        QCOMPARE(one(database, "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), std::string("0"));
    }

    // Each table is a unit of its own: the tables before the failing one are
    // imported, the failing one holds what it held before.
    void aFailingTableKeepsWhatItHeld_data()
    {
        QTest::addColumn<QString>("failing");  // the Access table that fails, after Daddy
        QTest::addColumn<bool>("asOwner");     // the superuser imports; else a role that does not own the table
        QTest::addColumn<QString>("message");
        // Row 2 of NotNull lacks a required value, so the reader stops partway through the table.
        QTest::newRow("a row the reader refuses")
            << "NotNull" << true
            << "corrupted.accdb, table NotNull, row 2: the column notnull requires a value and the row has none: the "
               "file is damaged";
        // Baby already exists there, created by the superuser, so the role may not replace it.
        QTest::newRow("a table of another role") << "Baby" << false << "table Baby: must be owner of table baby [SQLSTATE 42501]";
    }

    void aFailingTableKeepsWhatItHeld()
    {
        QFETCH(QString, failing);
        QFETCH(bool, asOwner);
        QFETCH(QString, message);
        const std::string database = server().createDatabase();
        // Quoted: notnull is also a word of the server's SQL.
        const std::string table = pellmor::jetsql::sqlQuotedIdentifier(failing.toLower().toStdString());
        server().exec(database, "CREATE TABLE " + table + " (note text); INSERT INTO " + table + " VALUES ('old')");
        std::string into = server().connectionString(database);
        if (!asOwner) {
            // The role gets CREATE on public so it can create daddy, but it does not own the table
            // made above.
            const std::string role = createRole(database, "pw");
            server().exec(database, "GRANT CREATE ON SCHEMA public TO " + role);
            into = server().tcpConnectionString(database, role, "pw");
        }
        const TempDir dir;
        // Daddy is named first, so it is written before the failing table.
        const Run run = runImport({"access", text(corruptedWithWholeCatalog(dir)), "--table", "Daddy", "--table",
                                   failing, "--into", QString::fromStdString(into)});
        QCOMPARE(run.exitCode, 1);
        // The failure is reported on exactly one line of stderr.
        QVERIFY2(run.err.count('\n') == 1 && run.err.contains(message.toUtf8()), run.err.constData());
        QCOMPARE(server().rows(database, "SELECT * FROM " + table), (Rows{{"old"}}));
        // Daddy was imported and stays despite the later failure.
        QCOMPARE(one(database, "SELECT count(*) FROM daddy"), std::string("3"));
    }

    // Rows go to the server in pieces; a row refused in a late piece is named
    // by its number, and the table keeps what it held.
    void aRowRefusedDeepInALargeTableIsNamed()
    {
        const std::string database = server().createDatabase();
        // The old table has a different column set, so the import must replace it.
        server().exec(database, "CREATE TABLE eimport (anlage text); INSERT INTO eimport VALUES ('old')");
        ImportColumn anlage, zahl;
        anlage.name = "ANLAGE";
        zahl.name = "ZAHL";
        // An Integer of no length becomes bigint on the server, as the expected message below
        // shows.
        zahl.type = ColumnType::Integer;
        std::vector<Row> rows;
        // Row i is twenty 'a's followed by i, e.g. "aaaaaaaaaaaaaaaaaaaa1", with i again as ZAHL.
        for (int i = 1; i <= 90000; ++i) // about 3 MB of COPY text
            rows.push_back({std::string(20, 'a') + std::to_string(i), std::to_string(i)});
        // Index 87654 is the 87655th row, the number the error must give, since rows are counted
        // from 1.
        rows[87654][1] = "12x"; // a reader that let this through as a whole number
        RowsGiven source("eimport", {anlage, zahl}, rows);
        // Runs in process rather than through the tool; the same target is used for both writes,
        // so the second write shows the connection still works after the failure.
        ImportPostgres target(pellmor::data::ConnectionString::parse(server().connectionString(database)));
        try {
            target.write(source, "given.csv", Layout::Plain, {});
            // Reached only if write returned without throwing.
            QFAIL("the refused row was not reported");
        } catch (const ImportError& e) {
            QCOMPARE(e.row(), std::int64_t(87655));
            QCOMPARE(QString(e.what()), QString("given.csv, table eimport, row 87655: invalid input syntax for type "
                                                "bigint: \"12x\" [SQLSTATE 22P02]"));
        }
        // The failed write left the old table as it was.
        QCOMPARE(server().rows(database, "SELECT * FROM eimport"), (Rows{{"old"}}));
        // The connection is ready for the next table.
        rows[87654][1] = "87655";
        RowsGiven sound("eimport", {anlage, zahl}, rows);
        QCOMPARE(target.write(sound, "given.csv", Layout::Plain, {}).rows, std::int64_t(90000));
        // 1 + 2 + … + 90000 = 90000 × 90001 / 2 = 4050045000; the count of 90000 shows the old row
        // is gone.
        QCOMPARE(one(database, "SELECT count(*) || ' ' || sum(zahl) FROM eimport"), std::string("90000 4050045000"));
    }

    void theSameTablesAsInSqlite_data()
    {
        // Each row's arguments; the test adds --into itself, once for the file and once for the
        // server.
        QTest::addColumn<QStringList>("arguments"); // without --into
        const QString access = PELLMOR_ACCESS_FIXTURES "/";
        for (const char* file : {"pivot.mdb", "functionsV2003.mdb", "weirdObjectNames.mdb", "size97.mdb",
                                 "columnOrder.accdb"})
            QTest::newRow(file) << QStringList{"access", access + file};
        QTest::newRow("charsetGBK.mdb") << QStringList{"access", access + "charsetGBK.mdb", "--charset", "GBK"};
        // %CORRUPTED% is replaced in the test, since the patched copy lives in that test's
        // temporary directory.
        QTest::newRow("corrupted.accdb, its sound tables")
            << QStringList{"access", "%CORRUPTED%", "--table", "Daddy", "--table", "Baby"};
        const QString more = PELLMOR_ACCESS_MORE_FIXTURES "/";
        // Not extDateTestV2019.accdb: the server keeps a time to the
        // microsecond, and Date/Time Extended's seventh digit is rounded there.
        for (const char* file : {"calcFieldTestV2010.accdb", "complexDataTestV2007.accdb", "fixedNumericTestV2010.accdb",
                                 "linkerTestV2007.accdb"})
            QTest::newRow(file) << QStringList{"access", more + file};
        // %CSV% becomes the readings.csv written in the test's temporary directory.
        QTest::newRow("csv") << QStringList{"csv", "%CSV%", "--table", "eimport"};
    }

    void theSameTablesAsInSqlite()
    {
        QFETCH(QStringList, arguments);
        const TempDir dir;
        // A row without a placeholder is left unchanged; the corrupted copy is written either way.
        arguments.replaceInStrings("%CSV%", text(dir.write("readings.csv", kReadings)));
        arguments.replaceInStrings("%CORRUPTED%", text(corruptedWithWholeCatalog(dir)));
        const auto sqlite = dir.file("billing.db");
        const std::string database = server().createDatabase();
        // The SQLite import runs first, with --quiet, and must succeed before the server gets the
        // same arguments.
        Run run = runImport(arguments + QStringList{"--into", text(sqlite), "--quiet"});
        QCOMPARE(run.exitCode, 0);
        run = runImport(arguments + QStringList{"--into", QString::fromStdString(server().connectionString(database))});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        // The server run's summary must name the database it wrote into.
        QVERIFY2(run.out.contains(", into PostgreSQL database " + QByteArray::fromStdString(database) + " on "),
                 run.out.constData());
        compareWithSqlite(sqlite, database);
    }

    // The types the server declares, and values that need COPY's escapes:
    // NULL, tab, line breaks, a backslash, every byte of a binary value.
    void everyColumnTypeArrivesAsInSqlite()
    {
        // Length, precision and scale default to 0 when a column does not give them.
        const auto column = [](const char* name, ColumnType type, int length = 0, int precision = 0, int scale = 0) {
            ImportColumn c;
            c.name = name;
            c.type = type;
            c.length = length;
            c.precision = precision;
            c.scale = scale;
            return c;
        };
        // The types the server declares for these, in this order, are checked against the expected
        // list further down.
        const std::vector<ImportColumn> columns{
            column("Kurz", ColumnType::Text, 10), column("Memo", ColumnType::Text),
            column("Byte", ColumnType::Integer, 1), column("Long", ColumnType::Integer, 4),
            column("Big", ColumnType::Integer), column("Wert", ColumnType::Real),
            column("Betrag", ColumnType::Decimal, 0, 19, 4), column("Tag", ColumnType::Date),
            column("Zeit", ColumnType::DateTime), column("Ja", ColumnType::Boolean), column("Bild", ColumnType::Binary)};
        // All 256 byte values, including NUL and backslash, which COPY's text form must escape.
        std::string allBytes;
        for (int b = 0; b < 256; ++b)
            allBytes += static_cast<char>(b);
        // Row 1 holds a tab, \N and \. in text, a CRLF, the smallest 32-bit and largest 64-bit
        // integers and 19 digits at scale 4; row 2 holds empty text, NULLs, false and an empty
        // binary; Row(columns.size()) is all NULL.
        const std::vector<Row> rows{
            {"a\tb\\N", "line\r\nbreak \\. end", "255", "-2147483648", "9223372036854775807", "0.1", "922337203685477.5807",
             "2024-02-29", "2024-02-29 23:59:59", "1", allBytes},
            {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
             std::nullopt, "0", std::string()},
            Row(columns.size())};

        const TempDir dir;
        const auto sqlite = dir.file("types.db");
        const std::string database = server().createDatabase();
        {
            RowsGiven source("Alle Typen", columns, rows);
            ImportDatabase file(sqlite);
            file.write(source, "given", Layout::Plain, {});
            file.commit();
        }
        RowsGiven source("Alle Typen", columns, rows);
        ImportPostgres target(pellmor::data::ConnectionString::parse(server().connectionString(database)));
        // One row is written for each of the three given rows.
        QCOMPARE(target.write(source, "given", Layout::Plain, {}).rows, std::int64_t(3));

        const TablePair pair = readBoth(sqlite, database, "Alle Typen");
        QCOMPARE(pair.serverTypes,
                 (std::vector<std::string>{"character varying", "text", "smallint", "integer", "bigint",
                                           "double precision", "numeric", "timestamp without time zone",
                                           "timestamp without time zone", "boolean", "bytea"}));
        // format_type shows precision and scale, which information_schema's data_type leaves out.
        QCOMPARE(one(database, "SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = "
                               "'public.\"Alle Typen\"'::regclass AND attname = 'betrag'"),
                 std::string("numeric(19,4)"));
        QCOMPARE(shown(pair.onServer), shown(pair.inSqlite));
        // NULL stays NULL, empty text stays empty text.
        QCOMPARE(one(database, "SELECT count(*) FROM \"Alle Typen\" WHERE kurz = '' AND memo IS NULL"), std::string("1"));
        // Only row 3 matches, because row 2 has ja set to false and an empty, not NULL, bild.
        QCOMPARE(one(database, "SELECT count(*) FROM \"Alle Typen\" WHERE kurz IS NULL AND ja IS NULL AND bild IS NULL"),
                 std::string("1"));
    }

    void aCsvGetsTheChecksIndexAndTheClusteredLayout()
    {
        const TempDir dir;
        const auto csv = dir.write("readings.csv", kReadings);
        const std::string database = server().createDatabase();
        const QString into = QString::fromStdString(server().connectionString(database));
        // A first import with no --layout option.
        Run run = runImport({"csv", text(csv), "--table", "eimport", "--into", into});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("Imported 1 table, 3 rows, into PostgreSQL database " + QByteArray::fromStdString(database)),
                 run.out.constData());
        // The index on anlage and ablestyp is the only index the table gets.
        QCOMPARE(server().rows(database, "SELECT indexname, indexdef FROM pg_indexes WHERE tablename = 'eimport'"),
                 (Rows{{"eimport_anlage_ablestyp",
                        "CREATE INDEX eimport_anlage_ablestyp ON public.eimport USING btree (anlage, ablestyp)"}}));
        // Row 3 has no ADAT and row 2 no ZEIT, but no row lacks both.
        QCOMPARE(one(database, "SELECT count(*) FROM eimport WHERE adat IS NULL AND zeit IS NULL"), std::string("0"));
        // The dd.mm.yyyy dates arrive as dates; the empty ADAT stays NULL.
        QCOMPARE(one(database, "SELECT string_agg(coalesce(adat::date::text, '<null>'), ' ' ORDER BY ablbelnr) FROM eimport"),
                 std::string("2024-01-15 2024-07-15 <null>"));

        // The same table again in the clustered layout; its primary key must be the clustered
        // index.
        run = runImport({"csv", text(csv), "--table", "eimport", "--into", into, "--layout", "clustered"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(one(database, "SELECT indexrelid::regclass::text FROM pg_index "
                               "WHERE indrelid = 'eimport'::regclass AND indisprimary AND indisclustered"),
                 std::string("eimport_pkey"));

        // The extra row repeats row 3's ANLAGE and ABLBELNR, so the primary key the clustered
        // layout needs cannot be built.
        const auto twice = dir.write("twice.csv", std::string(kReadings) + "0000000002;100000000003;02;;1;x;\r\n");
        run = runImport({"csv", text(twice), "--table", "eimport", "--into", into, "--layout", "clustered"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("eimport: kept the plain layout: ANLAGE and ABLBELNR are not unique (0000000002 / "
                                  "100000000003 occurs more than once)"),
                 run.out.constData());
        QCOMPARE(one(database, "SELECT count(*) FROM eimport"), std::string("4"));
        // Four rows and a single index: the table is back in the plain layout.
        QCOMPARE(one(database, "SELECT count(*) FROM pg_index WHERE indrelid = 'eimport'::regclass"), std::string("1"));
    }

    // --konf takes the server from a konf.ini as the program reads it, its
    // stored password included, so that no password stands on a command line;
    // a wrong one fails with no piece of it in the output.
    void aKonfIniNamesTheServerWithItsStoredPassword_data()
    {
        QTest::addColumn<QByteArray>("password"); // the role's
        QTest::addColumn<QByteArray>("stored");   // the konf.ini's
        const QByteArray odd = "a;b= 'c\"\\ d ";
        QTest::newRow("semicolon, equals sign, quotes, backslash, blanks") << odd << odd;
        QTest::newRow("line feed in the scrambled text") << QByteArray("a!Zugang;7") << QByteArray("a!Zugang;7");
        // The stored password differs from the role's by a trailing x.
        QTest::newRow("wrong password") << odd << odd + "x";
    }

    void aKonfIniNamesTheServerWithItsStoredPassword()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, stored);
        const TempDir dir;
        const auto csv = dir.write("readings.csv", kReadings);
        const std::string database = server().createDatabase();
        const std::string role = createRole(database, password.toStdString());
        // Without this grant the role could not create eimport, since createRole revoked the
        // right.
        server().exec(database, "GRANT CREATE ON SCHEMA public TO " + role);
        // The server's host, port, database and role are given inside the Pfad and UID values,
        // with Password= left empty.
        const std::string konfText = "[Provider]\nProvider=PostgreSQL\n[Database]\nPfad=;Data Source=" + server().host()
            + ";Port=" + std::to_string(server().port()) + ";Initial Catalog=" + database
            + ";sslmode=disable\n[UID]\nUID=;User ID=" + role + ";Password=\n";
        // fileWithPassword gives the konf.ini bytes with the stored password written in; ok() must
        // hold before value() is used.
        const pellmor::config::StoreResult konfBytes = pellmor::config::fileWithPassword(konfText, stored.toStdString());
        QVERIFY(konfBytes.ok());
        const auto konf = dir.write("konf.ini", konfBytes.value());

        // --konf stands where the other tests give --into.
        const Run run = runImport({"csv", text(csv), "--table", "eimport", "--konf", text(konf)});
        if (password == stored) {
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(one(database, "SELECT count(*) FROM eimport"), std::string("3"));
        } else {
            // A wrong stored password fails as authentication, naming the role.
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains("password authentication failed for user \"" + QByteArray::fromStdString(role)
                                      + "\""),
                     run.err.constData());
        }
        // Every 4-byte window of the stored password must be absent from both outputs; the 12-byte
        // odd password gives 9 windows, "a!Zugang;7" gives 7.
        for (qsizetype i = 0; i + 4 <= stored.size(); ++i)
            QVERIFY2(!run.out.contains(stored.mid(i, 4)) && !run.err.contains(stored.mid(i, 4)), run.err.constData());
    }

    void aServerIsNoPlaceForSetup()
    {
        const Run run = runImport({"csv", "a.csv", "--table", "t", "--into", "Provider=PostgreSQL;Data Source=h",
                                   "--setup", "dir"});
        // Exit code 2 for a wrong combination of options, apart from the 1 of a failed import.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("--setup writes a konf.ini for a database file"), run.err.constData());
    }
};

// Gives the test program's main, which runs every private slot in turn, each _data slot feeding
// the slot of the same name.
QTEST_MAIN(ImportPostgresTest)
#include "test_import_postgres.moc"
