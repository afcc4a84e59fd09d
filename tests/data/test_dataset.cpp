// Datasets on a real SQLite file: snapshots, the cursor, the text form of
// values, statements without a row set, and rows added through append/post.
#include "data/Connection.h"
#include "data/Dataset.h"
#include "engines/DbError.h"
#include "engines/ValueText.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QtTest>

using namespace pellmor::data;
using pellmor::test::queryRows;
using pellmor::test::runSql;
using pellmor::test::TempDir;

// All slots share one temporary database and one open connection set up in initTestCase. Members
// are destroyed in reverse order, so the connection goes before the temporary directory that holds
// its file.
class DatasetTest : public QObject {
    Q_OBJECT

    TempDir dir;
    std::filesystem::path db;
    Connection connection;

    // Walks the whole dataset from the first row until eof and collects each row's text for the
    // named field; the cursor is left at the end.
    std::vector<std::string> column(Dataset& set, const char* name)
    {
        std::vector<std::string> values;
        for (set.first(); !set.eof(); set.next())
            values.push_back(set.fieldText(name));
        return values;
    }

private slots:
    // Builds the miniature schema and opens the shared connection. It also fixes the decimal
    // separator and the short date format process-wide, because the text-form cases depend on
    // both.
    void initTestCase()
    {
        db = dir.file("audit.db");
        runSql(db, pellmor::test::miniatureSchemaSql());
        connection.setProvider("Provider=SQLite");
        connection.setConnectionString("Data Source=" + db.string());
        connection.open();
        setDecimalSeparator('.');
        setShortDateFormat("dd.mm.yyyy");
    }

    // The dataset is inactive until open, so recordCount must throw before it. After open the
    // cursor starts on row 0.
    void walksTheSnapshotWithItsCursor()
    {
        Dataset set(connection, "set", "SELECT ANLAGE, ABLBELNR FROM eableablg1 ORDER BY ABLBELNR");
        QVERIFY(!set.isActive());
        QVERIFY_THROWS_EXCEPTION(DbError, set.recordCount());
        set.open();
        // The miniature schema holds four rows in eableablg1.
        QCOMPARE(set.recordCount(), 4);
        QCOMPARE(set.currentRow(), 0);
        const std::vector<std::string> numbers{"100000000001", "100000000002", "100000000003", "100000000004"};
        QCOMPARE(column(set, "ablbelnr"), numbers); // field names ignore case
        // Past the end the last row stays current, as bound controls show it.
        QVERIFY(set.eof());
        QCOMPARE(set.currentRow(), 3);
        QCOMPARE(set.fieldText("ABLBELNR"), std::string("100000000004"));
        set.next(); // harmless at the end
        QVERIFY(set.eof());
        set.first();
        QVERIFY(!set.eof());
        // An unknown field name throws instead of yielding empty text.
        QVERIFY_THROWS_EXCEPTION(DbError, set.fieldText("NO_SUCH_FIELD"));
        set.close();
        // After close, eof holds and the current row is -1.
        QVERIFY(set.eof());
        QCOMPARE(set.currentRow(), -1);
        set.close(); // harmless when closed

        // WHERE 0 gives an open dataset with no rows, so eof holds at once, there is no current
        // row and reading a field throws.
        Dataset empty(connection, "empty", "SELECT ANLAGE FROM eableablg1 WHERE 0");
        empty.open();
        QVERIFY(empty.eof());
        QCOMPARE(empty.currentRow(), -1);
        QVERIFY_THROWS_EXCEPTION(DbError, empty.fieldText("ANLAGE"));
    }

    // Each row gives a one-value query, the decimal separator in force while it runs and the text
    // expected for the first field.
    void givesTheTextFormOfEveryType_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<char>("separator");
        QTest::addColumn<QString>("expected");

