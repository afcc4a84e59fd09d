// The connection string, the choice of engine and how open failures are
// sorted into their three kinds, on real files.
#include "data/Connection.h"
#include "engines/ConnectionString.h"
#include "engines/DbError.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QtTest>

using namespace pellmor::data;
using pellmor::test::TempDir;

// Registers ErrorKind with Qt's meta-type system so it can serve as a typed QTest data column and
// be read back with QFETCH in sortsOpenFailuresIntoKinds.
Q_DECLARE_METATYPE(ErrorKind)

class ConnectionTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a connection string, the key to look up in it and the value the lookup must
    // return.
    void parsesConnectionStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // "<none>" when the key is absent

        QTest::newRow("plain pair") << "Data Source=/srv/a.db" << "data source" << "/srv/a.db";
        QTest::newRow("keys ignore case") << "DATA SOURCE=/srv/a.db" << "Data Source" << "/srv/a.db";
        QTest::newRow("blanks around") << "  Provider = SQLite ; Data Source = x.db " << "provider" << "SQLite";
        // A semicolon inside double quotes belongs to the value and does not end the pair.
        QTest::newRow("double quotes keep ;") << "Data Source=\"/a;b.db\";Mode=1" << "data source" << "/a;b.db";
        QTest::newRow("single quotes") << "Data Source='/a b.db'" << "data source" << "/a b.db";
        // Two double quotes inside a double-quoted value stand for one literal quote, so the value
        // a""b reads as a"b.
        QTest::newRow("doubled quote inside") << "Data Source=\"a\"\"b\"" << "data source" << "a\"b";
        // Keys compare without case, so A and a are the same key, and the first value given is the
        // one kept.
        QTest::newRow("first of duplicates wins") << "A=1;a=2" << "a" << "1";
        QTest::newRow("empty pieces between separators") << ";;Provider=SQLite;;" << "provider" << "SQLite";
        QTest::newRow("missing key") << "Provider=SQLite" << "data source" << "<none>";
        QTest::newRow("empty value") << "Password=" << "password" << "";
    }

    void parsesConnectionStrings()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // The lookup result is tested for presence and then dereferenced, so an absent key is told
        // apart from a present empty value.
        const auto value = ConnectionString::parse(text.toStdString()).value(key.toStdString());
        QCOMPARE(value ? QString::fromStdString(*value) : QString("<none>"), expected);
    }

    void rejectsMalformedConnectionStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("unterminated quote") << "Data Source=\"/a.db";
        QTest::newRow("pair without =") << "Provider=SQLite;garbage";
        QTest::newRow("text after closing quote") << "Data Source=\"a\"b";
    }

    // parse must throw for each row; returning normally reaches QFAIL, and any throw must carry
    // ErrorKind::Other.
    void rejectsMalformedConnectionStrings()
    {
        QFETCH(QString, text);
        try {
            ConnectionString::parse(text.toStdString());
            QFAIL("parsed a malformed connection string");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), ErrorKind::Other);
        }
    }

    void providerNameDropsThePrefix()
    {
        // The Provider= prefix is dropped whatever the case of the key, and a bare prefix leaves
        // empty text.
        QCOMPARE(providerName("Provider=SQLite"), std::string("SQLite"));
        QCOMPARE(providerName("provider=Microsoft.Jet.OLEDB.4.0"), std::string("Microsoft.Jet.OLEDB.4.0"));
        QCOMPARE(providerName("Provider="), std::string());
    }

    void sortsOpenFailuresIntoKinds_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("file"); // written by the test: "missing", "text", "directory", "empty-name"
        QTest::addColumn<ErrorKind>("kind");

        QTest::newRow("missing file is input/output") << "SQLite" << "missing" << ErrorKind::InputOutput;
        QTest::newRow("directory is input/output") << "SQLite" << "directory" << ErrorKind::InputOutput;
        QTest::newRow("text file is not a database") << "SQLite" << "text" << ErrorKind::Database;
        // The file is a valid database here, so the open fails on the provider name alone.
        QTest::newRow("unknown provider is other") << "Oracle.Magic" << "good" << ErrorKind::Other;
        // The path stays empty for this row, and the connection string names no Data Source at
        // all.
        QTest::newRow("no data source is other") << "SQLite" << "empty-name" << ErrorKind::Other;
    }

    // Builds the file kind the row names inside a fresh temporary directory, then expects open to
    // throw a DbError of the expected kind with a non-empty message and to leave the connection
    // closed.
    void sortsOpenFailuresIntoKinds()
    {
        QFETCH(QString, provider);
        QFETCH(QString, file);
        QFETCH(ErrorKind, kind);
        TempDir dir;
        std::string path;
        if (file == "missing")
            path = dir.file("absent.db").string();
        else if (file == "directory")
            path = dir.path().string();
        else if (file == "text")
            path = dir.write("notes.db", std::string(4096, 'x')).string();
        else if (file == "good") {
            path = dir.file("good.db").string();
            pellmor::test::runSql(path, "CREATE TABLE t (a)");
        }
        Connection connection;
        connection.setProvider("Provider=" + provider.toStdString());
        connection.setConnectionString(file == "empty-name" ? "Mode=Share" : "Data Source=" + path);
        try {
            connection.open();
            QFAIL("the open succeeded");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), kind);
            QVERIFY(!std::string(e.what()).empty());
        }
        QVERIFY(!connection.isConnected());
        QVERIFY(!std::filesystem::exists(dir.file("absent.db"))); // never creates a database
    }

    // The provider is named as the Jet OLE DB engine, yet the file is SQLite. The expected list
    // holds the tables and the view in creation order; the index, sqlite_sequence from
    // AUTOINCREMENT and sqlite_stat1 from ANALYZE must not appear.
    void opensListsTablesAndCloses()
    {
        TempDir dir;
        const auto db = dir.file("audit.db");
        pellmor::test::runSql(db, "CREATE TABLE eableablg1 (ANLAGE, ABLESTYP);"
                                  "CREATE TABLE ids (id INTEGER PRIMARY KEY AUTOINCREMENT, v);"
                                  "INSERT INTO ids (v) VALUES (1);"
                                  "CREATE VIEW eview AS SELECT * FROM eableablg1;"
                                  "CREATE INDEX ix ON eableablg1 (ANLAGE);"
                                  "ANALYZE;");
        Connection connection;
        connection.setProvider("Provider=Microsoft.Jet.OLEDB.4.0");
        // The path is wrapped in double quotes, so any semicolon or blank in the temporary path
        // stays part of the value.
        connection.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + db.string() + "\"");
        connection.open();
        QVERIFY(connection.isConnected());
        const std::vector<std::string> expected{"eableablg1", "ids", "eview"};
        QCOMPARE(connection.tableNames(), expected);

        // Changing the connection string while connected must throw.
        QVERIFY_THROWS_EXCEPTION(DbError, connection.setConnectionString("x"));
        // Clearing the connected flag closes the connection, so the close that follows finds
        // nothing open.
        connection.setConnected(false);
        connection.close(); // harmless when closed
        QVERIFY(!connection.isConnected());
        // Listing tables on a closed connection must throw instead of returning an empty list.
        QVERIFY_THROWS_EXCEPTION(DbError, connection.tableNames());
    }
};

QTEST_GUILESS_MAIN(ConnectionTest)
#include "test_connection.moc"
