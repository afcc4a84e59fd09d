// pellmor-import run as the real program on real files: what it writes into
// the program's database, its layout and index, where it writes, and that a
// failure of any kind leaves the database exactly as it was.
#include "data/StatementRun.h"
#include "engines/ValueText.h"
#include "engines/sqlite/SqliteEngine.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QtTest>

#include <fstream>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using pellmor::test::queryRows;
using pellmor::test::TempDir;

namespace {

using Run = pellmor::test::ToolRun;

// The tool as a process; with a shell prefix (ulimit, another user) when given.
Run runImport(const QStringList& arguments, const QString& shellPrefix = {})
{
    if (shellPrefix.isEmpty())
        return pellmor::test::runToolProcess(PELLMOR_IMPORT_TOOL, arguments);
    QString command = shellPrefix + " " + PELLMOR_IMPORT_TOOL;
    for (const QString& argument : arguments)
        command += " '" + QString(argument).replace("'", "'\\''") + "'";
    return pellmor::test::runToolProcess("/bin/sh", {"-c", command});
}

// Whether another connection holds the write lock of the database now.
bool locked(const std::filesystem::path& db)
{
    sqlite3* probe = nullptr;
    sqlite3_open_v2(db.c_str(), &probe, SQLITE_OPEN_READONLY, nullptr);
    const int rc = sqlite3_exec(probe, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    sqlite3_close(probe);
    return rc == SQLITE_BUSY;
}

QString text(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

QByteArray fingerprint(const std::filesystem::path& file)
{
    QFile in(text(file));
    if (!in.open(QIODevice::ReadOnly))
        return "missing";
    return QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256).toHex();
}

std::string one(const std::filesystem::path& db, const std::string& sql)
{
    const auto rows = queryRows(db, sql);
    return rows.empty() ? std::string("<none>") : rows.at(0).at(0);
}

const char* kReadings = "ANLAGE;ABLBELNR;ABLESTYP;ADAT;V_ZWSTAND\r\n"
                        "0000000001;100000000001;01;15.01.2024;1234,500\r\n"
                        "0000000001;100000000002;02;15.07.2024;1500,250\r\n"
                        "0000000002;100000000003;01;01.02.2024;88,000\r\n";

// A database the auditor already works with: an old table of the name the
// import writes, a view on it and a table of its own.
std::filesystem::path existingDatabase(const TempDir& dir)
{
    const auto db = dir.file("audit.db");
    pellmor::test::runSql(db, "CREATE TABLE eimport (ANLAGE, ABLBELNR, ABLESTYP); INSERT INTO eimport VALUES ('old','x','01');"
                              "CREATE VIEW eview AS SELECT ANLAGE FROM eimport; CREATE TABLE te614 (ABLESART, TEXT40);"
                              "INSERT INTO te614 VALUES ('01','Turnus');");
    return db;
}

} // namespace

class ImportToolTest : public QObject {
    Q_OBJECT

private slots:
    // The program's date format, as its start sets it.
    void initTestCase() { pellmor::data::setShortDateFormat("dd.mm.yyyy"); }

    // The tool replaces the old three-column eimport with the CSV's five columns. The view and
    // te614 are checked because they must survive that replacement.
    void aCsvReplacesItsTableWithTheChecksIndex()
    {
        const TempDir dir;
        const auto db = existingDatabase(dir);
        const auto csv = dir.write("readings.csv", kReadings);
        // --into names the database file directly, so no konf.ini is read.
        const Run run = runImport({"csv", text(csv), "--table", "eimport", "--into", text(db)});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        // The summary goes to standard output. A successful run with no notes writes nothing to
        // standard error.
        QVERIFY2(run.out.contains("Imported 1 table, 3 rows, into " + text(db).toUtf8()), run.out.constData());

        // Stored values are normalised. 15.01.2024 becomes 2024-01-15, and 1234,500 becomes 1234.5
        // with the decimal comma turned into a point and trailing zeros gone. ANLAGE keeps its
        // leading zeros.
        QCOMPARE(one(db, "SELECT group_concat(ANLAGE || '/' || ADAT || '/' || V_ZWSTAND, ' ') FROM eimport"),
                 std::string("0000000001/2024-01-15/1234.5 0000000001/2024-07-15/1500.25 0000000002/2024-02-01/88"));
        // The old table held one row, so a count of 3 shows eview now reads the rows the import
        // wrote.
        QCOMPARE(one(db, "SELECT count(*) FROM eview"), std::string("3")); // the view reads the new table
        QCOMPARE(one(db, "SELECT count(*) FROM te614"), std::string("1"));  // other tables untouched
        // One index, on (ANLAGE, ABLESTYP); none on ANLAGE alone.
        QCOMPARE(one(db, "SELECT group_concat(name || ':' || (SELECT group_concat(name) FROM pragma_index_info(il.name)))"
                         " FROM pragma_index_list('eimport') AS il"),
                 std::string("eimport_anlage_ablestyp:ANLAGE,ABLESTYP"));
        // The program shows the imported date as it shows its own dates.
        pellmor::data::SqliteEngine engine(db);
        // SqliteEngine turns the stored ISO date back into the dd.mm.yyyy format set in
        // initTestCase: 2024-01-15 becomes 15.01.2024.
        QCOMPARE(engine.run("SELECT ADAT FROM eimport")->text(0, 0), std::string("15.01.2024"));
    }

