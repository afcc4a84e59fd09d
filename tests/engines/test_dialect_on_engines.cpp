// Every dialect case on both engines: the same Access-style query, sent
// through the program's own statement runner, must give the same column
// names and the same rows on the embedded engine and on the PostgreSQL
// server (the postgres_server fixture). What SQLite itself answers is pinned
// by test_sql_translate and test_sql_crosstab; here the server must agree.
#include "data/StatementRun.h"
#include "engines/ConnectionString.h"
#include "engines/CaseInsensitiveGroupingCases.h"
#include "engines/DialectCases.h"
#include "engines/VbaDialectCases.h"
#include "engines/LikeListCases.h"
#include "engines/TextConversionCases.h"
#include "engines/ValueText.h"
#include "engines/postgres/PostgresDialect.h"
#include "engines/postgres/PostgresEngine.h"
#include "engines/sqlite/SqliteEngine.h"
#include "jetsql/SqlParser.h"
#include "jetsql/SqlTranslate.h"
#include "support/PgServer.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <QtTest>

using namespace pellmor::data;
using pellmor::test::DialectCase;
using pellmor::test::PgServer;

namespace {

// The result as the tests of the cases write it, from the snapshot the
// program shows: names joined by "|", then the rows, NULL as <null>.
QStringList rowsOf(Engine& engine, const QString& jet)
{
    std::unique_ptr<Snapshot> snapshot;
    try {
        snapshot = runJetStatement(engine, jet.toStdString());
    } catch (const std::exception& error) {
        return {QStringLiteral("error: ") + QString::fromUtf8(error.what())};
    }
    if (!snapshot)
        return {QStringLiteral("no rows")};
    QStringList out;
    QStringList names;
    for (const Snapshot::Column& column : snapshot->columns())
        names << QString::fromStdString(column.name);
    out << names.join('|');
    for (int r = 0; r < snapshot->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < snapshot->columnCount(); ++c)
            row << (snapshot->type(r, c) == ValueType::Null ? QStringLiteral("<null>")
                                                            : QString::fromStdString(snapshot->text(r, c)));
        out << row.join('|');
    }
    return out;
}

// A fixture written for SQLite, for the server: a quoted name that could be
// written without quotes is made in lower case, as the server folds such a
// name in every query.
QString serverFixture(QString fixture)
{
    static const QRegularExpression plainQuoted(QStringLiteral("\"([A-Za-z_][A-Za-z0-9_]*)\""));
    QString out;
    qsizetype at = 0;
    for (auto match = plainQuoted.globalMatch(fixture); match.hasNext();) {
        const auto m = match.next();
        out += fixture.mid(at, m.capturedStart() - at) + '"' + m.captured(1).toLower() + '"';
        at = m.capturedEnd();
    }
    return out + fixture.mid(at);
}

} // namespace

class DialectOnEnginesTest : public QObject {
    Q_OBJECT

private:
    std::optional<PgServer> server_;
    std::string database_;
    std::unique_ptr<PostgresEngine> server;
    int schemas_ = 0;

    void addCases(const std::vector<DialectCase>& cases, bool crosstab)
    {
        for (const DialectCase& c : cases)
            QTest::newRow(c.name) << (crosstab ? pellmor::test::crosstabReadings : c.fixture) << c.jet;
    }

    // What the embedded engine and the server give for the case: the file
    // a fresh one, the server's tables in a schema of their own on one
    // connection.
    std::pair<QStringList, QStringList> onBothEngines(const QString& fixture, const QString& jet)
    {
        const pellmor::test::TempDir dir;
        const auto file = dir.file("cases.db");
        // A file with a header even when the case needs no table.
        pellmor::test::runSql(file, "PRAGMA user_version = 1;" + fixture.toStdString());
        SqliteEngine embedded(file);
        QStringList onFile = rowsOf(embedded, jet);

        const std::string schema = "case_" + std::to_string(++schemas_);
        server_->exec(database_, "CREATE SCHEMA " + schema + "; SET search_path = " + schema + ";"
                                     + serverFixture(fixture).toStdString());
        server->run("SET search_path = " + schema);
        return {onFile, rowsOf(*server, jet)};
    }

private slots:
    void initTestCase()
    {
        server_ = PgServer::fromFixture();
        database_ = server_->createDatabase();
        server = std::make_unique<PostgresEngine>(ConnectionString::parse(server_->connectionString(database_)));
        setShortDateFormat(kProgramShortDateFormat);
        setDecimalSeparator('.');
    }

