// pellmor-konf as the administrator runs it: the built tool in its own
// process, on konf.ini files and SQLite databases written by the test.
#include "config/ProfileFile.h"
#include "config/Scramble.h"
#include "config/Settings.h"
#include "config/StartupMessages.h"
#include "config/TextDecoding.h"

#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <string>

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runTool(const QStringList& arguments, const QString& program = QStringLiteral(PELLMOR_KONF_PATH))
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        qFatal("pellmor-konf did not start");
    // A guard against a hanging tool, not a measure of its speed.
    if (!process.waitForFinished(60000))
        qFatal("pellmor-konf did not finish");
    Run run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QString pathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

std::string bytesOf(const QByteArray& array) { return std::string(array.constData(), array.size()); }

// The message as a terminal shows it: line feeds only, no trailing noise.
QByteArray terminalLine(const char* message)
{
    QByteArray text(message);
    text.replace("\n\r", "\n");
    return text.trimmed() + "\n";
}

// A database of two tables and a view, the schema the program starts from.
std::filesystem::path writeDatabase(const pellmor::test::TempDir& dir)
{
    const auto database = dir.file("audit.db");
    pellmor::test::runSql(database, "CREATE TABLE te614 (ABLESART varchar(2), TEXT40 varchar(40));"
                                    "CREATE TABLE eableablg1 (ANLAGE varchar(20), ADAT date);"
                                    "CREATE VIEW readings AS SELECT ANLAGE FROM eableablg1;");
    return database;
}

} // namespace

class TestKonf : public QObject {
    Q_OBJECT

private slots:
    // --- usage ---------------------------------------------------------------