    // --konf names the database as the program reads it from that file; a
    // file that is not there is named with why.
    void aKonfIniNamesTheDatabase()
    {
        const TempDir dir;
        const auto db = existingDatabase(dir);
        const auto csv = dir.write("readings.csv", kReadings);
        // The Data Source path is written in double quotes. The tool must strip them to find
        // audit.db, since no --into is given.
        const auto konf = dir.write("konf.ini", "[Provider]\nProvider=SQLite\n[Database]\nPfad=;Data Source=\""
                                                    + db.string() + "\"\n");
        Run run = runImport({"csv", text(csv), "--table", "eimport", "--konf", text(konf)});
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(one(db, "SELECT count(*) FROM eimport"), std::string("3"));

        // The second run points --konf at a file that was never written. The expected reason is
        // the system's text for a missing file.
        run = runImport({"csv", text(csv), "--table", "eimport", "--konf", text(dir.file("missing.ini"))});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, "pellmor-import: " + text(dir.file("missing.ini")).toUtf8()
                              + ": cannot be read: No such file or directory\n");
    }

    void theClusteredLayoutWhenTheKeyIsUnique()
    {
        const TempDir dir;
        const auto db = dir.file("new.db");
        const auto unique = dir.write("unique.csv", kReadings);
        // --layout clustered asks for a WITHOUT ROWID table, keyed on ANLAGE and ABLBELNR as the
        // later message names them.
        Run run = runImport({"csv", text(unique), "--table", "eimport", "--into", text(db), "--layout", "clustered"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(QByteArray::fromStdString(one(db, "SELECT sql FROM sqlite_schema WHERE name = 'eimport'")).contains("WITHOUT ROWID"));
        // The three ABLBELNR values come back in ascending order.
        QCOMPARE(one(db, "SELECT group_concat(ABLBELNR) FROM eimport"), std::string("100000000001,100000000002,100000000003"));

        // The added row repeats the pair 0000000002 / 100000000003 with another ABLESTYP, so the
        // key pair is no longer unique.
        const auto twice = dir.write("twice.csv", std::string(kReadings) + "0000000002;100000000003;02;01.03.2024;90,000\r\n");
        run = runImport({"csv", text(twice), "--table", "eimport", "--into", text(db), "--layout", "clustered"});
        QCOMPARE(run.exitCode, 0);
        // A repeated key is not an error. The import falls back to the plain layout and names the
        // first repeated pair in its summary.
        QVERIFY2(run.out.contains("eimport: kept the plain layout: ANLAGE and ABLBELNR are not unique (0000000002 / "
                                  "100000000003 occurs more than once)"),
                 run.out.constData());
        QVERIFY(!QByteArray::fromStdString(one(db, "SELECT sql FROM sqlite_schema WHERE name = 'eimport'")).contains("WITHOUT ROWID"));
        // All four rows are kept, the repeated pair included.
        QCOMPARE(one(db, "SELECT count(*) FROM eimport"), std::string("4"));
    }

    void accessTablesKeepNamesTypesAndExactValues()
    {
        const TempDir dir;
        const auto db = dir.file("billing.db");
        // --quiet suppresses the summary, so standard output must be empty on success.
        const Run run = runImport({"access", PELLMOR_ACCESS_FIXTURES "/pivot.mdb", "--into", text(db), "--quiet"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.isEmpty());
        const QByteArray schema = QByteArray::fromStdString(one(db, "SELECT sql FROM sqlite_schema WHERE name = 't_pivot'"));
        // The column types declared in the Access table are carried into the SQLite schema as
        // decimal(19,4) and datetime.
        QVERIFY2(schema.contains("\"c_val\" decimal(19,4)") && schema.contains("\"c_dt\" datetime"), schema.constData());
        // typeof reports the storage class. 4444 stored as integer shows the decimal was written
        // as a number, neither text nor a real with a fraction.
        QCOMPARE(one(db, "SELECT c_val || ' ' || typeof(c_val) FROM t_pivot WHERE c_cod = 'paperino'"),
                 std::string("4444 integer"));
        pellmor::data::SqliteEngine engine(db);
        // The engine shows the stored date-time with its time part in the program's own date
        // format.
        QCOMPARE(engine.run("SELECT c_dt FROM t_pivot WHERE c_cod = 'paperino'")->text(0, 0),
                 std::string("30.05.2013 13:18:14"));
    }

    // Amounts compare, sort and add up as numbers in the auditors' own SQL,
    // run through the program's statement runner; a value with more digits
    // than a double holds keeps them in a column beside its number.
    void importedDecimalsCompareAsNumbers_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("expected"); // rows joined by " | ", values by ","
        // As numbers, rows 02 (100.25), 03 (1234.5) and 05 are above 100. Row 01 (99.5) and rows
        // 04, 06 and 07 are not.
        QTest::newRow("comparison") << "SELECT ANLAGE FROM betraege WHERE BETRAG > 100 ORDER BY ANLAGE" << "02 | 03 | 05";
        // 5 appears twice, from 04 "5,00" and 06 "5". The last value is the double nearest
        // 922337203685477,5807, shown with one decimal.
        QTest::newRow("order") << "SELECT BETRAG FROM betraege ORDER BY BETRAG"
                               << "0.00005 | 5 | 5 | 99.5 | 100.25 | 1234.5 | 922337203685477.6";
        // ANLAGE < '05' selects 01 to 04, so the least is 5 (row 04) and the greatest 1234.5 (row
        // 03).
        QTest::newRow("least and greatest") << "SELECT Min(BETRAG), Max(BETRAG) FROM betraege WHERE ANLAGE < '05'"
                                            << "5,1234.5";
        // The sum over rows 01 to 04 is 99.5 + 100.25 + 1234.5 + 5 = 1439.25.
        QTest::newRow("sum") << "SELECT Sum(BETRAG) FROM betraege WHERE ANLAGE < '05'" << "1439.25";
        // "5,00" and "5" fall into one group with count 2, which holds only if they are stored as
        // equal numbers.
        QTest::newRow("groups") << "SELECT BETRAG, Count(*) FROM betraege GROUP BY BETRAG HAVING BETRAG < 100 ORDER BY BETRAG"
                                << "0.00005,1 | 5,2 | 99.5,1";
        // A literal 5 matches both row 04 (written 5,00) and row 06 (written 5).
        QTest::newRow("equal to a literal") << "SELECT ANLAGE FROM betraege WHERE BETRAG = 5 ORDER BY ANLAGE" << "04 | 06";
        // A double's shortest text would be 5e-05: a decimal shows its digits.
        QTest::newRow("plain digits") << "SELECT BETRAG FROM betraege WHERE ANLAGE = '07'" << "0.00005";
        // The bracketed name is the column beside BETRAG. It keeps all the digits of row 05 that
        // the double rounds to 922337203685477.6.
        QTest::newRow("exact digits beside") << "SELECT [BETRAG (exact)] FROM betraege WHERE ANLAGE = '05'"
                                             << "922337203685477.5807";
    }

    void importedDecimalsCompareAsNumbers()
    {
        QFETCH(QString, jet);
        QFETCH(QString, expected);
        const TempDir dir;
        const auto csv = dir.file("betraege.csv");
        // Opened in binary mode so the CRLF line ends reach the tool exactly as written.
        std::ofstream(csv, std::ios::binary) << "ANLAGE;BETRAG\r\n01;99,5\r\n02;100,25\r\n03;1234,50\r\n04;5,00\r\n"
                                                "05;922337203685477,5807\r\n06;5\r\n07;0,00005\r\n";
        const auto db = dir.file("audit.db");
        const Run run = runImport({"csv", text(csv), "--table", "betraege", "--into", text(db)});
        QCOMPARE(run.exitCode, 0);
        // Row 05 has more digits than a double holds, so the summary must announce the exact
        // column.
        QVERIFY2(run.out.contains("their exact digits are in the column \"BETRAG (exact)\""), run.out.constData());
        QVERIFY2(QByteArray::fromStdString(one(db, "SELECT sql FROM sqlite_schema WHERE name = 'betraege'"))
                     .contains("\"BETRAG\" decimal("),
                 one(db, "SELECT sql FROM sqlite_schema WHERE name = 'betraege'").c_str());

        // Output uses a point as decimal separator, so the expected strings in the data rows are
        // written with points.
        pellmor::data::setDecimalSeparator('.');
        pellmor::data::SqliteEngine engine(db);
        // The statements use Jet spellings such as Min, Sum, Count and bracketed names. They are
        // run through runJetStatement, not directly in SQLite.
        const auto result = pellmor::data::runJetStatement(engine, jet.toStdString());
        QStringList rows;
        // Every cell is read through result->text, so the comparison is against the text the
        // program would show.
        for (int row = 0; row < result->rowCount(); ++row) {
            QStringList values;
            for (int column = 0; column < result->columnCount(); ++column)
                values << QString::fromStdString(result->text(row, column));
            rows << values.join(',');
        }
        QCOMPARE(rows.join(" | "), expected);
    }

    // A database written by the earlier import keeps its amounts as text in
    // columns declared decimal text(p,s): the program still reads them with
    // their digits, and importing again makes them numbers.
    void amountsOfTheEarlierImportAreReadAndImportedAgainAsNumbers()
    {
        const TempDir dir;
        const auto db = dir.file("audit.db");
        // This is the earlier layout: amounts stored as text such as '99.50' in a column declared
        // decimal text(6,2).
        pellmor::test::runSql(db, "CREATE TABLE betraege (ANLAGE text(2), BETRAG decimal text(6,2));"
                                  "INSERT INTO betraege VALUES ('01', '99.50'), ('02', '1234.50');");
        pellmor::data::setDecimalSeparator('.');
        pellmor::data::SqliteEngine engine(db);
        const char* greatest = "SELECT Max(BETRAG) FROM betraege";
        const char* listed = "SELECT BETRAG FROM betraege ORDER BY ANLAGE";
        auto result = pellmor::data::runJetStatement(engine, listed);
        QCOMPARE(result->text(0, 0) + " " + result->text(1, 0), std::string("99.50 1234.50"));
        // The earlier table stores amounts as text, so Max returns '99.50' rather than the larger
        // amount 1234.50, and both still keep their trailing zeros.
        QCOMPARE(pellmor::data::runJetStatement(engine, greatest)->text(0, 0), std::string("99.50"));

        const auto csv = dir.write("betraege.csv", "ANLAGE;BETRAG\r\n01;99,50\r\n02;1234,50\r\n");
        // Importing the same amounts again replaces the table with numeric storage.
        const Run run = runImport({"csv", text(csv), "--table", "betraege", "--into", text(db), "--quiet"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // Now Max compares numbers and returns 1234.5. The trailing zero is gone because the value
        // is a number, not text.
        QCOMPARE(pellmor::data::runJetStatement(engine, greatest)->text(0, 0), std::string("1234.5"));
        result = pellmor::data::runJetStatement(engine, listed);
        QCOMPARE(result->text(0, 0) + " " + result->text(1, 0), std::string("99.5 1234.5"));
    }

    // What a table of an Access file cannot give is said: a column left out
    // (on standard error, also under --quiet), a linked table (in the summary).
    void whatAnAccessFileCannotGiveIsSaid_data()
    {
        QTest::addColumn<QString>("file");      // in tests/fixtures/access-more
        QTest::addColumn<QString>("said");      // a line of the output
        QTest::addColumn<QString>("stderr");    // all of standard error, with "FILE" for the file
        QTest::addColumn<QString>("query");     // on the database written
        QTest::addColumn<QString>("result");

        // Three columns are left out with one warning each. The Test table keeps only ID, and the
        // summary still counts both tables.
        QTest::newRow("columns of unknown types")
            << "unsupportedFieldsTestV2007.accdb" << "Imported 2 tables, 6 rows"
            << "pellmor-import: warning: FILE, table Test: the column UnknownVar has a type this import cannot read "
               "(Access type code 70) and is left out\n"
               "pellmor-import: warning: FILE, table Test: the column UnknownFix has a type this import cannot read "
               "(Access type code 71) and is left out\n"
               "pellmor-import: warning: FILE, table Test UnknownComplex: the column Value has a type this import "
               "cannot read (Access type code 72) and is left out\n"
            << "SELECT group_concat(name, ',') FROM pragma_table_info('Test')" << "ID";
        // Attachments go into their own table named after the table and column, one row per file
        // keyed by the owner's id.
        QTest::newRow("attachments")
            << "complexDataTestV2007.accdb"
            << "Table1 attach-data: the files attached in column attach-data of Table1, by its id" << ""
            << "SELECT group_concat(id || ':' || FileName || ':' || length(FileData), ' ') FROM \"Table1 attach-data\""
            << "row2:test_data.txt:38 row2:test_data2.txt:43 row4:test_data2.txt:43";
        // Each value of a multi-value column becomes its own row in a side table, keyed by the id
        // of the owning row.
        QTest::newRow("multiple values")
            << "complexDataTestV2007.accdb"
            << "Table1 multi-value-data: the values of column multi-value-data of Table1, by its id" << ""
            << "SELECT group_concat(id || ':' || Value, ' ') FROM \"Table1 multi-value-data\""
            << "row2:value1 row2:value4 row3:value1 row3:value2 row3:value3 row3:value4";
        // The linked table appears only in the summary. The query on the written database shows
        // Table1 as its only table.
        QTest::newRow("a linked table")
            << "linkerTestV2007.accdb"
            << "Table2: linked to table Table1 of Z:\\jackcess_test\\linkeeTest.accdb, not imported" << ""
            << "SELECT group_concat(name, ',') FROM sqlite_schema WHERE type = 'table'" << "Table1";
        // Date/Time Extended columns are declared datetime and keep all seven fractional digits of
        // the seconds.
        QTest::newRow("Date/Time Extended")
            << "extDateTestV2019.accdb" << "Imported 1 table, 9 rows" << ""
            << "SELECT type || ' ' || DateExt FROM pragma_table_info('Table1'), Table1 WHERE name = 'DateExt' "
               "AND ID = 6"
            << "datetime 2021-06-14 22:45:12.3456789";
    }

    void whatAnAccessFileCannotGiveIsSaid()
    {
        QFETCH(QString, file);
        QFETCH(QString, said);
        QFETCH(QString, stderr);
        QFETCH(QString, query);
        QFETCH(QString, result);
        const TempDir dir;
        const auto db = dir.file("billing.db");
        // The fixture directory macro is a string literal joined with "/" at compile time; the
        // file name is then appended as a QString.
        const QString path = PELLMOR_ACCESS_MORE_FIXTURES "/" + file;
        const Run run = runImport({"access", path, "--into", text(db)});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(said.toUtf8()), run.out.constData());
        // "FILE" in the expected text is replaced by the path exactly as it was passed. Rows with
        // no warnings expect an empty standard error.
        QCOMPARE(QString::fromUtf8(run.err), QString(stderr).replace("FILE", path));
        QCOMPARE(QString::fromStdString(one(db, query.toStdString())), result);
        // Under --quiet the summary is gone, the warnings stay.
        const Run quiet = runImport({"access", path, "--into", text(dir.file("quiet.db")), "--quiet"});
        QCOMPARE(quiet.out, QByteArray());
        // The warnings must match the first run byte for byte, showing --quiet does not hide them.
        QCOMPARE(quiet.err, run.err);
    }

    void aLinkedTableNamedIsRefused()
    {
        const TempDir dir;
        // Naming the linked table with --table turns the summary note into an error.
        const Run run = runImport({"access", PELLMOR_ACCESS_MORE_FIXTURES "/linkerTestV2007.accdb", "--table", "Table2",
                                   "--into", text(dir.file("billing.db"))});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("linkerTestV2007.accdb, table Table2: the table is linked to table Table1 of "
                                  "Z:\\jackcess_test\\linkeeTest.accdb, whose rows are not in this file"),
                 run.err.constData());
        // The refusal happens before any database file is created.
        QVERIFY(!std::filesystem::exists(dir.file("billing.db")));
    }

    // Installations without leading zeros look like numbers; the program
    // joins and groups them as codes, so they come in as text (unless the
    // user names the column's type).
    void codesStayCodes_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("types"); // typeof of ANLAGE, ABLESTYP, ZAEHLER
        // The expected string lists typeof for ANLAGE, ABLESTYP and ZAEHLER, in that order.
        QTest::newRow("codes as text") << QStringList() << "text text integer";
        // Only ANLAGE changes type. --column affects the one column it names.
        QTest::newRow("a type named by the user") << QStringList{"--column", "anlage=integer"} << "integer text integer";
    }

    void codesStayCodes()
    {
        QFETCH(QStringList, extra);
        QFETCH(QString, types);
        const TempDir dir;
        const auto csv = dir.file("codes.csv");
        std::ofstream(csv, std::ios::binary) << "ANLAGE;ABLESTYP;ZAEHLER\r\n4000000001;1;17\r\n4000000002;2;18\r\n";
        const auto db = dir.file("audit.db");
        // Each data row's extra arguments are appended after the fixed ones.
        const Run run = runImport(QStringList{"csv", text(csv), "--table", "ecodes", "--into", text(db), "--quiet"} + extra);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(QString::fromStdString(one(db, "SELECT typeof(ANLAGE) || ' ' || typeof(ABLESTYP) || ' ' || typeof(ZAEHLER) "
                                                "FROM ecodes LIMIT 1")),
                 types);
        // Compared with text literals, the row is found only when both code columns were stored as
        // text. The check is made only for the row without --column.
        if (extra.isEmpty())
            QCOMPARE(one(db, "SELECT count(*) FROM ecodes WHERE ANLAGE = '4000000002' AND ABLESTYP = '2'"), std::string("1"));
    }

    // An Access 97 file keeps text in the code page of the Windows that wrote
    // it, which its header may not name: --charset names it.
    void aJet3CodePageGivenOnTheCommandLine()
    {
        const TempDir dir;
        const auto db = dir.file("gbk.db");
        // --charset names the code page the text is decoded from, since the file's header may not
        // say it.
        const Run run = runImport({"access", PELLMOR_ACCESS_FIXTURES "/charsetGBK.mdb", "--charset", "GBK", "--into",
                                   text(db), "--quiet"});
        QCOMPARE(run.exitCode, 0);
        // The table's name comes from the schema, since the test does not assume it.
        const std::string table = one(db, "SELECT name FROM sqlite_schema WHERE type = 'table'");
        QVERIFY2(one(db, "SELECT count(*) FROM \"" + table + "\"") != "0", table.c_str());
        bool found = false;
        // Every cell of every row is searched. The expected text can appear only if the bytes were
        // decoded as GBK.
        for (const auto& row : queryRows(db, "SELECT * FROM \"" + table + "\""))
            for (const std::string& value : row)
                found = found || value.find("GBK编码") != std::string::npos;
        QVERIFY(found);
    }

    void failuresLeaveTheDatabaseAsItWas_data()
    {
        QTest::addColumn<QString>("kind");     // access or csv
        QTest::addColumn<QString>("source");   // a fixture, or a file the test writes
        QTest::addColumn<QString>("prefix");   // a shell prefix for the tool, if any
        QTest::addColumn<QString>("message");  // what the one error line must hold

        // The damaged fixture's message must state how many catalog entries were read and how many
        // were expected.
        QTest::newRow("damaged Access file") << "access" << "corrupted.accdb" << ""
                                             << "corrupted.accdb: the file is damaged: its catalog ends after 47 of its "
                                                "50 entries";
        // cut.accdb is not a fixture. It is written by the test body from the start of another
        // file.
        QTest::newRow("Access file cut at a page boundary") << "access" << "cut.accdb" << ""
                                                            << "cut.accdb: the file is damaged: its catalog ends after "
                                                               "37 of its 43 entries";
        // required.accdb is built by the test body from corrupted.accdb, so the failure moves from
        // the catalog to a row.
        QTest::newRow("required value missing") << "access" << "required.accdb" << ""
                                                << "required.accdb, table NotNull, row 2: the column notnull requires a "
                                                   "value and the row has none: the file is damaged";
        QTest::newRow("password") << "access" << "password.mdb" << "" << "password.mdb: the file is protected by a password";
        QTest::newRow("password of Access 2010") << "access" << "../access-more/V2010_with-password.accdb" << ""
                                                 << "V2010_with-password.accdb: the file is protected by a password";
        // For a file that is not an Access database, or is empty, only its name is required in the
        // message.
        QTest::newRow("no Access file") << "access" << "text.mdb" << "" << "text.mdb";
        QTest::newRow("empty Access file") << "access" << "empty.mdb" << "" << "empty.mdb";
        // Data row 3 carries a third field that the header does not have.
        QTest::newRow("ragged CSV") << "csv" << "ragged.csv" << "" << "ragged.csv, table eimport, row 3:";
        // The quote opened in row 2 never closes, so the error is placed where the quoted field
        // starts.
        QTest::newRow("unterminated quote") << "csv" << "quote.csv" << "" << "quote.csv, table eimport, row 2:";
        // ulimit -f caps the size of files the tool may write. trap '' XFSZ makes the shell ignore
        // SIGXFSZ, so a write past the cap fails with an error the tool reports rather than
        // killing it.
        QTest::newRow("disk full") << "csv" << "big.csv" << "ulimit -f 2000; trap '' XFSZ;" << "audit.db: disk I/O error (";
    }

    void failuresLeaveTheDatabaseAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(QString, source);
        QFETCH(QString, prefix);
        QFETCH(QString, message);
        const TempDir dir;
        const auto db = existingDatabase(dir);
        dir.write("text.mdb", "just some text, no database\n");
        // cut.accdb keeps the first 20 pages, at 4096 bytes each, of a valid file, so its catalog
        // runs past the end of the data.
        dir.write("cut.accdb",
                  pellmor::test::readFileBytes(PELLMOR_ACCESS_MORE_FIXTURES "/complexDataTestV2007.accdb").substr(0, 20 * 4096));
        // corrupted.accdb with its catalog's row count (offset 16 of page 2) set
        // to the 47 entries it holds: its NotNull table lacks a required value.
        std::string required = pellmor::test::readFileBytes(PELLMOR_ACCESS_FIXTURES "/corrupted.accdb");
        // Index 2 * 4096 + 16 is the byte the comment above names. Only that one byte is changed.
        required[2 * 4096 + 16] = 47;
        dir.write("required.accdb", required);
        dir.write("empty.mdb", "");
        // Each row file is written here whether or not its data row uses it.
        dir.write("ragged.csv", "ANLAGE;ABLESTYP\r\n1;01\r\n2;01\r\n3;01;extra\r\n");
        dir.write("quote.csv", "ANLAGE;ABLESTYP\r\n1;01\r\n\"2;01\r\n3;01\r\n");
        std::string big = "ANLAGE;ABLBELNR;ABLESTYP;TEXT\r\n";
        // Each line is 10 + 1 + 12 + 4 + 40 + 2 = 69 bytes. 60000 lines make about 4.1 MB, larger
        // than the file size cap set in the disk-full data row.
        for (int i = 0; i < 60000; ++i)
            big += std::to_string(4000000000LL + i) + ";" + std::to_string(100000000000LL + i) + ";01;"
                   + std::string(40, 'x') + "\r\n";
        dir.write("big.csv", big);
        // An Access source the test did not write is taken from the fixtures directory. This is
        // why the 2010 row can use a relative "../access-more/" path.
        const QString path = kind == "access" && !QFile::exists(text(dir.file(source.toStdString())))
                                 ? QString(PELLMOR_ACCESS_FIXTURES "/") + source
                                 : text(dir.file(source.toStdString()));
        // The hash is taken before the run, so any change to the database, even a single byte,
        // makes the later comparison fail.
        const QByteArray before = fingerprint(db);
        QStringList arguments{kind, path, "--into", text(db)};
        if (kind == "csv")
            arguments << "--table" << "eimport";
        const Run run = runImport(arguments, prefix);
        QCOMPARE(run.exitCode, 1);
        // The failure is reported as exactly one line, prefixed with the tool's name.
        QVERIFY2(run.err.startsWith("pellmor-import: ") && run.err.count('\n') == 1, run.err.constData());
        QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
        QCOMPARE(fingerprint(db), before);
        // No rollback journal is left beside the database, so a later open has nothing to roll
        // back.
        QVERIFY(!std::filesystem::exists(db.string() + "-journal"));
        // A database the import would have created is not there either.
        const auto fresh = dir.file("fresh.db");
        // Index 3 is the value after --into (kind, path, --into, database), so only the target
        // changes.
        arguments[3] = text(fresh);
        QCOMPARE(runImport(arguments, prefix).exitCode, 1);
        // When the target did not exist before, a failed import leaves no new file behind.
        QVERIFY(!std::filesystem::exists(fresh));
    }

