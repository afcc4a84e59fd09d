// pellmor-konf query as an auditor runs it: a copy of the built tool with a
// konf.ini beside it that names a real SQLite file written by the test, and
// query files written by the test. The rows expected are worked out by hand
// from the data below; only the SQL the engine gets is taken from a run of
// the program's own statement runner, since its wording is the translator's.
#include "data/Connection.h"
#include "data/StatementRun.h"
#include "engines/Engine.h"

#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

namespace {

using Run = pellmor::test::ToolRun;

QString pathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

std::string bytesOf(const QByteArray& array) { return std::string(array.constData(), array.size()); }

// One data table, "eabl 2024" (a name that needs brackets), with one
// installation whose number holds a character of two bytes; the reading
// types in te614; and 25 numbers for the row limit.
constexpr const char* kSchema = R"SQL(
CREATE TABLE te614 (ABLESART varchar(2), TEXT40 varchar(40));
INSERT INTO te614 VALUES ('01','Turnusablesung'),('02','Kontrollablesung'),('03','Zählerwechsel');
CREATE TABLE "eabl 2024" (ANLAGE varchar(10), ABLESTYP varchar(2), ADAT date);
INSERT INTO "eabl 2024" VALUES
  ('A1','01','2024-01-15'), ('A1','02','2024-03-01'), ('A1','01','2024-07-15'),
  ('A2','01','2024-02-01'), ('A2','03','2024-05-01'), ('A3','02','2024-04-01'),
  ('A4ü','01',NULL);
CREATE TABLE numbers (n integer);
WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 25) INSERT INTO numbers SELECT n FROM k;
)SQL";

// Readings of a type other than "@", counted per installation and type.
constexpr const char* kCrosstabFile = "TRANSFORM Count(*) AS N\r\n"
                                      "SELECT #.ANLAGE, Count(*) AS Total\r\n"
                                      "FROM # INNER JOIN te614 ON #.ABLESTYP = te614.ABLESART\r\n"
                                      "WHERE te614.TEXT40 <> '@'\r\n"
                                      "GROUP BY #.ANLAGE\r\n"
                                      "PIVOT te614.TEXT40\r\n";

constexpr const char* kCrosstabExpanded = "TRANSFORM Count(*) AS N\n"
                                          "SELECT [eabl 2024].ANLAGE, Count(*) AS Total\n"
                                          "FROM [eabl 2024] INNER JOIN te614 ON [eabl 2024].ABLESTYP = te614.ABLESART\n"
                                          "WHERE te614.TEXT40 <> '%TYPE%'\n"
                                          "GROUP BY [eabl 2024].ANLAGE\n"
                                          "PIVOT te614.TEXT40\n";

QByteArray crosstabExpanded(const char* type)
{
    return QByteArray(kCrosstabExpanded).replace("%TYPE%", type);
}

// How the tool labels the statements, each followed by its SQL.
QByteArray statementBlock(const std::vector<std::string>& statements)
{
    QByteArray block;
    for (std::size_t i = 0; i < statements.size(); ++i)
        block += "-- Statement " + QByteArray::number(qsizetype(i + 1)) + " sent to the engine\n"
            + QByteArray::fromStdString(statements[i]) + "\n";
    return block;
}

QByteArray firstLine(const QByteArray& text) { return text.left(text.indexOf('\n')); }

} // namespace

class TestKonfQuery : public QObject {
    Q_OBJECT

    std::optional<pellmor::test::TempDir> dir_;
    std::filesystem::path database_;
    QString tool_;

    Run query(const QStringList& arguments) const
    {
        return pellmor::test::runToolProcess(tool_, QStringList{"query"} + arguments);
    }

    QString writeQueryFile(const QString& name, const QByteArray& bytes) const
    {
        return pathText(dir_->write(name.toStdString(), bytesOf(bytes)));
    }

    // The statements the program's runner sends for the text, in its
    // engine's SQL, up to the one the engine refuses.
    std::vector<std::string> statementsSentFor(const QByteArray& jetText) const
    {
        const std::unique_ptr<pellmor::data::Engine> engine
            = pellmor::data::openEngine("Provider=SQLite", "Provider=SQLite;Data Source=" + database_.string());
        std::vector<std::string> sent;
        try {
            pellmor::data::runJetStatement(*engine, bytesOf(jetText), 20,
                                           [&sent](const std::string& sql) { sent.push_back(sql); });
        } catch (const pellmor::data::QueryTextError&) {
            throw;
        } catch (const pellmor::data::DbError&) {
        }
        return sent;
    }

private slots:
    void initTestCase()
    {
        dir_.emplace();
        database_ = dir_->file("audit.db");
        pellmor::test::runSql(database_, kSchema);
        // The tool reads konf.ini from its own directory, as the program does.
        tool_ = pathText(dir_->file("pellmor-konf"));
        QVERIFY(QFile::copy(QStringLiteral(PELLMOR_KONF_PATH), tool_));
        dir_->write("konf.ini", "[Check]\r\nCheck=Turnusablesung\r\nCheck1=01\r\n[Provider]\r\nProvider=SQLite\r\n"
                                "[Database]\r\nPfad=;Data Source=" + database_.string() + "\r\n");
        QVERIFY(QDir(pathText(dir_->path())).mkdir("folder"));
    }