        QTest::newRow("text as stored, leading zeros kept") << "SELECT '0042'" << '.' << "0042";
        QTest::newRow("null as empty text") << "SELECT NULL" << '.' << "";
        QTest::newRow("integer in decimal") << "SELECT -1234567890123" << '.' << "-1234567890123";
        // 0.1 + 0.2 is 0.30000000000000004 as a double; cut to 15 significant digits, with
        // trailing zeros dropped, it reads 0.3.
        QTest::newRow("real with at most 15 digits") << "SELECT 0.1 + 0.2" << '.' << "0.3";
        // 50072.899999999994 cut to 15 significant digits is 50072.9000000000; trailing zeros go
        // and the separator becomes a comma.
        QTest::newRow("sum of readings") << "SELECT 50072.899999999994 + 0" << ',' << "50072,9";
        QTest::newRow("15 digits stay") << "SELECT 1234567890.12345" << '.' << "1234567890.12345";
        // Past 15 integer digits the value switches to exponent form, rounded to 15 significant
        // digits.
        QTest::newRow("large real") << "SELECT 123456789012345678.0" << '.' << "1.23456789012346e+17";
        QTest::newRow("real with the locale's separator") << "SELECT 1500.25" << ',' << "1500,25";
        // ADAT comes from a declared date column, so its stored value is shown in the short date
        // format set in initTestCase.
        QTest::newRow("date column in the short date format")
            << "SELECT ADAT FROM eableablg1 WHERE ABLBELNR='100000000002'" << '.' << "15.07.2024";
        // The aggregate result still counts as a date of the column and keeps the date form.
        QTest::newRow("least date of a date column") << "SELECT Min(ADAT) FROM eableablg1" << '.' << "15.01.2024";
        QTest::newRow("date of a derived table's date") << "SELECT Max(d) FROM (SELECT ADAT AS d FROM eableablg1) AS x"
                                                        << '.' << "15.07.2024";
        // DateSerial rolls 30 February 2024 over to 1 March, and its result is shown as a date.
        QTest::newRow("computed date") << "SELECT DateSerial(2024, 2, 30)" << '.' << "01.03.2024";
        // ISO-looking text with no date column behind it is returned unchanged.
        QTest::newRow("undeclared ISO text stays text") << "SELECT '2024-07-15'" << '.' << "2024-07-15";
        QTest::newRow("decimal column") << "SELECT V_ZWSTAND FROM eableablg1 WHERE ABLBELNR='100000000004'"
                                        << ',' << "17,125";
    }

    // Sets the row's decimal separator, opens the query, reads the first field by its name and
    // restores '.' for the next row.
    void givesTheTextFormOfEveryType()
    {
        QFETCH(QString, sql);
        QFETCH(char, separator);
        QFETCH(QString, expected);
        setDecimalSeparator(separator);
        Dataset set(connection, "set", sql.toStdString());
        set.open();
        const std::string field = set.fieldNames().front();
        QCOMPARE(QString::fromStdString(set.fieldText(field)), expected);
        setDecimalSeparator('.');
    }

    // Each row maps stored ISO text to the text formatIsoDate must return under dd.mm.yyyy.
    void formatsDatesWithTheirTime_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date") << "2024-03-15" << "15.03.2024";
        QTest::newRow("midnight left out") << "2024-03-15 00:00:00" << "15.03.2024";
        QTest::newRow("time kept") << "2024-03-15 06:30:05" << "15.03.2024 06:30:05";
        // A T between date and time is accepted, and missing seconds are filled in as :00.
        QTest::newRow("T separator") << "2024-03-15T06:30" << "15.03.2024 06:30:00";
        // Text that is not ISO is returned unchanged.
        QTest::newRow("not a date") << "15/03/2024" << "15/03/2024";
    }

    void formatsDatesWithTheirTime()
    {
        QFETCH(QString, iso);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(formatIsoDate(iso.toStdString())), expected);
    }

    void carriesOutStatementsWithoutRowSet()
    {
        Dataset set(connection, "scratch", "DROP TABLE IF EXISTS TMP9");
        QVERIFY_THROWS_EXCEPTION(NoRowSetError, set.open());
        set.setCommandText("CREATE TABLE TMP9 (ANLAGE varchar(20))");
        QVERIFY_THROWS_EXCEPTION(NoRowSetError, set.open());
        QVERIFY(!set.isActive());
        QCOMPARE(queryRows(db, "SELECT count(*) FROM sqlite_schema WHERE name='TMP9'").at(0).at(0), "1");
        set.setCommandText("DROP TABLE TMP9");
        QVERIFY_THROWS_EXCEPTION(NoRowSetError, set.open());
        // Repeating the DROP now names a missing table, and that failure must come out as DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, set.open()); // the table is gone now: a real failure
    }

    // A failed open keeps the SQL on the error, names the missing table in the message and leaves
    // the dataset inactive.
    void rejectedQueriesCarryTheirSql()
    {
        Dataset set(connection, "set", "SELECT ANLAGE FROM nowhere");
        try {
            set.open();
            QFAIL("opened a query over a missing table");
        } catch (const DbError& e) {
            QCOMPARE(e.sql(), std::string("SELECT ANLAGE FROM nowhere"));
            QVERIFY(std::string(e.what()).find("nowhere") != std::string::npos);
        }
        QVERIFY(!set.isActive());
    }

    // Each append, setFieldText and post writes one row straight to the file. The apostrophe and
    // the empty value check that values are not cut off or lost when written.
    void appendsRowsThatAreInTheTableAtOnce()
    {
        // The table is dropped and created anew, so the test starts from an empty table.
        runSql(db, "DROP TABLE IF EXISTS TMP1; CREATE TABLE TMP1 (ANLAGE varchar(20));");
        Dataset set(connection, "ADODataSetP1", "SELECT ANLAGE FROM TMP1");
        set.open();
        QCOMPARE(set.recordCount(), 0);
        for (const char* value : {"4000000001", "O'Brien", ""}) {
            set.append();
            set.setFieldText("ANLAGE", value);
            set.post();
        }
        QCOMPARE(set.recordCount(), 3);
        QCOMPARE(set.fieldText("ANLAGE"), std::string("")); // the posted row is the current one
        const auto rows = queryRows(db, "SELECT ANLAGE FROM TMP1 ORDER BY rowid");
        QCOMPARE(rows.size(), std::size_t(3));
        QCOMPARE(rows[1][0], std::string("O'Brien"));
        // Rows the program wrote are no query's result: no digest is taken.
        QCOMPARE(set.snapshot()->digest(), std::string());
    }

    // ANLAGE is declared varchar(20): a 20-character value posts, a 21-character one makes post
    // throw, and neither the dataset nor the file gains the rejected row.
    void refusesValuesLongerThanTheDeclaredLength()
    {
        runSql(db, "DROP TABLE IF EXISTS TMP2; CREATE TABLE TMP2 (ANLAGE varchar(20));");
        Dataset set(connection, "ADODataSetP3", "SELECT ANLAGE FROM TMP2");
        set.open();
        set.append();
        set.setFieldText("ANLAGE", std::string(20, '9'));
        set.post();
        set.append();
        set.setFieldText("ANLAGE", std::string(21, '9'));
        QVERIFY_THROWS_EXCEPTION(DbError, set.post());
        QCOMPARE(set.recordCount(), 1);
        QCOMPARE(queryRows(db, "SELECT count(*) FROM TMP2").at(0).at(0), "1");
    }

    void refusesRowsOnQueriesOverMoreThanOneTable()
    {
        Dataset set(connection, "set", "SELECT ANLAGE FROM eableablg1 WHERE ABLESTYP='01'");
        set.open();
        // append must throw DbError for this query.
        QVERIFY_THROWS_EXCEPTION(DbError, set.append());
    }

    // With a limit of 2 the snapshot keeps only two rows, yet recordCount still reports all four
    // matches. Moving past the second kept row sets eof and leaves that row current.
    void aRowLimitKeepsFewRowsButCountsThemAll()
    {
        Dataset set(connection, "limited", "SELECT ABLBELNR FROM eableablg1 ORDER BY ABLBELNR");
        set.setRowLimit(2);
        set.open();
        QCOMPARE(set.recordCount(), 4);
        QCOMPARE(set.snapshot()->rowCount(), 2);
        set.next();
        set.next();
        QVERIFY(set.eof());
        QCOMPARE(set.fieldText("ABLBELNR"), std::string("100000000002"));
    }

    // Builds 10000 rows where a is i padded to 10 digits, b is i and c is i / 4.0. Zero-based row
    // 4095 holds i = 4096 and row 9999 holds i = 10000, so c is 2500.0, shown without a fraction.
    void keepsLargeResultsCompactAndIntact()
    {
        runSql(db, "CREATE TABLE big (a TEXT, b INTEGER, c REAL);"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                   "INSERT INTO big SELECT printf('%010d', i), i, i / 4.0 FROM n;");
        Dataset set(connection, "big", "SELECT a, b, c FROM big ORDER BY b");
        set.open();
        QCOMPARE(set.recordCount(), 10000);
        set.moveTo(4095);
        QCOMPARE(set.fieldText("a"), std::string("0000004096"));
        set.moveTo(4096);
        QCOMPARE(set.fieldText("b"), std::string("4097"));
        set.moveTo(9999);
        QCOMPARE(set.fieldText("c"), std::string("2500"));
        QCOMPARE(set.fieldText("a"), std::string("0000010000"));
        // Text bytes of the result: 10 + up to 5 + up to 7 a row; bound: those plus 10 bytes a value.
        std::size_t textBytes = 0;
        for (set.first(); !set.eof(); set.next())
            textBytes += set.fieldText("a").size() + set.fieldText("b").size() + set.fieldText("c").size();
        // The bound allows the result's text bytes plus 10 bytes for each of 3 values in 10000
        // rows, 300000 bytes more in all.
        QVERIFY2(set.snapshot()->memoryBytes() <= textBytes + 10 * 3 * 10000,
                 qPrintable(QString::number(set.snapshot()->memoryBytes())));
    }
};

QTEST_GUILESS_MAIN(DatasetTest)
#include "test_dataset.moc"