    // A column that stays text is named on standard error, with the values
    // that kept it so, also under --quiet; --dry-run shows the same and the
    // columns' types, and creates no database.
    void notesOnColumnsAndTheDryRun()
    {
        const TempDir dir;
        // The rows mix a short date 2.3.24, a thousands point with a euro sign, a date with a
        // time, and "n/a" among counts.
        const auto csv = dir.write("odd.csv", "ANLAGE;ADAT;V_ZWSTAND;ZAEHLER\r\n"
                                              "0000000001;2.3.24;1.234,5 \xE2\x82\xAC;10\r\n"
                                              "0000000002;15.07.2024 06:30;88;n/a\r\n"
                                              "0000000003;01.02.2024;7;12\r\n");
        const QByteArray notes[] = {"column V_ZWSTAND: the currency sign \xE2\x82\xAC is left out of its values",
                                    "column ZAEHLER stays text: 1 of 3 values is not a number: row 2 \"n/a\""};
        const auto fresh = dir.file("fresh.db");
        // The dry run is tried with --into a new file and with no target. In neither case may the
        // file appear.
        for (const QStringList& where : {QStringList{"--into", text(fresh)}, QStringList()}) {
            const Run dry = runImport(QStringList{"csv", text(csv), "--table", "eimport", "--dry-run"} + where);
            QCOMPARE(dry.exitCode, 0);
            QVERIFY2(dry.err.isEmpty(), dry.err.constData());
            // The types are derived from the values. ANLAGE's longest value has 10 characters,
            // giving text(10). 1.234,5 has five digits with one after the comma, giving
            // decimal(5,1). "n/a" is 3 long, giving text(3). The time on row 2 makes ADAT a
            // datetime.
            QCOMPARE(dry.out, "table eimport, 3 rows:\n"
                              "  ANLAGE     text(10)\n"
                              "  ADAT       datetime\n"
                              "  V_ZWSTAND  decimal(5,1)\n"
                              "  ZAEHLER    text(3)\n"
                              "  note: " + notes[0] + "\n  note: " + notes[1] + "\n");
            QVERIFY(!std::filesystem::exists(fresh));
        }

        // The real import shows the notes as warnings on standard error; --quiet removes only the
        // summary.
        const Run run = runImport({"csv", text(csv), "--table", "eimport", "--into", text(fresh), "--quiet"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray());
        // Each warning is prefixed with the CSV's path and the table name.
        const QByteArray prefix = "pellmor-import: warning: " + text(csv).toUtf8() + ", table eimport: ";
        QCOMPARE(run.err, prefix + notes[0] + "\n" + prefix + notes[1] + "\n");
        // 2.3.24 is stored as 2024-03-02 00:00:00, with midnight added because the column is a
        // datetime. "n/a" is kept as written.
        QCOMPARE(one(fresh, "SELECT group_concat(ADAT || '/' || ZAEHLER, ' ') FROM eimport"),
                 std::string("2024-03-02 00:00:00/10 2024-07-15 06:30:00/n/a 2024-02-01 00:00:00/12"));
    }

    void aValueThatDoesNotFitItsGivenTypeChangesNothing()
    {
        const TempDir dir;
        const auto db = existingDatabase(dir);
        const auto csv = dir.write("readings.csv", kReadings);
        const QByteArray before = fingerprint(db);
        const Run run = runImport(
            {"csv", text(csv), "--table", "eimport", "--into", text(db), "--column", "v_zwstand=integer"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, "pellmor-import: " + text(csv).toUtf8()
                              + ", table eimport, row 1: the value \"1234,500\" of column V_ZWSTAND on line 2 is not "
                                "of the type integer given to the column\n");
        // The type error is found before the database changes.
        QCOMPARE(fingerprint(db), before);
    }

    void aLockedOrReadOnlyDatabaseIsNotWritten()
    {
        const TempDir dir;
        const auto db = existingDatabase(dir);
        const auto csv = dir.write("readings.csv", kReadings);
        // Another auditor's sqlite3 shell holds the write lock until told to let go.
        QProcess other;
        // A separate sqlite3 shell is started; it reads its commands from this process's writes to
        // its standard input.
        other.start("sqlite3", {text(db)});
        QVERIFY(other.waitForStarted());
        // The UPDATE changes no value but takes the write lock. The transaction stays open until
        // COMMIT is written.
        other.write("BEGIN EXCLUSIVE;\nUPDATE te614 SET TEXT40 = TEXT40;\n");
        // The shell starts asynchronously, so the loop waits up to 300 × 20 ms = 6 s for the lock
        // to show.
        for (int i = 0; i < 300 && !locked(db); ++i)
            QTest::qWait(20);
        QVERIFY(locked(db));
        // The import runs while the lock is held and must give up, not wait for it.
        Run run = runImport({"csv", text(csv), "--table", "eimport", "--into", text(db)});
        // The transaction is committed only after the import ended, and the shell is then told to
        // quit.
        other.write("COMMIT;\n.quit\n");
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished(15000));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("audit.db: database is locked"), run.err.constData());
        // 'old' is the row written by existingDatabase, so eimport was not replaced.
        QCOMPARE(one(db, "SELECT ANLAGE FROM eimport"), std::string("old"));

        // The database file becomes read-only for everyone. The directory is writable only by its
        // owner, so another user cannot create files beside it.
        chmod(db.c_str(), 0444);
        chmod(dir.path().c_str(), 0755);
        const QByteArray before = fingerprint(db);
        // Root may write any file: the tool then runs as a user without rights.
        run = runImport({"csv", text(csv), "--table", "eimport", "--into", text(db)},
                        geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("readonly"), run.err.constData());
        QCOMPARE(fingerprint(db), before);
    }

