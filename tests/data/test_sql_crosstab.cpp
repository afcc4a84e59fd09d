// Jet crosstab queries on SQLite: each case is an Access-style TRANSFORM
// query over a small table of readings, run as the program runs it (the pivot
// values listed first when there is no IN list, then the crosstab itself),
// and the exact result: column names in order, then the rows, NULL as <null>.
#include "data/dialect/JetFunctions.h"
#include "data/dialect/SqlCrosstab.h"
#include "data/dialect/SqlParser.h"

#include <QtTest>

#include <sqlite3.h>

using namespace pellmor::data::dialect;

namespace {

// Installations and their readings: the type code TYP (NULL for two), the
// unit KIND in mixed case, the value V and the reading date ADAT.
const char* const readings =
    "CREATE TABLE readings(ANLAGE TEXT, TYP TEXT, KIND TEXT, V INTEGER, ADAT TEXT);"
    "INSERT INTO readings VALUES ('A1', '01', 'kWh', 10, '2023-01-05'), ('A1', '02', 'abc', 5, '2023-06-01'),"
    " ('A1', NULL, 'kWh', 3, '2024-01-01'), ('A2', '01', 'Zed', 7, '2023-02-01'),"
    " ('A2', '01', 'B', 1, '2024-03-01'), ('A3', '02', 'abc', 2, '2024-04-01'),"
    " ('A3', NULL, 'B', 4, '2023-05-05');";

// Owns one in-memory SQLite connection per test row. The Jet functions are registered before the
// readings table is made, so each case starts from the same seven rows.
class Database {
public:
    Database()
    {
        sqlite3_open(":memory:", &db);
        // Registration comes before any statement runs, so crosstab SQL that calls Jet functions
        // such as Nz, CLng or Format resolves on this connection.
        registerJetFunctions(db);
        // The fixture is a single script of several statements; sqlite3_exec runs them in order on
        // this connection.
        sqlite3_exec(db, readings, nullptr, nullptr, nullptr);
    }
    ~Database() { sqlite3_close(db); }
    // Copying is deleted because two copies would both close the same handle in the destructor.
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The column names joined by "|", then one line per row; a failing
    // statement gives the engine's message instead.
    QStringList rows(const std::string& sql) const
    {
        // run writes the header line into out before the lambda appends the rows, so the header
        // stays first. When prepare fails, out holds only the error line.
        QStringList out;
        run(sql, [&out](sqlite3_stmt* statement) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                row << (sqlite3_column_type(statement, i) == SQLITE_NULL
                            ? QStringLiteral("<null>")
                            : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i))));
            out << row.join('|');
        }, &out);
        return out;
    }

    // The first column of every row as text, nullopt for NULL.
    std::vector<std::optional<std::string>> values(const std::string& sql) const
    {
        std::vector<std::optional<std::string>> out;
        // The header line, or the error text, goes here instead of into out. A query that prepares
        // therefore leaves exactly one entry here.
        QStringList error;
        run(sql, [&out](sqlite3_stmt* statement) {
            if (sqlite3_column_type(statement, 0) == SQLITE_NULL)
                out.emplace_back(std::nullopt);
            else
                out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }, &error);
        // More than one entry, or an entry starting with "error", means the listing query did not
        // prepare. The failure is recorded with the engine's message and the listing SQL.
        if (error.size() > 1 || error.value(0).startsWith("error"))
            QTest::qFail(qPrintable(error.join('\n')), __FILE__, __LINE__);
        return out;
    }

private:
    // rows and values both use this. It prepares the statement, puts either an error line or the
    // joined column names into *header, then hands each stepped row to the callback. header is
    // cleared first so that only the names precede the rows; for rows() it is the same list the
    // callback appends to.
    template <typename Row> void run(const std::string& sql, Row row, QStringList* header) const
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            *header << "error: " + QString::fromUtf8(sqlite3_errmsg(db)) + " in " + QString::fromStdString(sql);
            return;
        }
        QStringList names;
        // Column names come from the prepared statement, so the header exists even when the query
        // yields no rows.
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            names << QString::fromUtf8(sqlite3_column_name(statement, i));
        header->clear();
        *header << names.join('|');
        // Stepping stops at SQLITE_DONE and at any runtime error alike. A runtime error therefore
        // shows as fewer rows, not as a message.
        while (sqlite3_step(statement) == SQLITE_ROW)
            row(statement);
        sqlite3_finalize(statement);
    }

    // Opened in the constructor and closed in the destructor.
    sqlite3* db = nullptr;
};

} // namespace

class SqlCrosstabTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a TRANSFORM with its exact output in rows() format: the header, then one line
    // per group. For example, under "Sum, empty cells NULL", A2 has two '01' readings (7 and 1),
    // so its 01 cell is 8; it has none under NULL or '02', so both of those cells are <null>.
    void crosstab_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QStringList>("expected");
        // The NULL TYP heads a column named "<>", placed first among the pivot columns. Total
        // comes from the SELECT list and stands before them. A1 has one reading each under NULL,
        // '01' and '02', hence 3|1|1|1.
        QTest::newRow("Count(*) with a total, NULL heading <> first, '01' keeps its zero")
            << "TRANSFORM Count(*) AS n SELECT ANLAGE, Count(*) AS [Total] FROM readings GROUP BY ANLAGE PIVOT TYP"
            << QStringList{"ANLAGE|Total|<>|01|02", "A1|3|1|1|1", "A2|2|<null>|2|<null>", "A3|2|1|<null>|1"};
        QTest::newRow("Sum, empty cells NULL")
            << "TRANSFORM Sum(V) SELECT ANLAGE FROM readings GROUP BY ANLAGE PIVOT TYP"
            << QStringList{"ANLAGE|<>|01|02", "A1|3|10|5", "A2|<null>|8|<null>", "A3|4|<null>|2"};
        QTest::newRow("Nz(Sum(V),0) fills empty cells")
            << "TRANSFORM Nz(Sum([V]),0) SELECT ANLAGE FROM readings GROUP BY ANLAGE PIVOT TYP"
            << QStringList{"ANLAGE|<>|01|02", "A1|3|10|5", "A2|0|8|0", "A3|4|0|2"};
        QTest::newRow("Nz(Count(*),0) gives 0 for an empty cell, a number pivot")
            << "TRANSFORM Nz(Count(*),0) SELECT ANLAGE FROM readings GROUP BY ANLAGE PIVOT V \\ 5"
            << QStringList{"ANLAGE|0|1|2", "A1|1|1|1", "A2|1|1|0", "A3|2|0|0"};
        // With an IN list the headings are exactly the listed values, in order. '09' gets a column
        // with no data, and the '01' and NULL readings fall in no cell. Total still counts every
        // reading of its group.
        QTest::newRow("IN list: a value without data, unlisted data in no cell, totals of all records")
            << "TRANSFORM Count(*) SELECT ANLAGE, Count(*) AS Total FROM readings GROUP BY ANLAGE"
               " PIVOT TYP IN ('02', '09')"
            << QStringList{"ANLAGE|Total|02|09", "A1|3|1|<null>", "A2|2|<null>|<null>", "A3|2|1|<null>"};
        // Columns keep the spelling written in the IN list. 'KWH' gathers A1's two kWh readings,
        // 10 and 3, into 13.
        QTest::newRow("IN list matches text without regard to case")
            << "TRANSFORM Sum(V) SELECT ANLAGE FROM readings GROUP BY ANLAGE PIVOT KIND IN ('KWH', \"zed\")"
            << QStringList{"ANLAGE|KWH|zed", "A1|13|<null>", "A2|<null>|7", "A3|<null>|<null>"};
        // Headings sort without regard to case: abc, B, kWh, Zed. A binary sort would put B and
        // Zed before abc.
        QTest::newRow("text headings ordered without regard to case")
            << "TRANSFORM Sum(V) SELECT ANLAGE FROM readings GROUP BY ANLAGE PIVOT KIND"
            << QStringList{"ANLAGE|abc|B|kWh|Zed", "A1|5|<null>|13|<null>", "A2|<null>|1|<null>|7",
                           "A3|2|4|<null>|<null>"};
        // V > 4 keeps only 10, 5 and 7, so the NULL heading and the whole A3 row vanish. DESC then
        // puts A2 first.
        QTest::newRow("WHERE limits rows and headings, ORDER BY sorts the rows")
            << "TRANSFORM Count(*) SELECT ANLAGE FROM readings WHERE V > 4 GROUP BY ANLAGE ORDER BY ANLAGE DESC"
               " PIVOT TYP"
            << QStringList{"ANLAGE|01|02", "A2|1|<null>", "A1|1|1"};
        // HAVING keeps only A1, whose sum is 3+10+5 = 18; A2's is 8 and A3's is 6. The <> column
        // stays because headings come from all records. Each cell doubles one reading: 3, 10 and 5
        // give 6, 20 and 10. The trailing semicolon is accepted.
        QTest::newRow("a wrapped aggregate, HAVING keeps groups, the headings from all records")
            << "TRANSFORM CLng(Avg(V) * 2) SELECT ANLAGE FROM readings GROUP BY ANLAGE HAVING Sum(V) > 10 PIVOT TYP;"
            << QStringList{"ANLAGE|<>|01|02", "A1|6|20|10"};
        // Format(ADAT,"yyyy") yields the year as text, so A1's 2023 readings, 10 and 5, add up to
        // 15.
        QTest::newRow("PIVOT over the year of the reading date")
            << "TRANSFORM Sum(V) SELECT ANLAGE FROM readings GROUP BY ANLAGE PIVOT Format(ADAT,\"yyyy\")"
            << QStringList{"ANLAGE|2023|2024", "A1|15|3", "A2|7|1", "A3|4|2"};
    }
    // Follows the program's two steps. When pivotValuesQuery returns a listing, its values are
    // fetched first and passed to crosstabQuery. Otherwise values stays empty.
    void crosstab()
    {
        QFETCH(QString, jet);
        QFETCH(QStringList, expected);
        const ParsedStatement statement = parseSql(jet.toStdString());
        // A fresh database for each row, so no case sees another's tables.
        const Database db;
        std::vector<std::optional<std::string>> values;
        if (const std::optional<std::string> listing = pivotValuesQuery(statement))
            values = db.values(*listing);
        const std::string sql = crosstabQuery(statement, values);
        QCOMPARE(db.rows(sql), expected);
    }
};

QTEST_GUILESS_MAIN(SqlCrosstabTest)
#include "test_sql_crosstab.moc"