    // --- a query file that runs --------------------------------------------

    void runsTheQueryFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("expanded"); // the heading and the text as printed
        QTest::addColumn<int>("statements");
        QTest::addColumn<QByteArray>("result");

        // Without Turnusablesung (01): A1 has one 02, A2 one 03, A3 one 02;
        // A4ü has only 01. The pivot columns come in the order of their texts.
        QTest::newRow("crosstab, reading type of konf.ini")
            << QByteArray(kCrosstabFile) << QStringList{"--table", "eabl 2024"}
            << "-- Query text (# = [eabl 2024], @ = Turnusablesung)\n" + crosstabExpanded("Turnusablesung") << 2
            << QByteArray("ANLAGE | Total | Kontrollablesung | Zählerwechsel\n"
                          "-------+-------+------------------+--------------\n"
                          "A1     | 1     | 1                | <null>\n"
                          "A2     | 1     | <null>           | 1\n"
                          "A3     | 1     | 1                | <null>\n"
                          "3 rows\n");
        // Without Kontrollablesung (02): A1 has two 01, A2 one 01 and one 03,
        // A4ü one 01 (its "ü" takes one place in the padding), A3 nothing.
        QTest::newRow("crosstab, --type given")
            << QByteArray(kCrosstabFile) << QStringList{"--type", "Kontrollablesung", "--table", "eabl 2024"}
            << "-- Query text (# = [eabl 2024], @ = Kontrollablesung)\n" + crosstabExpanded("Kontrollablesung") << 2
            << QByteArray("ANLAGE | Total | Turnusablesung | Zählerwechsel\n"
                          "-------+-------+----------------+--------------\n"
                          "A1     | 2     | 2              | <null>\n"
                          "A2     | 2     | 1              | 1\n"
                          "A4ü    | 1     | 1              | <null>\n"
                          "3 rows\n");
        QTest::newRow("plain SELECT: dates as the grid shows them, NULL marked")
            << QByteArray("SELECT ANLAGE, ADAT\nFROM #\nWHERE ABLESTYP = '01'\nORDER BY ANLAGE, ADAT\n")
            << QStringList{"--table", "eabl 2024"}
            << QByteArray("-- Query text (# = [eabl 2024])\n"
                          "SELECT ANLAGE, ADAT\nFROM [eabl 2024]\nWHERE ABLESTYP = '01'\nORDER BY ANLAGE, ADAT\n")
            << 1
            << QByteArray("ANLAGE | ADAT\n"
                          "-------+-----------\n"
                          "A1     | 15.01.2024\n"
                          "A1     | 15.07.2024\n"
                          "A2     | 01.02.2024\n"
                          "A4ü    | <null>\n"
                          "4 rows\n");
        // Three tenths add up to 0.30000000000000004 in a double.
        QTest::newRow("reals in 15 digits, dates computed from dates as dates")
            << QByteArray("SELECT ANLAGE, Min(ADAT) AS First, DateAdd(\"m\", 1, Max(ADAT)) AS Due, "
                          "Count(*) * 0.1 AS Tenths\nFROM #\nWHERE ANLAGE = 'A1'\nGROUP BY ANLAGE\n")
            << QStringList{"--table", "eabl 2024"}
            << QByteArray("-- Query text (# = [eabl 2024])\n"
                          "SELECT ANLAGE, Min(ADAT) AS First, DateAdd(\"m\", 1, Max(ADAT)) AS Due, "
                          "Count(*) * 0.1 AS Tenths\nFROM [eabl 2024]\nWHERE ANLAGE = 'A1'\nGROUP BY ANLAGE\n")
            << 1
            << QByteArray("ANLAGE | First      | Due        | Tenths\n"
                          "-------+------------+------------+-------\n"
                          "A1     | 15.01.2024 | 15.08.2024 | 0.3\n"
                          "1 row\n");
        // Every "#" opens a date: no data table is named, and none is asked for.
        QTest::newRow("dates only, no --table")
            << QByteArray("SELECT ANLAGE, ADAT FROM [eabl 2024]\nWHERE ADAT BETWEEN #1/1/2024# AND #3/31/2024#\n"
                          "ORDER BY ADAT\n")
            << QStringList{}
            << QByteArray("-- Query text\nSELECT ANLAGE, ADAT FROM [eabl 2024]\n"
                          "WHERE ADAT BETWEEN #1/1/2024# AND #3/31/2024#\nORDER BY ADAT\n")
            << 1
            << QByteArray("ANLAGE | ADAT\n"
                          "-------+-----------\n"
                          "A1     | 15.01.2024\n"
                          "A2     | 01.02.2024\n"
                          "A1     | 01.03.2024\n"
                          "3 rows\n");
        QTest::newRow("more rows than shown, counted all the same")
            << QByteArray("SELECT n FROM numbers ORDER BY n DESC") << QStringList{}
            << QByteArray("-- Query text\nSELECT n FROM numbers ORDER BY n DESC\n") << 1
            << QByteArray("n\n--\n25\n24\n23\n22\n21\n20\n19\n18\n17\n16\n15\n14\n13\n12\n11\n10\n9\n8\n7\n6\n"
                          "25 rows (the first 20 shown)\n");
        // Carried over from Windows: the file is decoded as the dialog decodes konf1.txt.
        QTest::newRow("Windows-1252 file")
            << QByteArray("SELECT ABLESART FROM te614 WHERE TEXT40 = 'Z\xE4hlerwechsel'\r\n") << QStringList{}
            << QByteArray("-- Query text\nSELECT ABLESART FROM te614 WHERE TEXT40 = 'Z\xC3\xA4hlerwechsel'\n") << 1
            << QByteArray("ABLESART\n--------\n03\n1 row\n");
    }

    void runsTheQueryFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, expanded);
        QFETCH(int, statements);
        QFETCH(QByteArray, result);

        const Run run = query(QStringList{writeQueryFile("query.txt", file)} + options);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        QCOMPARE(run.exitCode, 0);

        const std::vector<std::string> sent = statementsSentFor(expanded.mid(expanded.indexOf('\n') + 1));
        QCOMPARE(int(sent.size()), statements);
        QCOMPARE(run.out, expanded + statementBlock(sent) + "-- Result\n" + result);
    }

    // Trying a file never changes the database, whatever the file holds.
    void undoesWhatTheTextChanges()
    {
        const Run run = query({writeQueryFile("drop.txt", "DROP TABLE te614\n")});
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("-- Query text\nDROP TABLE te614\n"
                                     "-- Statement 1 sent to the engine\nDROP TABLE te614\n"
                                     "-- The statement returns no rows; what it changed is undone.\n"));
        QCOMPARE(pellmor::test::queryRows(database_, "SELECT count(*) FROM te614"),
                 (std::vector<std::vector<std::string>>{{"3"}}));
    }

    // --konf names another konf.ini: its reading type and its database.
    void runsOnTheKonfGiven()
    {
        const pellmor::test::TempDir other;
        const auto database = other.file("other.db");
        pellmor::test::runSql(database, "CREATE TABLE te614 (ABLESART varchar(2), TEXT40 varchar(40));"
                                        "INSERT INTO te614 VALUES ('07','Selbstablesung');");
        const auto konf = other.write("other.ini", "[Check]\r\nCheck=Selbstablesung\r\n[Provider]\r\nProvider=SQLite\r\n"
                                                   "[Database]\r\nPfad=;Data Source=" + database.string() + "\r\n");
        const QByteArray text = "SELECT ABLESART FROM te614 WHERE TEXT40 = '@'\n";
        const Run run = query({writeQueryFile("type.txt", text), "--konf", pathText(konf)});
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith("-- Query text (@ = Selbstablesung)\n"
                                    "SELECT ABLESART FROM te614 WHERE TEXT40 = 'Selbstablesung'\n"),
                 run.out.constData());
        QVERIFY2(run.out.endsWith("-- Result\nABLESART\n--------\n07\n1 row\n"), run.out.constData());
    }

    // A konf.ini that cannot be read is named, and nothing is run.
    void refusesAKonfThatCannotBeRead()
    {
        const QString missing = pathText(dir_->file("missing.ini"));
        const Run run = query({writeQueryFile("plain.txt", "SELECT 1\n"), "--konf", missing});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, "pellmor-konf: the konf.ini \"" + missing.toUtf8() + "\" does not exist.\n");
        QCOMPARE(run.out, QByteArray());
    }

    // --- a query file that fails ---------------------------------------------

    void unreadableTextIsPointedAt()
    {
        // Line 2 starts with a tab and holds two more; "#" grows by ten
        // characters and "ä" is one character of two bytes, so the second AND
        // stands at column 47 of the text the engine would get, and the tab
        // after "ä" must stay the third character from the caret.
        const QByteArray file = "SELECT ANLAGE, ADAT\r\n\tFROM #\tWHERE ANLAGE = 'Zähler'\tAND AND ABLESTYP = '01'\r\n";
        const Run run = query({writeQueryFile("unreadable.txt", file), "--table", "eabl 2024"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(!run.out.contains("-- Statement"), run.out.constData());
        const QList<QByteArray> lines = run.err.split('\n');
        QCOMPARE(lines.size(), 4); // three lines and the end of the last one
        QVERIFY2(lines[0].startsWith("pellmor-konf: The query cannot be read: line 2, column 47: "), lines[0]);
        QCOMPARE(lines[1], QByteArray("\tFROM [eabl 2024]\tWHERE ANLAGE = 'Zähler'\tAND AND ABLESTYP = '01'"));
        QCOMPARE(lines[2], "\t" + QByteArray(16, ' ') + "\t" + QByteArray(23, ' ') + "\t" + QByteArray(4, ' ') + "^");
        QVERIFY(lines[3].isEmpty());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");    // the FILE, in the test's folder
        QTest::addColumn<QByteArray>("file"); // null: nothing is written
        QTest::addColumn<QByteArray>("error"); // all of stderr; FILE stands for the path

        QTest::newRow("table the engine does not know")
            << "unknown.txt" << QByteArray("SELECT *\nFROM nosuch\n")
            << QByteArray("pellmor-konf: the engine refused statement 1: no such table: nosuch [engine code 1]\n");
        QTest::newRow("missing file") << "missing.txt" << QByteArray()
            << QByteArray("pellmor-konf: the query file \"FILE\" does not exist.\n");
        QTest::newRow("folder") << "folder" << QByteArray()
            << QByteArray("pellmor-konf: the query file \"FILE\" is a directory.\n");
    }

    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, error);
        const QString path = file.isNull() ? pathText(dir_->file(name.toStdString())) : writeQueryFile(name, file);
        const Run run = query({path});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QByteArray(error).replace("FILE", path.toUtf8()));
        // A file that was read is shown, then what reached the engine before it refused.
        const QByteArray expected = file.isNull()
            ? QByteArray()
            : "-- Query text\n" + file + statementBlock(statementsSentFor(file));
        QCOMPARE(run.out, expected);
    }

    // --- wrong arguments -----------------------------------------------------

    void wrongArguments_data()
    {
        QTest::addColumn<QStringList>("arguments"); // CROSS stands for a query file holding "#"
        QTest::addColumn<QByteArray>("why");

        QTest::newRow("no file") << QStringList{} << QByteArray("wrong number of arguments for query");
        QTest::newRow("eight words") << QStringList{"CROSS", "--table", "t", "--type", "x", "--konf", "k", "y"}
                                     << QByteArray("wrong number of arguments for query");
        QTest::newRow("options only") << QStringList{"--table", "t"}
                                      << QByteArray("query needs the FILE of the query text");
        QTest::newRow("two files") << QStringList{"CROSS", "CROSS"}
                                   << QByteArray("query takes one FILE, not \"CROSS\" besides");
        QTest::newRow("--table without value") << QStringList{"CROSS", "--table"}
                                               << QByteArray("--table needs a value");
        QTest::newRow("--type twice") << QStringList{"CROSS", "--type", "a", "--type", "b"}
                                      << QByteArray("--type given twice");
        QTest::newRow("--konf twice") << QStringList{"CROSS", "--konf", "a.ini", "--konf", "b.ini"}
                                      << QByteArray("one konf.ini at a time: \"a.ini\" was given before \"--konf b.ini\"");
        QTest::newRow("--konf without value") << QStringList{"CROSS", "--konf"} << QByteArray("--konf needs a value");
        QTest::newRow("unknown option") << QStringList{"CROSS", "--tabel", "t"}
                                        << QByteArray("unknown option \"--tabel\" for query");
        // The dialogs take the table selected in the check dialog; here there is none.
        QTest::newRow("# without --table") << QStringList{"CROSS", "--type", "x"}
            << QByteArray("the query text holds \"#\", the data table: name it with --table TABLE");
    }

    void wrongArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, why);
        const QString cross = writeQueryFile("cross.txt", kCrosstabFile);
        arguments.replaceInStrings("CROSS", cross);
        const Run run = query(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.out.isEmpty(), run.out.constData());
        QCOMPARE(firstLine(run.err), "pellmor-konf: " + QByteArray(why).replace("CROSS", cross.toUtf8()));
        QVERIFY2(run.err.contains("\nUsage: pellmor-konf COMMAND"), run.err.constData());
        QVERIFY2(run.err.contains("  query FILE [--table TABLE] [--type TEXT] [--konf FILE]\n"), run.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestKonfQuery)
#include "test_konf_query.moc"