    void theTargetFromKonfIniAndTheSetup()
    {
        const TempDir dir;
        // The tool is copied into a directory of its own with a konf.ini beside it, and is given
        // neither --into nor --konf.
        const auto program = dir.file("program");
        std::filesystem::create_directory(program);
        std::filesystem::copy_file(PELLMOR_IMPORT_TOOL, program / "pellmor-import");
        const auto csv = dir.write("readings.csv", kReadings);
        const auto db = dir.file("from-konf.db");
        // The Data Source path is unquoted and lines end in CRLF. The database must still be
        // found.
        dir.write("program/konf.ini", "[Provider]\r\nProvider=SQLite\r\n[Database]\r\nPfad=;Data Source=" + db.string() + "\r\n");
        QProcess process;
        process.start(text(program / "pellmor-import"), {"csv", text(csv), "--table", "eimport", "--quiet"});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(one(db, "SELECT count(*) FROM eimport"), std::string("3"));

        // A konf.ini naming the Jet provider and an .mdb file is refused, and the message names
        // the file.
        dir.write("program/konf.ini", "[Provider]\r\nProvider=Microsoft.Jet.OLEDB.4.0\r\n[Database]\r\nPfad=;Data Source=C:\\audit\\billing.mdb\r\n");
        process.start(text(program / "pellmor-import"), {"csv", text(csv), "--table", "eimport"});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(process.readAllStandardError().contains("konf.ini names the Access file C:\\audit\\billing.mdb itself"));

        // --setup writes a konf.ini that leads the program to the database.
        const auto setup = dir.file("setup");
        // --setup together with --into imports and writes the configuration files into the setup
        // directory.
        const Run run = runImport({"csv", text(csv), "--table", "eimport", "--into", text(dir.file("audit.db")), "--setup", text(setup)});
        QCOMPARE(run.exitCode, 0);
        for (const char* name : {"konf.ini", "konf1.txt", "konf2.txt"})
            QVERIFY2(run.out.contains("created " + text(setup / name).toUtf8()), run.out.constData());
        // The written konf.ini must hold the database path after Data Source=.
        QVERIFY(pellmor::test::readFileBytes(setup / "konf.ini").find("Data Source=" + dir.file("audit.db").string())
                != std::string::npos);
    }

