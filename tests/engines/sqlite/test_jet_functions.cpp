// The Jet functions on a real SQLite connection: each case is one SELECT and
// the text of its single value. The locale is German throughout, so that the
// cases pin separators and month names.
#include "engines/JetFunctionCases.h"
#include "engines/VbaFunctionCases.h"
#include "engines/sqlite/jet/JetFunctions.h"
#include "jetsql/JetFunctionNames.h"

#include <QtTest>

#include <sqlite3.h>

using pellmor::jetsql::jetFunctionNames;
using pellmor::data::jet::registerJetFunctions;

namespace {

// The texts that value() gives for a NULL and for a failed statement come from the shared case
// headers, so the expected texts written there can name the same markers.
const QString null = QString::fromLatin1(pellmor::test::jetNull);
const QString failed = QString::fromLatin1(pellmor::test::jetFailed);

} // namespace

class JetFunctionsTest : public QObject {
    Q_OBJECT

    sqlite3* db = nullptr;

    // The single value of a query as text, <null> for NULL, <error> when the
    // statement fails.
    QString value(const QString& sql)
    {
        sqlite3_stmt* statement = nullptr;
        // When prepare fails, SQLite leaves the statement null, so the function returns without
        // calling finalize.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            return failed;
        // The result stays failed when the first step gives no row (SQLITE_DONE) or an error. Only
        // the first column of the first row is read.
        QString result = failed;
        if (sqlite3_step(statement) == SQLITE_ROW)
            result = sqlite3_column_type(statement, 0) == SQLITE_NULL
                         ? null
                         : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        // The text pointer from sqlite3_column_text is valid only until finalize, so it is copied
        // into the QString before this call.
        sqlite3_finalize(statement);
        return result;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        registerJetFunctions(db);
        // Table r gives the cases grouped rows: group a holds eight values with repeats, group b
        // holds a NULL beside 10, and group c holds one row.
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TABLE r(g TEXT, x);"
                              "INSERT INTO r VALUES ('a', 2), ('a', 4), ('a', 4), ('a', 4), ('a', 5), ('a', 5),"
                              " ('a', 7), ('a', 9), ('b', NULL), ('b', 10), ('c', 3);",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
    }

    void cleanupTestCase() { sqlite3_close(db); }

    void everyListedNameIsRegistered()
    {
        for (const std::string_view name : jetFunctionNames()) {
            const QString sql = QStringLiteral("SELECT count(*) FROM pragma_function_list WHERE name = lower('%1')")
                                    .arg(QLatin1String(name.data(), static_cast<qsizetype>(name.size())));
            QVERIFY2(value(sql) != QLatin1String("0"), name.data());
        }
    }

    void evaluates_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // The cases are shared with the test of the PostgreSQL functions.
        for (const auto& c : pellmor::test::jetFunctionCases)
            QTest::newRow(c.name) << QString::fromUtf8(c.sqlite) << QString::fromUtf8(c.expected);
        for (const auto& c : pellmor::test::vbaFunctionCases)
            QTest::newRow(c.name) << QString::fromUtf8(c.sqlite) << QString::fromUtf8(c.expected);
    }

    void evaluates()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(value(sql), expected);
    }

    void refusesWithTheReason_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("reason");
        for (const auto& c : pellmor::test::vbaRefusalCases)
            QTest::newRow(c.jet) << QString::fromUtf8(c.jet) << QString::fromUtf8(c.reason);
    }

    void refusesWithTheReason()
    {
        QFETCH(QString, sql);
        QFETCH(QString, reason);
        sqlite3_stmt* statement = nullptr;
        // The statement must prepare. The refusal has to come from the function when the statement
        // runs, not from the parser.
        QCOMPARE(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr), SQLITE_OK);
        // The step's code is kept before finalize. The connection's message is read afterwards and
        // should equal the reason given by the function.
        const int rc = sqlite3_step(statement);
        sqlite3_finalize(statement);
        QCOMPARE(rc, SQLITE_ERROR);
        QCOMPARE(QString::fromUtf8(sqlite3_errmsg(db)), reason);
    }
};

QTEST_MAIN(JetFunctionsTest)
#include "test_jet_functions.moc"