    void wrongArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("no command") << QStringList();
        QTest::newRow("unknown command") << QStringList{"frob"};
        QTest::newRow("get without key") << QStringList{"get", "konf.ini", "Provider"};
        QTest::newRow("get with a fifth argument") << QStringList{"get", "konf.ini", "s", "k", "d", "x"};
        QTest::newRow("show with two files") << QStringList{"show", "a.ini", "b.ini"};
        QTest::newRow("scramble without text") << QStringList{"scramble"};
        QTest::newRow("scramble with two texts") << QStringList{"scramble", "a", "b"};
        QTest::newRow("help as a command's argument is no help") << QStringList{"scramble", "--help", "x"};
    }

    void wrongArguments()
    {
        QFETCH(QStringList, arguments);
        const Run run = runTool(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains("Usage: pellmor-konf COMMAND"), run.err.constData());
    }

    void helpGoesToStandardOutput()
    {
        const Run run = runTool({"--help"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith("Usage: pellmor-konf COMMAND"));
        QVERIFY(run.out.contains("scramble TEXT"));
        QVERIFY(run.err.isEmpty());
    }

    // --- get -----------------------------------------------------------------

    void get_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file is written
        QTest::addColumn<QStringList>("lookup");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("missing file gives the default") << QByteArray() << QStringList{"Provider", "Provider", "Fehler"}
            << QByteArray("Fehler\n");
        QTest::newRow("missing file without default gives an empty line") << QByteArray()
            << QStringList{"Provider", "Provider"} << QByteArray("\n");
        QTest::newRow("missing key gives the default as given") << QByteArray("[s]\nk=1\n")
            << QStringList{"s", "j", " 'x' "} << QByteArray(" 'x' \n");
        QTest::newRow("value trimmed and unquoted") << QByteArray("[Provider]\r\nProvider = \" SQLite \" \r\n")
            << QStringList{"provider", "PROVIDER"} << QByteArray(" SQLite \n");
        QTest::newRow("value with equals signs and semicolons") << QByteArray("[Database]\nPfad=;Data Source=a.db;x=1\n")
            << QStringList{"Database", "Pfad", "Fehler"} << QByteArray(";Data Source=a.db;x=1\n");
        QTest::newRow("Windows-1252 file comes out as UTF-8") << QByteArray("[Check]\nCheck=Pr\xFC" "fung \x80\n")
            << QStringList{"Check", "Check"} << QByteArray("Pr\xC3\xBC" "fung \xE2\x82\xAC\n");
        QTest::newRow("non-ASCII section name typed in UTF-8") << QByteArray("[Pr\xFC" "fung]\nk=1\n")
            << QStringList{QString::fromUtf8("PR\xC3\x9C" "FUNG"), "k"} << QByteArray("1\n");
        QTest::newRow("first of repeated keys") << QByteArray("[s]\nk=1\nk=2\n") << QStringList{"s", "k"}
            << QByteArray("1\n");
    }

    void get()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, lookup);
        QFETCH(QByteArray, expected);
        const pellmor::test::TempDir dir;
        if (!file.isNull())
            dir.write("konf.ini", bytesOf(file));
        const Run run = runTool(QStringList{"get", pathText(dir.file("konf.ini"))} + lookup);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, expected);
        QVERIFY(run.err.isEmpty());
    }

    // --- show ----------------------------------------------------------------

    void showRefusesABadConfiguration_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file is written
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("no file") << QByteArray() << terminalLine(pellmor::messages::kNoProvider);
        QTest::newRow("no provider") << QByteArray("[Check]\nCheck=x\n[Driver]\nDriver=y\n")
            << terminalLine(pellmor::messages::kNoProvider);
        QTest::newRow("provider Fehler") << QByteArray("[Provider]\nProvider=Fehler\n")
            << terminalLine(pellmor::messages::kNoProvider);
        QTest::newRow("empty provider") << QByteArray("[Provider]\nProvider=\n")
            << terminalLine(pellmor::messages::kNoConnectionString);
    }

    void showRefusesABadConfiguration()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, expected);
        const pellmor::test::TempDir dir;
        if (!file.isNull())
            dir.write("konf.ini", bytesOf(file));
        const Run run = runTool({"show", pathText(dir.file("konf.ini"))});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, expected);
    }

    void showOpensTheDatabase()
    {
        const pellmor::test::TempDir dir;
        const auto database = writeDatabase(dir);
        const std::string stored = pellmor::config::UnscrambleText("geheim");
        dir.write("konf.ini", "[Datum]\r\nDatSep=/\r\n[Check]\r\nCheck=Turnusablesung\r\nCheck1=02\r\n"
                              "[Provider]\r\nProvider=SQLite\r\n[Database]\r\nPfad=;Data Source="
                                  + database.string() + "\r\n[UID]\r\nUID=;User ID=admin;Password=\r\n"
                                  "[UIPWD]\r\nUIPWD=" + stored + "\r\n");
        const Run run = runTool({"show", pathText(dir.file("konf.ini"))});
        QCOMPARE(run.exitCode, 0);
        const QByteArray expected = "Date separator: /\n"
                                    "CheckTypeText: Turnusablesung\n"
                                    "CheckTypeCode: 02\n"
                                    "Provider: Provider=SQLite\n"
                                    "Connection string: Provider=SQLite;Data Source="
            + QByteArray::fromStdString(database.string())
            + ";User ID=admin;Password=********\n"
              "Database: opened\n"
              "Tables: 3\n";
        QCOMPARE(run.out, expected);
        QVERIFY(!run.out.contains("geheim"));
    }

    void showMasksPasswords_data()
    {
        QTest::addColumn<QByteArray>("pieces"); // sections added to a working konf.ini
        QTest::addColumn<QByteArray>("shown");  // the connection string after the provider

        QTest::newRow("scrambled password") << QByteArray("[UID]\nUID=;Password=\n[UIPWD]\nUIPWD=TNRK&;\n")
            << QByteArray(";Data Source=@;Password=********");
        QTest::newRow("password in clear text") << QByteArray("[Extend1]\nExtend1=;Password=klartext\n")
            << QByteArray(";Password=********;Data Source=@");
        QTest::newRow("PWD in lower case") << QByteArray("[Driver]\nDriver=;pwd = klartext\n")
            << QByteArray(";pwd =********;Data Source=@");
        QTest::newRow("quoted password holding a semicolon")
            << QByteArray("[Extend1]\nExtend1=;Jet OLEDB:Database Password=\"kl;ar\"\n")
            << QByteArray(";Jet OLEDB:Database Password=********;Data Source=@");
        QTest::newRow("empty password stays visible") << QByteArray("[Extend1]\nExtend1=;Password=\n")
            << QByteArray(";Password=;Data Source=@");
        QTest::newRow("other values stay") << QByteArray("[UID]\nUID=;User ID=admin\n")
            << QByteArray(";Data Source=@;User ID=admin");
    }

    void showMasksPasswords()
    {
        QFETCH(QByteArray, pieces);
        QFETCH(QByteArray, shown);
        const pellmor::test::TempDir dir;
        const QByteArray database = QByteArray::fromStdString(writeDatabase(dir).string());
        dir.write("konf.ini", bytesOf("[Provider]\nProvider=SQLite\n[Database]\nPfad=;Data Source=" + database
                                      + "\n" + pieces));
        const Run run = runTool({"show", pathText(dir.file("konf.ini"))});
        QCOMPARE(run.exitCode, 0);
        const QByteArray line = "Connection string: Provider=SQLite" + QByteArray(shown).replace("@", database) + "\n";
        QVERIFY2(run.out.contains(line), run.out.constData());
        QVERIFY(!run.out.contains("klar"));
        QVERIFY(!run.out.contains("secret"));
    }

    void showReportsAFailedOpen_data()
    {
        QTest::addColumn<QByteArray>("databaseBytes"); // null: no database file
        QTest::addColumn<QByteArray>("provider");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("reason");

        QTest::newRow("database file that does not exist") << QByteArray() << QByteArray("SQLite")
            << terminalLine(pellmor::messages::kInputOutputFailure) << QByteArray("unable to open database file");
        QTest::newRow("file that is not a database") << QByteArray("not a database, just text\n")
            << QByteArray("SQLite") << terminalLine(pellmor::messages::kDatabaseFailure)
            << QByteArray("file is not a database");
        QTest::newRow("unknown provider") << QByteArray() << QByteArray("Oracle")
            << terminalLine(pellmor::messages::kConnectionFailure) << QByteArray("Oracle");
    }

    void showReportsAFailedOpen()
    {
        QFETCH(QByteArray, databaseBytes);
        QFETCH(QByteArray, provider);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, reason);
        const pellmor::test::TempDir dir;
        if (!databaseBytes.isNull())
            dir.write("audit.db", bytesOf(databaseBytes));
        dir.write("konf.ini", bytesOf("[Provider]\nProvider=" + provider + "\n[Database]\nPfad=;Data Source="
                                      + QByteArray::fromStdString(dir.file("audit.db").string()) + "\n"));
        const Run run = runTool({"show", pathText(dir.file("konf.ini"))});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.contains("\n" + message), run.out.constData());
        const QByteArray afterMessage = run.out.mid(run.out.indexOf(message) + message.size());
        QVERIFY2(afterMessage.startsWith("Reason: ") && afterMessage.contains(reason), run.out.constData());
        QVERIFY(!run.out.contains("Database: opened"));
        // The tool never creates the database it was asked to open.
        QCOMPARE(std::filesystem::exists(dir.file("audit.db")), !databaseBytes.isNull());
    }

    void showReadsKonfIniBesideTheTool()
    {
        const pellmor::test::TempDir dir;
        const auto database = writeDatabase(dir);
        const QString copy = pathText(dir.file("pellmor-konf"));
        QVERIFY(QFile::copy(QStringLiteral(PELLMOR_KONF_PATH), copy));
        dir.write("konf.ini", "[Provider]\nProvider=SQLite\n[Database]\nPfad=;Data Source=" + database.string() + "\n");
        const Run run = runTool({"show"}, copy);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("Database: opened\nTables: 3\n"), run.out.constData());
    }

    // --- scramble ------------------------------------------------------------

    void scrambleRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("why");

        QTest::newRow("character outside Windows-1252") << QString::fromUtf8("pa\xC5\x82") << QByteArray("no Windows-1252 byte");
        // ; (3B) at position 1 becomes 3B^39 = 1C.
        QTest::newRow("stored form with a control character") << QString(";Password=x")
            << QByteArray("control character U+001C at position 1");
        // o (6F) at position 6 becomes 6F^79 = 20, a blank the reader would trim.
        QTest::newRow("stored form ending with a blank") << QString("abcdeo") << QByteArray("blank");
        // 05 and m at positions 1 and 6 become quotes: "IR]&" would lose them.
        QTest::newRow("stored form enclosed in quotes") << QString("\x05" "bcdem") << QByteArray("quotes");
        QTest::newRow("stored form longer than the reader returns")
            << QString::fromStdString(pellmor::config::UnscrambleText(std::string(2048, 'x')))
            << QByteArray("longer than 2047 characters");
    }

    void scrambleRefuses()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, why);
        const Run run = runTool({"scramble", text});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(why), run.err.constData());
    }

    void scrambleRoundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("windows1252File");

        QTest::newRow("ASCII password, UTF-8 file") << QString("secret") << false;
        QTest::newRow("letters of the code page, UTF-8 file") << QString::fromUtf8("p\xC3\xA4ss\xE2\x82\xAC") << false;
        QTest::newRow("letters of the code page, Windows-1252 file") << QString::fromUtf8("p\xC3\xA4ss\xE2\x82\xAC") << true;
        QTest::newRow("empty password") << QString() << false;
        QTest::newRow("2047 characters") << QString::fromStdString(pellmor::config::UnscrambleText(std::string(2047, 'x')))
                                         << false;
    }

    void scrambleRoundTrip()
    {
        QFETCH(QString, password);
        QFETCH(bool, windows1252File);
        const Run scrambled = runTool({"scramble", password});
        QCOMPARE(scrambled.exitCode, 0);
        QVERIFY(scrambled.out.endsWith('\n'));
        const std::string stored = bytesOf(scrambled.out.chopped(1));

        std::string file = "[Provider]\r\nProvider=SQLite\r\n[UIPWD]\r\nUIPWD=" + stored + "\r\n";
        if (windows1252File)
            file = pellmor::config::encodeWindows1252(file).value();
        const pellmor::test::TempDir dir;
        const auto konf = dir.write("konf.ini", file);

        const Run read = runTool({"get", pathText(konf), "UIPWD", "UIPWD", "Fehler"});
        QCOMPARE(read.exitCode, 0);
        QCOMPARE(read.out, QByteArray::fromStdString(stored + "\n"));
        const std::string clear = pellmor::config::UnscrambleText(stored);
        QCOMPARE(QString::fromStdString(clear), password);
        QCOMPARE(pellmor::config::readSettings(pellmor::config::ProfileFile::load(konf)).settings.uipwd, clear);
    }
};

QTEST_GUILESS_MAIN(TestKonf)
#include "test_konf.moc"