    // --help alone or among a command's options: the usage on standard
    // output, exit code 0, nothing imported.
    void helpGoesToStandardOutput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // --help or -h on its own prints the usage without any command.
        QTest::newRow("--help") << QStringList{"--help"};
        QTest::newRow("-h") << QStringList{"-h"};
        // After a command, --help wins over the file. The file is never read, so its absence does
        // not matter.
        QTest::newRow("after a command") << QStringList{"csv", "missing.csv", "--help"};
        QTest::newRow("before the file") << QStringList{"access", "--help", "missing.mdb"};
    }

    void helpGoesToStandardOutput()
    {
        QFETCH(QStringList, arguments);
        const Run run = runImport(arguments);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        // The usage text starts with the access command. All of it goes to standard output, since
        // standard error must be empty.
        QVERIFY2(run.out.startsWith("usage: pellmor-import access FILE.mdb|FILE.accdb"), run.out.constData());
        QVERIFY2(run.out.contains("\n  --help                    print this text\n"), run.out.constData());
        // The usage ends with the exit code note, wrapped across two lines.
        QVERIFY2(run.out.endsWith("2 on wrong\narguments\n"), run.out.constData());
    }

    void wrongArgumentsExitWithTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // No arguments at all is a usage error, not a request for help.
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("unknown command") << QStringList{"xls", "a.xls"};
        QTest::newRow("csv without table") << QStringList{"csv", "a.csv"};
        QTest::newRow("two files") << QStringList{"access", "a.mdb", "b.mdb"};
        QTest::newRow("bad layout") << QStringList{"access", "a.mdb", "--layout", "round"};
        QTest::newRow("value missing") << QStringList{"access", "a.mdb", "--into"};
        QTest::newRow("bad separator") << QStringList{"csv", "a.csv", "--table", "t", "--separator", "|"};
        QTest::newRow("unknown option") << QStringList{"access", "a.mdb", "--fast"};
        QTest::newRow("unknown column type") << QStringList{"csv", "a.csv", "--table", "t", "--column", "N=float"};
        QTest::newRow("column type without a name") << QStringList{"csv", "a.csv", "--table", "t", "--column", "=text"};
        // N and n name the same column, so this gives one column twice.
        QTest::newRow("one column given twice")
            << QStringList{"csv", "a.csv", "--table", "t", "--column", "N=text", "--column", "n=date"};
        QTest::newRow("dry run and setup") << QStringList{"csv", "a.csv", "--table", "t", "--dry-run", "--setup", "x"};
        QTest::newRow("into and konf") << QStringList{"csv", "a.csv", "--table", "t", "--into", "a.db", "--konf", "k.ini"};
        QTest::newRow("konf and setup") << QStringList{"csv", "a.csv", "--table", "t", "--konf", "k.ini", "--setup", "x"};
        QTest::newRow("konf without its file") << QStringList{"csv", "a.csv", "--table", "t", "--konf"};
        // A value that reads "--help" is the value, and the CSV import still needs its table.
        QTest::newRow("--help as a value") << QStringList{"csv", "a.csv", "--into", "--help"};
    }

    void wrongArgumentsExitWithTwo()
    {
        QFETCH(QStringList, arguments);
        const Run run = runImport(arguments);
        // Exit code 2 is kept for wrong arguments, and the usage is then printed on standard
        // error.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("usage: pellmor-import access"), run.err.constData());
    }
};

// QTEST_MAIN supplies main. It creates the Qt application object that QProcess and QTest::qWait
// need, then runs the private slots, initTestCase first.
QTEST_MAIN(ImportToolTest)
#include "test_import_tool.moc"