    void sameResultOnBothEngines_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("jet");
        addCases(pellmor::test::queryCases(), false);
        addCases(pellmor::test::vbaDialectCases(), false);
        addCases(pellmor::test::likeListCases(), false);
        addCases(pellmor::test::crosstabCases(), true);
        addCases(pellmor::test::textConversionCases(), false);
    }

    void sameResultOnBothEngines()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, jet);

        const auto [expected, got] = onBothEngines(fixture, jet);
        QVERIFY2(!expected.value(0).startsWith("error:"), qPrintable(expected.join('\n')));
        QVERIFY2(!got.value(0).startsWith("error:"), qPrintable(got.join('\n')));
        QCOMPARE(got, expected);
    }

    // Where Jet tells text apart without regard to case, both engines give
    // the case's own rows, not merely the same ones.
    void ignoreCaseAsJetOnBothEngines_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QStringList>("expected");
        for (const DialectCase& c : pellmor::test::caseInsensitiveGroupingCases())
            QTest::newRow(c.name) << c.fixture << c.jet << c.expected;
    }

    void ignoreCaseAsJetOnBothEngines()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, jet);
        QFETCH(QStringList, expected);

        const auto [onFile, onServer] = onBothEngines(fixture, jet);
        QCOMPARE(onFile.join('\n'), expected.join('\n'));
        QCOMPARE(onServer.join('\n'), expected.join('\n'));
    }

    // A written pattern without a list goes to the server as ILIKE, whose
    // prefix the planner reads for an index made for patterns
    // (text_pattern_ops), which an administrator may add for such queries.
    void plainPrefixPatternKeepsTheIndex()
    {
        server_->exec(database_, "CREATE TABLE public.prefixed(anlage text, v integer);"
                                 "INSERT INTO public.prefixed SELECT lpad(g::text, 6, '0'), g"
                                 " FROM generate_series(1, 5000) AS g;"
                                 "CREATE INDEX prefixed_anlage ON public.prefixed(anlage text_pattern_ops);"
                                 "ANALYZE public.prefixed;");
        const std::string sql = pellmor::jetsql::translateFor(
            pellmor::jetsql::parseSql("SELECT v FROM prefixed WHERE ANLAGE LIKE '0040%'"), postgresTarget());
        QCOMPARE(QString::fromStdString(sql).section(" WHERE ", 1),
                 QStringLiteral("\"anlage\" ILIKE '0040%' ESCAPE ''"));
        QString plan;
        for (const auto& row : server_->rows(database_, "EXPLAIN " + sql))
            plan += QString::fromStdString(row.front()) + '\n';
        QVERIFY2(plan.contains("Index"), qPrintable(plan));
    }

    // A pattern Access refuses fails the statement on both engines, with
    // the reason; never a silent no-match.
    void refusedOnBothEngines_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("reason");
        for (const DialectCase& c : pellmor::test::likeRefusalCases())
            QTest::newRow(c.name) << c.fixture << c.jet << c.expected.value(0);
        for (const DialectCase& c : pellmor::test::textConversionFailures())
            QTest::newRow(c.name) << c.fixture << c.jet << c.expected.value(0);
        // A name that is no column is an error, never the text of the name.
        const QString products = "CREATE TABLE Products (ProductName TEXT, \"Qty Purchased\" INTEGER);"
                                 "INSERT INTO Products VALUES ('Chai', 39), ('Chang', 17);";
        const QString unknown = "no column, table or saved query named ";
        QTest::newRow("a bracketed name that is no column")
            << products << "SELECT ProductName, [Qty Sold] FROM Products" << unknown + "[Qty Sold]";
        QTest::newRow("such a name in a condition")
            << products << "SELECT ProductName FROM Products WHERE [Qty Sold] > 0" << unknown + "[Qty Sold]";
        QTest::newRow("such a name in an expression")
            << products << "SELECT [Qty Purchased] - [Qty Sold] AS [Qty On Hand] FROM Products"
            << unknown + "[Qty Sold]";
        QTest::newRow("a misspelt plain name") << products << "SELECT productnam FROM Products"
                                               << unknown + "[productnam]";
    }

    void refusedOnBothEngines()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, jet);
        QFETCH(QString, reason);

        const auto [onFile, onServer] = onBothEngines(fixture, jet);
        for (const QString& text : {onFile.join('\n'), onServer.join('\n')})
            QVERIFY2(text.startsWith("error:") && text.contains(reason), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(DialectOnEnginesTest)
#include "test_dialect_on_engines.moc"
