// Jet crosstab queries on SQLite: each case is an Access-style TRANSFORM
// query over a small table of readings, run as the program runs it (the pivot
// values listed first when there is no IN list, then the crosstab itself),
// and the exact result: column names in order, then the rows, NULL as <null>.
#include "engines/DialectCases.h"
#include "engines/sqlite/SqliteTarget.h"
#include "engines/sqlite/jet/JetFunctions.h"
#include "jetsql/SqlCrosstab.h"
#include "jetsql/SqlParser.h"

#include <QtTest>

#include <sqlite3.h>

using namespace pellmor::jetsql;
using namespace pellmor::data;
using pellmor::data::jet::registerJetFunctions;

namespace {

class Database {
public:
    Database()
    {
        sqlite3_open(":memory:", &db);
        registerJetFunctions(db);
        sqlite3_exec(db, pellmor::test::crosstabReadings.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    ~Database() { sqlite3_close(db); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The column names joined by "|", then one line per row; a failing
    // statement gives the engine's message instead.
    QStringList rows(const std::string& sql) const
    {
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
        QStringList error;
        run(sql, [&out](sqlite3_stmt* statement) {
            if (sqlite3_column_type(statement, 0) == SQLITE_NULL)
                out.emplace_back(std::nullopt);
            else
                out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }, &error);
        if (error.size() > 1 || error.value(0).startsWith("error"))
            QTest::qFail(qPrintable(error.join('\n')), __FILE__, __LINE__);
        return out;
    }

private:
    template <typename Row> void run(const std::string& sql, Row row, QStringList* header) const
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            *header << "error: " + QString::fromUtf8(sqlite3_errmsg(db)) + " in " + QString::fromStdString(sql);
            return;
        }
        QStringList names;
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            names << QString::fromUtf8(sqlite3_column_name(statement, i));
        header->clear();
        *header << names.join('|');
        while (sqlite3_step(statement) == SQLITE_ROW)
            row(statement);
        sqlite3_finalize(statement);
    }

    sqlite3* db = nullptr;
};

} // namespace

class SqlCrosstabTest : public QObject {
    Q_OBJECT

private slots:
    void crosstab_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QStringList>("expected");
        for (const pellmor::test::DialectCase& c : pellmor::test::crosstabCases())
            QTest::newRow(c.name) << c.jet << c.expected;
    }
    void crosstab()
    {
        QFETCH(QString, jet);
        QFETCH(QStringList, expected);
        const ParsedStatement statement = parseSql(jet.toStdString());
        const Database db;
        std::vector<std::optional<std::string>> values;
        if (const std::optional<std::string> listing = pivotValuesQuery(statement, sqliteTarget()))
            values = db.values(*listing);
        const std::string sql = crosstabQuery(statement, values, sqliteTarget());
        QCOMPARE(db.rows(sql), expected);
    }

    // The program's own cross tab groups, pivots and takes Max of code
    // columns, which hold digits: they stay as written, so that their index
    // still serves; only the sorting of the rows ignores case, as before.
    void codeColumnsStayAsWritten()
    {
        const ParsedStatement statement = parseSql(
            "TRANSFORM Nz(Count(*), 0) AS Anzahl SELECT t.ANLAGE AS ANLAGE, Max(t.SPARTE) AS SPARTE,"
            " Count(*) AS [Total] FROM eableablg1 AS t LEFT JOIN te614 ON t.ABLESTYP = te614.ABLESART"
            " GROUP BY t.ANLAGE PIVOT t.ABLESTYP");
        const QString sql =
            QString::fromStdString(crosstabQuery(statement, {std::string("01"), std::string("02")}, sqliteTarget()));
        QVERIFY2(!sql.section(" ORDER BY ", 0, 0).contains("COLLATE"), qPrintable(sql));
    }
};

QTEST_GUILESS_MAIN(SqlCrosstabTest)
#include "test_sql_crosstab.moc"
