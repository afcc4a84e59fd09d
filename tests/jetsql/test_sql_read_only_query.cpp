// Which statements count as queries that only read, for texts others wrote:
// the refusals with the place of what breaks the rule, then the queries that
// pass with the tables they name.
#include "jetsql/SqlParser.h"
#include "jetsql/SqlReadOnlyQuery.h"

#include <QtTest>

using namespace pellmor::jetsql;

// Each data row goes through the parser and the read-only judgement, checking the refusal text
// and, for accepted queries, the list of tables the query names.
class TestSqlReadOnlyQuery : public QObject {
    Q_OBJECT

private slots:
    void judgesTheStatement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("tables");
        // An empty refusal means the query is accepted. A refusal gives line and column, both
        // counted from 1. Statements other than queries are reported at column 1.
        QTest::newRow("a drop") << "DROP TABLE TMP1" << "line 1, column 1, a DROP statement" << QStringList{};
        QTest::newRow("a create") << "CREATE TABLE TMP1 (ANLAGE varchar(20))"
                                  << "line 1, column 1, a CREATE statement" << QStringList{};
        // The column points at the function's name: "SELECT " takes seven characters, so
        // pg_terminate_backend starts at column 8.
        QTest::newRow("a server function")
            << "SELECT pg_terminate_backend(42)"
            << "line 1, column 8, the function pg_terminate_backend, neither Jet's nor a standard aggregate"
            << QStringList{};
        // Counting through "SELECT a FROM t UNION SELECT " puts lo_export at column 30, so the
        // union's second part is checked too.
        QTest::newRow("in the second part of a union")
            << "SELECT a FROM t UNION SELECT lo_export(1, 'x') FROM u"
            << "line 1, column 30, the function lo_export, neither Jet's nor a standard aggregate" << QStringList{};
        QTest::newRow("in a join's condition")
            << "SELECT t.a FROM t INNER JOIN u ON t.a = Upper(u.a)"
            << "line 1, column 41, the function Upper, neither Jet's nor a standard aggregate" << QStringList{};
        QTest::newRow("in the crosstab's pivot")
            << "TRANSFORM Count(*) SELECT a FROM t GROUP BY a PIVOT version()"
            << "line 1, column 53, the function version, neither Jet's nor a standard aggregate" << QStringList{};
        // Here the column points at CAST itself rather than the type name.
        QTest::newRow("a cast to a type of no one's dialect")
            << "SELECT CAST(a AS regproc) FROM t" << "line 1, column 8, a CAST to regproc, not a type of Jet's"
            << QStringList{};

        QTest::newRow("Jet's functions and the aggregates, in any case of letters")
            << "SELECT IIF(a > 1, nz(b, 0), 0), sum(c), Avg(c), COUNT(*), Min(d), Max(d), StDev(c) FROM t GROUP BY a, b"
            << "" << QStringList{"t"};
        // The second part's "T" adds no entry, so a table named twice in different case is listed
        // once, under its first spelling, in order of first appearance.
        QTest::newRow("a union of derived tables and subqueries")
            << "SELECT x.a FROM (SELECT a FROM t WHERE a IN (SELECT a FROM u)) AS x UNION ALL "
               "SELECT CStr(a) FROM T WHERE Exists (SELECT 1 FROM v)"
            << "" << QStringList{"t", "u", "v"};
        QTest::newRow("a crosstab over joined tables")
            << "TRANSFORM Sum(e.ZW) SELECT e.ANLAGE FROM (e LEFT JOIN te614 ON e.T = te614.T) "
               "GROUP BY e.ANLAGE PIVOT Format(e.D, 'yyyy') IN ('2023', '2024')"
            << "" << QStringList{"e", "te614"};
        // A type with a length, such as varchar(20), is accepted alongside a bare one.
        QTest::newRow("a cast to Jet's types") << "SELECT CAST(a AS varchar(20)), CAST(b AS Long) FROM t" << ""
                                               << QStringList{"t"};
    }

    void judgesTheStatement()
    {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QFETCH(QStringList, tables);
        const ReadOnlyQuery judged = readOnlyQuery(parseSql(text.toStdString()));
        QCOMPARE(QString::fromStdString(judged.refusal), refusal);
        // Tables are compared only for accepted queries; a refused one's list goes unchecked.
        if (refusal.isEmpty()) {
            QStringList named;
            for (const std::string& table : judged.tables)
                named << QString::fromStdString(table);
            QCOMPARE(named, tables);
        }
    }
};

// GUILESS runs the tests without a widget application.
QTEST_GUILESS_MAIN(TestSqlReadOnlyQuery)
#include "test_sql_read_only_query.moc"
