// pellmor-konf as the administrator runs it: the built tool in its own
// process, on konf.ini files and SQLite databases written by the test.
#include "config/ProfileFile.h"
#include "config/Scramble.h"
#include "config/Settings.h"
#include "config/StartupMessages.h"
#include "config/StoredPassword.h"
#include "config/TextDecoding.h"

#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Run = pellmor::test::ToolRun;

// Runs the tool with `input` as its standard input, which then ends.
Run runTool(const QStringList& arguments, const QByteArray& input = QByteArray(),
            const QString& program = QStringLiteral(PELLMOR_KONF_PATH))
{
    // Hands the run to the support helper, which returns the exit code and both output streams.
    // The default program is the built tool; showReadsKonfIniBesideTheTool passes the path of a
    // copy instead.
    return pellmor::test::runToolProcess(program, arguments, input);
}

// Converts through the path's narrow string, so the tool gets the path in the same bytes the test
// used to write the file.
QString pathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Copies by size, not up to the first zero byte, so the raw konf.ini contents keep every byte,
// including Windows-1252 bytes above 0x7F.
std::string bytesOf(const QByteArray& array) { return std::string(array.constData(), array.size()); }

// What show and set-password say of a konf.ini with a password that others
// than its owner may read.
QByteArray readableFileWarning(const QByteArray& path, int mode)
{
    // Eight bytes hold any mode up to 07777 printed in octal (at most four digits) plus the
    // terminating zero.
    char octal[8];
    // "%03o" pads to three digits. For example, 0640 prints as "640" and 0600 as "600", matching
    // the "chmod 600" form of the text.
    std::snprintf(octal, sizeof octal, "%03o", static_cast<unsigned>(mode));
    // Callers compare standard error against this byte for byte, so every blank and the final line
    // feed must match the tool's output exactly.
    return "pellmor-konf: warning: " + path + " holds a database password and can be read by others than its owner "
           "(mode " + octal + "); make it readable by its owner alone: chmod 600 " + path + "\n";
}

// The message as a terminal shows it: line feeds only, no trailing noise.
QByteArray terminalLine(const char* message)
{
    // Works on a copy of the constant, so the program's message itself is never changed.
    QByteArray text(message);
    // Turns each "\n\r" pair into a plain line feed. For example, "A\n\rB\n\r" becomes "A\nB\n",
    // then trimmed() gives "A\nB", and the last step makes it "A\nB\n".
    text.replace("\n\r", "\n");
    return text.trimmed() + "\n";
}

// The names in a directory, to see that no temporary file is left behind.
QStringList namesIn(const std::filesystem::path& dir)
{
    // Hidden and system entries are listed too, so a leftover whose name starts with a dot still
    // shows. The "." and ".." entries are left out, so an untouched directory holding only
    // konf.ini gives exactly {"konf.ini"}.
    return QDir(pathText(dir)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The password pellmor would take from the file.
std::string passwordIn(const std::filesystem::path& konf)
{
    // Reads the file through the program's own loader and password reader, not through the tool.
    // This lets the tests check what the program itself would use.
    return pellmor::config::readPassword(pellmor::config::ProfileFile::load(konf));
}

// What a terminal showed while the tool ran on it: the tool gets a
// pseudo-terminal as its controlling terminal and standard streams, and each
// answer is typed once the prompt before it has appeared.
struct TerminalRun {
    // Stays -1 when the child did not end through exit, for example when a signal killed it.
    int exitCode = -1;
    // Every byte read from the controlling side of the pseudo-terminal, in order. This includes
    // anything the terminal echoed and the line ends the terminal adds.
    QByteArray screen;
};

// Each pair in the dialogue is a prompt to wait for and the bytes to type once it appears. The
// pairs are handled strictly in order, and any missing prompt stops the whole test run.
TerminalRun runOnTerminal(const QStringList& arguments, const QList<QPair<QByteArray, QByteArray>>& dialogue)
{
    // All of words is built before argv takes pointers into it. A later push_back could move the
    // strings and leave those pointers dangling.
    std::vector<std::string> words{PELLMOR_KONF_PATH};
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    // execv needs the argument list to end with a null pointer.
    argv.push_back(nullptr);

    int terminal = -1;
    // The child gets the pseudo-terminal as its controlling terminal and as its three standard
    // streams. The parent gets the controlling side in terminal.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0)
        qFatal("no pseudo-terminal");
    // In the child, a failed execv ends it with 127. _exit skips the test process's exit handlers
    // and buffered output, which the child inherited.
    if (child == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    TerminalRun run;
    // Reads what the terminal shows until `wanted` has appeared after `from`
    // or, with an empty `wanted`, until the tool has closed the terminal.
    const auto readUntil = [&](const QByteArray& wanted, qsizetype from) {
        // Each wait gets its own 30 seconds, so a long dialogue does not share one deadline.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // Checks the bytes already read before reading more. This way a prompt that arrived
            // together with earlier output is found without waiting.
            if (!wanted.isEmpty() && run.screen.indexOf(wanted, from) >= 0)
                return true;
            pollfd watch{terminal, POLLIN, 0};
            // A poll timeout or an interrupted poll goes back to the deadline check, so the loop
            // never blocks past 30 seconds.
            if (::poll(&watch, 1, 100) <= 0)
                continue;
            char buffer[256];
            // Once the tool and everything else holding the terminal side have closed it, the read
            // fails. That failure counts as success only when the caller waits for the end rather
            // than for a prompt.
            const ssize_t got = ::read(terminal, buffer, sizeof buffer);
            if (got <= 0)
                return wanted.isEmpty(); // EIO: the tool has gone
            run.screen.append(buffer, got);
        }
        return false;
    };
    // Offset just past the last prompt found. The next prompt is searched only after it, so text
    // repeated from an earlier prompt cannot match twice.
    qsizetype from = 0;
    for (const auto& [prompt, answer] : dialogue) {
        if (!readUntil(prompt, from))
            qFatal("no prompt \"%s\" on the terminal: %s", prompt.constData(), run.screen.constData());
        // For example, with "New database password: " found at offset 0, the next search starts at
        // 23, the length of that prompt.
        from = run.screen.indexOf(prompt, from) + prompt.size();
        // Answers are typed as the test gives them, such as "abcdefgh\r", where the carriage
        // return stands for the Enter key.
        if (::write(terminal, answer.constData(), answer.size()) != answer.size())
            qFatal("cannot type on the terminal");
    }
    // An empty wanted means: read until the tool has closed the terminal, so the screen holds
    // everything it printed.
    if (!readUntil(QByteArray(), 0))
        qFatal("pellmor-konf did not finish");
    // The child is reaped before the terminal is closed. This way the exit status is the tool's
    // own, and the child does not linger as a zombie.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(terminal);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A database of two tables and a view, the schema the program starts from.
std::filesystem::path writeDatabase(const pellmor::test::TempDir& dir)
{
    // The schema has two tables and one view, and the show tests expect "Tables: 3" for it. Adding
    // or removing an object here changes that count.
    const auto database = dir.file("audit.db");
    pellmor::test::runSql(database, "CREATE TABLE te614 (ABLESART varchar(2), TEXT40 varchar(40));"
                                    "CREATE TABLE eableablg1 (ANLAGE varchar(20), ADAT date);"
                                    "CREATE VIEW readings AS SELECT ANLAGE FROM eableablg1;");
    return database;
}

} // namespace

// Each test slot runs the built tool as its own process, or in a shell or on a pseudo-terminal.
// Each slot named with _data fills the rows that the slot of the same name reads through QFETCH.
class TestKonf : public QObject {
    Q_OBJECT

private slots:
    // --- usage ---------------------------------------------------------------

    void wrongArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");

        // With no command at all, the tool prints usage and ends with code 2.
        QTest::newRow("no command") << QStringList();
        QTest::newRow("unknown command") << QStringList{"frob"};
        // Three words after the file name are needed: section, key and an optional default.
        QTest::newRow("get without key") << QStringList{"get", "konf.ini", "Provider"};
        // Six words: one more than a section, a key and a default allow.
        QTest::newRow("get with a fifth argument") << QStringList{"get", "konf.ini", "s", "k", "d", "x"};
        QTest::newRow("show with two files") << QStringList{"show", "a.ini", "b.ini"};
        QTest::newRow("show with a file and --konf") << QStringList{"show", "a.ini", "--konf", "b.ini"};
        QTest::newRow("show with --konf twice") << QStringList{"show", "--konf", "a.ini", "--konf", "b.ini"};
        QTest::newRow("show with --konf without value") << QStringList{"show", "--konf"};
        QTest::newRow("show with an unknown option") << QStringList{"show", "--file", "a.ini"};
        QTest::newRow("scramble without text") << QStringList{"scramble"};
        QTest::newRow("scramble with two texts") << QStringList{"scramble", "a", "b"};
        // Here "--help" after a command is an argument like any other, so the tool gives the usage
        // error rather than the help text.
        QTest::newRow("help as a command's argument is no help") << QStringList{"scramble", "--help", "x"};
        QTest::newRow("set-password without file") << QStringList{"set-password"};
        QTest::newRow("set-password with two files") << QStringList{"set-password", "a.ini", "b.ini"};
    }

    void wrongArguments()
    {
        QFETCH(QStringList, arguments);
        const Run run = runTool(arguments);
        // Wrong arguments end with code 2, print nothing on standard output, and put the usage
        // text on standard error.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains("Usage: pellmor-konf COMMAND"), run.err.constData());
    }

    void helpGoesToStandardOutput()
    {
        // Asked for help, the tool prints the usage text on standard output and ends with 0,
        // unlike a usage error.
        const Run run = runTool({"--help"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith("Usage: pellmor-konf COMMAND"));
        QVERIFY(run.out.contains("scramble TEXT"));
        QVERIFY(run.out.contains("set-password FILE"));
        QVERIFY(run.out.contains("  show [--konf FILE]\n"));
        QVERIFY(run.out.contains("[--outcome succeeded|failed] [--csv]\n"));
        // The help text ends with the meaning of exit code 2, so these checks pin both its first
        // and last lines.
        QVERIFY(run.out.endsWith("Exit code 2: wrong arguments.\n"));
        QVERIFY(run.err.isEmpty());
    }

    // --- get -----------------------------------------------------------------

    void get_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file is written
        QTest::addColumn<QStringList>("lookup");
        QTest::addColumn<QByteArray>("expected");

        // A konf.ini that does not exist is no error for get: it prints the default and ends with
        // 0.
        QTest::newRow("missing file gives the default") << QByteArray() << QStringList{"Provider", "Provider", "Fehler"}
            << QByteArray("Fehler\n");
        QTest::newRow("missing file without default gives an empty line") << QByteArray()
            << QStringList{"Provider", "Provider"} << QByteArray("\n");
        // The default is printed as typed, with its blanks and quotes. Only values read from the
        // file are trimmed and unquoted.
        QTest::newRow("missing key gives the default as given") << QByteArray("[s]\nk=1\n")
            << QStringList{"s", "j", " 'x' "} << QByteArray(" 'x' \n");
        // The section and key are matched regardless of case, and the CR LF line end is dropped.
        // The blanks around the value go first, then the enclosing double quotes, which keeps the
        // blanks inside them.
        QTest::newRow("value trimmed and unquoted") << QByteArray("[Provider]\r\nProvider = \" SQLite \" \r\n")
            << QStringList{"provider", "PROVIDER"} << QByteArray(" SQLite \n");
        // Only the first "=" splits key from value. A value starting with ";" and holding more "="
        // signs comes back whole.
        QTest::newRow("value with equals signs and semicolons") << QByteArray("[Database]\nPfad=;Data Source=a.db;x=1\n")
            << QStringList{"Database", "Pfad", "Fehler"} << QByteArray(";Data Source=a.db;x=1\n");
        // A file with bytes that are not valid UTF-8 is read as Windows-1252, and get always
        // prints UTF-8.
        QTest::newRow("Windows-1252 file comes out as UTF-8") << QByteArray("[Check]\nCheck=Pr\xFC" "fung \x80\n")
            << QStringList{"Check", "Check"} << QByteArray("Pr\xC3\xBC" "fung \xE2\x82\xAC\n");
        // Case is ignored beyond ASCII too: the upper-case name typed in UTF-8 finds the section
        // written in Windows-1252.
        QTest::newRow("non-ASCII section name typed in UTF-8") << QByteArray("[Pr\xFC" "fung]\nk=1\n")
            << QStringList{QString::fromUtf8("PR\xC3\x9C" "FUNG"), "k"} << QByteArray("1\n");
        // When a key is repeated in a section, the first value wins.
        QTest::newRow("first of repeated keys") << QByteArray("[s]\nk=1\nk=2\n") << QStringList{"s", "k"}
            << QByteArray("1\n");
    }

    void get()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, lookup);
        QFETCH(QByteArray, expected);
        const pellmor::test::TempDir dir;
        // The row's null array means no file. An empty but non-null array would still write an
        // empty konf.ini.
        if (!file.isNull())
            dir.write("konf.ini", bytesOf(file));
        // The lookup words follow "get FILE", so a row with three lookup words also passes a
        // default.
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

        // Without a konf.ini, show reports the missing provider and ends with 1. The message goes
        // to standard output.
        QTest::newRow("no file") << QByteArray() << terminalLine(pellmor::messages::kNoProvider);
        QTest::newRow("no provider") << QByteArray("[Check]\nCheck=x\n[Driver]\nDriver=y\n")
            << terminalLine(pellmor::messages::kNoProvider);
        // A Provider value of Fehler is refused like a missing provider.
        QTest::newRow("provider Fehler") << QByteArray("[Provider]\nProvider=Fehler\n")
            << terminalLine(pellmor::messages::kNoProvider);
        // An empty Provider gets past the provider check and fails later, with the message for a
        // missing connection string.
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
        // A refused configuration ends with 1, and the program's message is the whole of standard
        // output.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, expected);
    }

    // The program's message, as it would show it, and which file was missing.
    void showNamesTheKonfItCannotRead_data()
    {
        QTest::addColumn<QStringList>("words"); // KONF stands for the path
        QTest::newRow("FILE standing alone") << QStringList{"show", "KONF"};
        QTest::newRow("--konf FILE") << QStringList{"show", "--konf", "KONF"};
    }

    void showNamesTheKonfItCannotRead()
    {
        QFETCH(QStringList, words);
        const pellmor::test::TempDir dir;
        const QString konf = pathText(dir.file("konf.ini"));
        // replaceInStrings changes the fetched list in place, putting the temporary path wherever
        // KONF stood.
        const Run run = runTool(words.replaceInStrings("KONF", konf));
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, terminalLine(pellmor::messages::kNoProvider));
        // Standard error names the missing file in quotes, while standard output carries the
        // program's own message.
        QCOMPARE(run.err, "pellmor-konf: the konf.ini \"" + konf.toUtf8() + "\" does not exist.\n");
    }

    void showOpensTheDatabase()
    {
        const pellmor::test::TempDir dir;
        const auto database = writeDatabase(dir);
        const std::string stored = pellmor::config::UnscrambleText("geheim");
        // A CR LF konf.ini with every section show prints. Pfad, UID and UIPWD together give the
        // connection string; UIPWD holds a value derived from the word "geheim".
        dir.write("konf.ini", "[Datum]\r\nDatSep=/\r\n[Check]\r\nCheck=Turnusablesung\r\nCheck1=02\r\n"
                              "[Provider]\r\nProvider=SQLite\r\n[Database]\r\nPfad=;Data Source="
                                  + database.string() + "\r\n[UID]\r\nUID=;User ID=admin;Password=\r\n"
                                  "[UIPWD]\r\nUIPWD=" + stored + "\r\n");
        const Run run = runTool({"show", pathText(dir.file("konf.ini"))});
        QCOMPARE(run.exitCode, 0);
        // The connection string is the Provider value followed by the Pfad and UID pieces, each
        // starting with ";". The password is replaced by eight asterisks, whatever its length.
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
        // The plain word behind the stored value must appear nowhere in the output.
        QVERIFY(!run.out.contains("geheim"));
    }

    // A konf.ini with a password that more than its owner may read gets a
    // warning naming it and the mend; the database still opens.
    void showWarnsOfAReadablePassword_data()
    {
        QTest::addColumn<QByteArray>("pieces"); // sections added to a working konf.ini
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("warned");

        // "TNRK&;" is the stored form of "secret", per the set-password rows below.
        const QByteArray stored = "[UID]\nUID=;User ID=admin;Password=\n[UIPWD]\nUIPWD=TNRK&;\n";
        QTest::newRow("stored password, readable by all") << stored << 0644 << true;
        QTest::newRow("stored password, readable by the group") << stored << 0640 << true;
        QTest::newRow("stored password, owner alone") << stored << 0600 << false;
        // A password written in clear text in another section also counts as a stored password for
        // the warning.
        QTest::newRow("password in clear text, readable by all")
            << QByteArray("[Extend1]\nExtend1=;Password=klar\n") << 0644 << true;
        QTest::newRow("no password, readable by all") << QByteArray("[UID]\nUID=;User ID=admin\n") << 0644 << false;
        // A Password key with nothing after "=" holds no password, so a file readable by all draws
        // no warning.
        QTest::newRow("empty password pair, readable by all") << QByteArray("[UID]\nUID=;Password=\n") << 0644
                                                               << false;
    }

    void showWarnsOfAReadablePassword()
    {
        QFETCH(QByteArray, pieces);
        QFETCH(int, mode);
        QFETCH(bool, warned);
        const pellmor::test::TempDir dir;
        const auto konf = dir.write("konf.ini", "[Provider]\nProvider=SQLite\n[Database]\nPfad=;Data Source="
                                                    + writeDatabase(dir).string() + "\n" + bytesOf(pieces));
        // The mode is set after writing, so the row's bits, such as 0640, are the file's exact
        // permissions when the tool runs.
        std::filesystem::permissions(konf, static_cast<std::filesystem::perms>(mode));
        const Run run = runTool({"show", pathText(konf)});
        QCOMPARE(run.exitCode, 0);
        const QByteArray path = pathText(konf).toUtf8();
        // The warning does not change the exit code. The database opens and standard error holds
        // only the warning, or nothing.
        QCOMPARE(run.err, warned ? readableFileWarning(path, mode) : QByteArray());
    }

    void showMasksPasswords_data()
    {
        QTest::addColumn<QByteArray>("pieces"); // sections added to a working konf.ini
        QTest::addColumn<QByteArray>("shown");  // the connection string after the provider

        // "@" in the expected text stands for the database path and is replaced by it in the test.
        QTest::newRow("scrambled password") << QByteArray("[UID]\nUID=;Password=\n[UIPWD]\nUIPWD=TNRK&;\n")
            << QByteArray(";Data Source=@;Password=********");
        // As the expected strings show, pieces from Extend1 and Driver come before the Data Source
        // piece, and those from UID come after it.
        QTest::newRow("password in clear text") << QByteArray("[Extend1]\nExtend1=;Password=klartext\n")
            << QByteArray(";Password=********;Data Source=@");
        // The PWD key is matched regardless of case. The blank before "=" stays, and the value
        // after "=", with its leading blank, becomes the asterisks.
        QTest::newRow("PWD in lower case") << QByteArray("[Driver]\nDriver=;pwd = klartext\n")
            << QByteArray(";pwd =********;Data Source=@");
        // A quoted value holding ";" is masked as one value, so no piece of it is left visible.
        QTest::newRow("quoted password holding a semicolon")
            << QByteArray("[Extend1]\nExtend1=;Jet OLEDB:Database Password=\"kl;ar\"\n")
            << QByteArray(";Jet OLEDB:Database Password=********;Data Source=@");
        // An empty password is shown as it is, so "Password=" keeps no asterisks.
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
        // "klar" covers every clear-text password of the rows, including "klartext" and both
        // halves of "kl;ar".
        QVERIFY(!run.out.contains("klar"));
        QVERIFY(!run.out.contains("secret"));
    }

    // A stored password goes into the connection string whole, in quotes; a
    // password written unquoted into a piece breaks at its ";", and the
    // reader's complaint names the pair before the break, not the rest.
    void showHidesEveryPieceOfAPassword_data()
    {
        QTest::addColumn<QByteArray>("pieces");   // sections added to a working konf.ini
        QTest::addColumn<QByteArray>("password"); // stored by set-password when not empty
        QTest::addColumn<QByteArray>("shown");    // the connection string after the provider
        QTest::addColumn<QByteArray>("reason");   // empty: the database opens

        // The password holds a ";". Stored through set-password, it goes into the connection
        // string quoted and whole, so the database opens.
        QTest::newRow("stored password") << QByteArray("[UID]\nUID=;Password=\n") << QByteArray("klar;zeichen")
            << QByteArray(";Data Source=@;Password=********") << QByteArray();
        // A leading blank, inner quotes and a trailing " = " must survive quoting as well.
        QTest::newRow("stored password with quotes and blanks") << QByteArray("[UID]\nUID=;Password=\n")
            << QByteArray(" klar;\"zeichen\" = ") << QByteArray(";Data Source=@;Password=********") << QByteArray();
        // Written unquoted, the ";" ends the value, and "zeichen" is left as a piece without "=".
        // Opening then fails with that reason.
        QTest::newRow("password in clear text") << QByteArray("[Extend1]\nExtend1=;Password=klar;zeichen\n")
            << QByteArray() << QByteArray(";Password=********;Data Source=@")
            << QByteArray("Invalid connection string: a piece without \"=\" follows the value of Password");
    }

    void showHidesEveryPieceOfAPassword()
    {
        QFETCH(QByteArray, pieces);
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, shown);
        QFETCH(QByteArray, reason);
        const pellmor::test::TempDir dir;
        const QByteArray database = QByteArray::fromStdString(writeDatabase(dir).string());
        const auto konf = dir.write("konf.ini", bytesOf("[Provider]\nProvider=SQLite\n[Database]\nPfad=;Data Source="
                                                        + database + "\n" + pieces));
        if (!password.isEmpty())
            QCOMPARE(runTool({"set-password", pathText(konf)}, password + "\n" + password + "\n").exitCode, 0);
        const Run run = runTool({"show", pathText(konf)});
        // The masked line is checked whether or not the database then opens.
        const QByteArray line = "Connection string: Provider=SQLite" + QByteArray(shown).replace("@", database) + "\n";
        QVERIFY2(run.out.contains(line), run.out.constData());
        if (reason.isEmpty()) {
            QCOMPARE(run.exitCode, 0);
            QVERIFY2(run.out.contains("Database: opened\n"), run.out.constData());
        } else {
            QCOMPARE(run.exitCode, 1);
            // On failure, the connection message is followed directly by the reason line.
            QVERIFY2(run.out.contains(terminalLine(pellmor::messages::kConnectionFailure) + "Reason: " + reason + "\n"),
                     run.out.constData());
        }
        // Neither half of the password may appear on either stream, including in a failure reason.
        for (const char* piece : {"klar", "zeichen"})
            QVERIFY(!run.out.contains(piece) && !run.err.contains(piece));
    }

    void showReportsAFailedOpen_data()
    {
        QTest::addColumn<QByteArray>("databaseBytes"); // null: no database file
        QTest::addColumn<QByteArray>("provider");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("reason");

        // A missing database file is reported as an input/output failure, with the reason from the
        // database library.
        QTest::newRow("database file that does not exist") << QByteArray() << QByteArray("SQLite")
            << terminalLine(pellmor::messages::kInputOutputFailure) << QByteArray("unable to open database file");
        QTest::newRow("file that is not a database") << QByteArray("not a database, just text\n")
            << QByteArray("SQLite") << terminalLine(pellmor::messages::kDatabaseFailure)
            << QByteArray("file is not a database");
        // The reason names the unknown provider as it was written.
        QTest::newRow("unknown provider") << QByteArray() << QByteArray("Oracle")
            << terminalLine(pellmor::messages::kConnectionFailure) << QByteArray("Oracle");
        // A konf.ini from Windows that still names the Access file: the way on is the import.
        QFile access(PELLMOR_ACCESS_FIXTURES "/pivot.mdb");
        // The fixture is read while the rows are built, so a missing fixture fails the test here.
        QVERIFY(access.open(QIODevice::ReadOnly));
        QTest::newRow("Access file") << access.readAll() << QByteArray("SQLite")
            << terminalLine(pellmor::messages::kDatabaseFailure)
            << QByteArray("This is an Access database file. Import it into a database of the program with "
                          "pellmor-import access");
    }

    void showReportsAFailedOpen()
    {
        QFETCH(QByteArray, databaseBytes);
        QFETCH(QByteArray, provider);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, reason);
        const pellmor::test::TempDir dir;
        // No audit.db is written for a null row, but konf.ini still names its path.
        if (!databaseBytes.isNull())
            dir.write("audit.db", bytesOf(databaseBytes));
        dir.write("konf.ini", bytesOf("[Provider]\nProvider=" + provider + "\n[Database]\nPfad=;Data Source="
                                      + QByteArray::fromStdString(dir.file("audit.db").string()) + "\n"));
        const Run run = runTool({"show", pathText(dir.file("konf.ini"))});
        QCOMPARE(run.exitCode, 1);
        // The leading line feed makes sure the message starts a line of its own.
        QVERIFY2(run.out.contains("\n" + message), run.out.constData());
        // Takes the text after the first occurrence of the message. The "Reason: " line must
        // follow it directly.
        const QByteArray afterMessage = run.out.mid(run.out.indexOf(message) + message.size());
        QVERIFY2(afterMessage.startsWith("Reason: ") && afterMessage.contains(reason), run.out.constData());
        QVERIFY(!run.out.contains("Database: opened"));
        // The tool never creates the database it was asked to open.
        QCOMPARE(std::filesystem::exists(dir.file("audit.db")), !databaseBytes.isNull());
    }

    // A copy of the tool with no program pellmor in any of its places reads
    // the konf.ini beside itself (test_konf_places has the program's places).
    void showReadsKonfIniBesideTheTool()
    {
        const pellmor::test::TempDir dir;
        const auto database = writeDatabase(dir);
        // The copy sits in the temporary directory next to the konf.ini written below.
        const QString copy = pathText(dir.file("pellmor-konf"));
        QVERIFY(QFile::copy(QStringLiteral(PELLMOR_KONF_PATH), copy));
        dir.write("konf.ini", "[Provider]\nProvider=SQLite\n[Database]\nPfad=;Data Source=" + database.string() + "\n");
        // No file is named, so the tool must find the konf.ini beside the program it is run as,
        // here the copy.
        const Run run = runTool({"show"}, {}, copy);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("Database: opened\nTables: 3\n"), run.out.constData());
    }

    // --- scramble ------------------------------------------------------------

    // Only a password whose every stored form is too long for a konf.ini line is refused.
    void scrambleRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("why");

        // The stored form would be 2048 characters, one more than the 2047 accepted in the
        // round-trip rows.
        QTest::newRow("stored form longer than the reader returns")
            << QString::fromStdString(pellmor::config::UnscrambleText(std::string(2048, 'x')))
            << QByteArray("the password is too long: its stored form would be longer than 2047 characters, where the "
                          "reader of konf.ini cuts it");
    }

    void scrambleRefuses()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, why);
        const Run run = runTool({"scramble", text});
        // A refused password ends with 1 and prints no stored form.
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err, "pellmor-konf: this password cannot be stored: " + why + ".\n");
    }

    // Every accepted password goes into a real konf.ini, in UTF-8 and in
    // Windows-1252, and comes back through the program's reader. The file
    // holds a "Prüfung" besides: only a byte that is not UTF-8 tells that a
    // file is Windows-1252.
    void scrambleRoundTrip_data()
    {
        QTest::addColumn<QString>("password");
        // A null array means the printed form is not compared. An empty but non-null array pins an
        // empty stored form.
        QTest::addColumn<QByteArray>("stored"); // null: not pinned

        QTest::newRow("ASCII password") << QString("secret") << QByteArray("TNRK&;");
        // h (68) at position 8 becomes 68^6D = 05.
        QTest::newRow("abcdefgh, control character at the end") << QString("abcdefgh") << QByteArray("FIR]&):\x05");
        // x (78) at position 9 becomes 78^7F = 07.
        QTest::newRow("Winter#7x, control character at the end") << QString("Winter#7x")
            << QByteArray("pB_M&=~Z\x07");
        // The stored form is not pinned, so only the round trip through both file encodings is
        // checked.
        QTest::newRow("control character at the start") << QString(";Password=x") << QByteArray();
        // " (22) at position 2 becomes 22^2B = 09.
        QTest::newRow("tab inside") << QString("a\"cd") << QByteArray("F\tR]");
        QTest::newRow("blank inside") << QString("abcdeo12") << QByteArray("FIR]& l_");
        QTest::newRow("quote at one end only") << QString("abcdem") << QByteArray("FIR]&\"");
        // ¦ (A6) becomes 81, a byte the code page leaves undefined.
        QTest::newRow("undefined byte of the code page") << QString::fromUtf8("\xC2\xA6") << QByteArray("\xC2\x81");
        // ä‚ becomes the bytes C3 A9, which would read as é in a UTF-8 file.
        QTest::newRow("bytes that look like UTF-8") << QString::fromUtf8("\xC3\xA4\xE2\x80\x9A")
            << QByteArray("\xC3\x83\xC2\xA9");
        QTest::newRow("letters of the code page") << QString::fromUtf8("P\xC3\xA4ss\xE2\x82\xAC")
            << QByteArray("w\xC3\x8F" "BJ\xC3\x83");
        // An empty password has an empty stored form, pinned by the non-null empty array.
        QTest::newRow("empty password") << QString() << QByteArray("");
        // The longest stored form accepted, one character below the refused 2048.
        QTest::newRow("2047 characters") << QString::fromStdString(pellmor::config::UnscrambleText(std::string(2047, 'x')))
                                         << QByteArray(2047, 'x');
        // Scrambled texts the reader would trim or unquote go in double quotes.
        // . (2E) at position 1 becomes 2E^27 = 09.
        QTest::newRow("stored form beginning with a tab") << QString(".bcdef") << QByteArray("\"\tIR]&)\"");
        // F (46) at position 6 becomes 46^4F = 09.
        QTest::newRow("stored form ending with a tab") << QString("abcdeF") << QByteArray("\"FIR]&\t\"");
        // o (6F) at position 6 becomes 6F^4F = 20.
        QTest::newRow("stored form ending with a blank") << QString("abcdeo") << QByteArray("\"FIR]& \"");
        // 05 and m at positions 1 and 6 become quotes.
        QTest::newRow("stored form enclosed in quotes") << QString("\x05" "bcdem") << QByteArray("\"\"IR]&\"\"");
        // Those that would break the line, or read as "Fehler", take the hex form.
        // ' (27) at position 1 meets its own key byte 39 = 27.
        QTest::newRow("zero byte in the scrambled text") << QString("'abc") << QByteArray("'004A535A");
        // ! (21) at position 2 becomes 21^2B = 0A.
        QTest::newRow("line feed in the scrambled text") << QString("a!bc") << QByteArray("'460A535A");
        // < (3C) at position 3 becomes 3C^31 = 0D.
        QTest::newRow("carriage return in the scrambled text") << QString("ab<d") << QByteArray("'46490D5D");
        // The round trip asks get with the default Fehler, and show refuses that word as a
        // provider. This stored form therefore takes the hex form beginning with "'".
        QTest::newRow("scrambled text Fehler") << QString("aNYU&=") << QByteArray("'4665686C6572");
        QTest::newRow("character outside Windows-1252") << QString::fromUtf8("pa\xC5\x82")
                                                         << QByteArray("'574AF4BB");
        // Characters with meaning in connection strings and quoting. Only the round trip is
        // checked here.
        QTest::newRow("semicolon, equals sign, quotes, backslash, blanks")
            << QString::fromUtf8("a;b= 'c\"\\ d ") << QByteArray();
    }

    void scrambleRoundTrip()
    {
        QFETCH(QString, password);
        QFETCH(QByteArray, stored);
        const Run scrambled = runTool({"scramble", password});
        QCOMPARE(scrambled.exitCode, 0);
        QVERIFY(scrambled.out.endsWith('\n'));
        // Drops the single line feed the tool prints after the stored form.
        const QByteArray printed = scrambled.out.chopped(1);
        if (!stored.isNull())
            QCOMPARE(printed, stored);

        // Each password is checked in a UTF-8 file and in the same file converted to Windows-1252.
        for (const bool windows1252File : {false, true}) {
            // The UTF-8 "Prüfung" in Check makes the unconverted file UTF-8 by content, and the
            // conversion gives it a byte only Windows-1252 explains.
            std::string file = "[Check]\r\nCheck=Pr\xC3\xBC" "fung\r\n[Provider]\r\nProvider=SQLite\r\n[UIPWD]\r\nUIPWD="
                + bytesOf(printed) + "\r\n";
            if (windows1252File)
                file = pellmor::config::encodeWindows1252(file).value();
            const pellmor::test::TempDir dir;
            const auto konf = dir.write("konf.ini", file);

            // The fourth word is the default get prints when it finds no value.
            const Run read = runTool({"get", pathText(konf), "UIPWD", "UIPWD", "Fehler"});
            QCOMPARE(read.exitCode, 0);
            // get prints the value after the reader strips enclosing double quotes. For example,
            // the stored form "\"FIR]& \"" reads back as "FIR]& ". Hex forms begin with "'" and
            // are compared whole.
            const bool quoted = printed.size() >= 2 && printed.startsWith('"') && printed.endsWith('"');
            QCOMPARE(read.out, (quoted ? printed.mid(1, printed.size() - 2) : printed) + "\n");
            // The program's own reader must turn the stored form back into exactly the password
            // that was typed.
            QCOMPARE(QString::fromStdString(passwordIn(konf)), password);
        }
    }

    // --- set-password --------------------------------------------------------

    void setPasswordWritesTheFile_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("password"); // typed twice
        QTest::addColumn<QByteArray>("after");

        // abcdefgh is stored as FIR]&):<05>, TNRK&; is the stored form of "secret".
        QTest::newRow("CR LF file, key replaced")
            << QByteArray("[Provider]\r\nProvider=SQLite\r\n[UIPWD]\r\nUIPWD=TNRK&;\r\n[Check]\r\nCheck=x\r\n")
            << QByteArray("abcdefgh")
            << QByteArray("[Provider]\r\nProvider=SQLite\r\n[UIPWD]\r\nUIPWD=FIR]&):\x05\r\n[Check]\r\nCheck=x\r\n");
        // The key is matched regardless of case and its line keeps its indent, blanks and trailing
        // " \t". Only the quoted value is replaced.
        QTest::newRow("key in another case: quotes go, blanks stay")
            << QByteArray("[uipwd]\n  UiPwd = \"TNRK&;\" \t\n") << QByteArray("abcdefgh")
            << QByteArray("[uipwd]\n  UiPwd = FIR]&):\x05 \t\n");
        // A last line without a line end gets none after the change.
        QTest::newRow("key on a last line without line end") << QByteArray("[UIPWD]\r\nUIPWD=TNRK&;")
            << QByteArray("abcdefgh") << QByteArray("[UIPWD]\r\nUIPWD=FIR]&):\x05");
        // A new section and key take the file's CR LF line end, placed between the old last line
        // and them. The file still ends without one.
        QTest::newRow("missing section, file without final line end") << QByteArray("[Provider]\r\nProvider=SQLite")
            << QByteArray("abcdefgh") << QByteArray("[Provider]\r\nProvider=SQLite\r\n[UIPWD]\r\nUIPWD=FIR]&):\x05");
        QTest::newRow("missing section, LF file") << QByteArray("[Provider]\nProvider=SQLite\n")
            << QByteArray("abcdefgh") << QByteArray("[Provider]\nProvider=SQLite\n[UIPWD]\nUIPWD=FIR]&):\x05\n");
        // A file using bare CR line ends gets bare CR for the new lines.
        QTest::newRow("missing section, CR file") << QByteArray("[Provider]\rProvider=SQLite\r") << QByteArray("abcdefgh")
            << QByteArray("[Provider]\rProvider=SQLite\r[UIPWD]\rUIPWD=FIR]&):\x05\r");
        // An empty file has no line end to copy, so the new lines end with LF.
        QTest::newRow("missing section, empty file") << QByteArray("") << QByteArray("abcdefgh")
            << QByteArray("[UIPWD]\nUIPWD=FIR]&):\x05\n");
        // The key is inserted after the section's last key. The comment and the blank line before
        // the next section keep their places.
        QTest::newRow("missing key goes after the last key of its section")
            << QByteArray("[UIPWD]\r\n; note\r\nX=1\r\n\r\n[Check]\r\nCheck=x\r\n") << QByteArray("abcdefgh")
            << QByteArray("[UIPWD]\r\n; note\r\nX=1\r\nUIPWD=FIR]&):\x05\r\n\r\n[Check]\r\nCheck=x\r\n");
        // Only the first UIPWD of the first [UIPWD] section changes. Repeats of the key and of the
        // section stay.
        QTest::newRow("first of repeated sections and keys")
            << QByteArray("[UIPWD]\nUIPWD=a\nuipwd=b\n[UIPWD]\nUIPWD=c\n") << QByteArray("abcdefgh")
            << QByteArray("[UIPWD]\nUIPWD=FIR]&):\x05\nuipwd=b\n[UIPWD]\nUIPWD=c\n");
        // The hex form of the round-trip rows is written into the file as is.
        QTest::newRow("scrambled text with a line feed") << QByteArray("[UIPWD]\nUIPWD=TNRK&;\n")
            << QByteArray("a!bc") << QByteArray("[UIPWD]\nUIPWD='460A535A\n");
        // A stored form ending with a blank goes in double quotes, so the reader does not trim it.
        QTest::newRow("scrambled text ending with a blank") << QByteArray("[UIPWD]\nUIPWD=TNRK&;\n")
            << QByteArray("abcdeo") << QByteArray("[UIPWD]\nUIPWD=\"FIR]& \"\n");
        // A key before any section, a key in another section and a commented-out line all stay.
        // Only the live key in [UIPWD] changes.
        QTest::newRow("keys the reader never sees stay")
            << QByteArray("UIPWD=a\n[X]\nUIPWD=b\n[UIPWD]\n;UIPWD=c\nUIPWD=d\n") << QByteArray("abcdefgh")
            << QByteArray("UIPWD=a\n[X]\nUIPWD=b\n[UIPWD]\n;UIPWD=c\nUIPWD=FIR]&):\x05\n");
        // The unclosed "[UIPWD" line still opens the section for the program's reader, and the
        // "\r\r\n" line ends are kept as they were.
        QTest::newRow("section without its closing bracket") << QByteArray("[UIPWD\r\r\nUIPWD=TNRK&;\r\r\n")
            << QByteArray("abcdefgh") << QByteArray("[UIPWD\r\r\nUIPWD=FIR]&):\x05\r\r\n");
        // An empty password leaves "UIPWD=" with nothing after it.
        QTest::newRow("empty password") << QByteArray("[UIPWD]\nUIPWD=TNRK&;\n") << QByteArray("")
            << QByteArray("[UIPWD]\nUIPWD=\n");
        // Päss€ is stored as the code page's bytes 77 CF 42 4A C3.
        QTest::newRow("UTF-8 file gets the stored form in UTF-8")
            << QByteArray("[Check]\nCheck=Pr\xC3\xBC" "fung\n[UIPWD]\nUIPWD=x\n") << QByteArray("P\xC3\xA4ss\xE2\x82\xAC")
            << QByteArray("[Check]\nCheck=Pr\xC3\xBC" "fung\n[UIPWD]\nUIPWD=w\xC3\x8F" "BJ\xC3\x83\n");
        // The same password gets the same stored form, written in the file's own encoding: one
        // byte per character here.
        QTest::newRow("Windows-1252 file gets it in Windows-1252")
            << QByteArray("[Check]\nCheck=Pr\xFC" "fung\n[UIPWD]\nUIPWD=x\n") << QByteArray("P\xC3\xA4ss\xE2\x82\xAC")
            << QByteArray("[Check]\nCheck=Pr\xFC" "fung\n[UIPWD]\nUIPWD=w\xCF" "BJ\xC3\n");
        // Typed bytes that are not UTF-8 are read as Windows-1252, giving the same stored form as
        // the UTF-8 row above.
        QTest::newRow("password typed in Windows-1252") << QByteArray("[UIPWD]\nUIPWD=x\n")
            << QByteArray("P\xE4ss\x80") << QByteArray("[UIPWD]\nUIPWD=w\xC3\x8F" "BJ\xC3\x83\n");
        // The bytes C3 A9 of ä‚ would turn the file into UTF-8 and read as é,
        // so a file that was Windows-1252 only through its old value gets UTF-8.
        QTest::newRow("file Windows-1252 only through its old password") << QByteArray("[UIPWD]\nUIPWD=\xE4\n")
            << QByteArray("\xC3\xA4\xE2\x80\x9A") << QByteArray("[UIPWD]\nUIPWD=\xC3\x83\xC2\xA9\n");
        // A UTF-8 byte-order mark at the start of the file is kept.
        QTest::newRow("byte-order mark stays") << QByteArray("\xEF\xBB\xBF[UIPWD]\nUIPWD=x\n") << QByteArray("abcdefgh")
            << QByteArray("\xEF\xBB\xBF[UIPWD]\nUIPWD=FIR]&):\x05\n");
    }

    void setPasswordWritesTheFile()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, after);
        const pellmor::test::TempDir dir;
        const auto konf = dir.write("konf.ini", bytesOf(before));
        // As the README tells: readable by its owner alone.
        std::filesystem::permissions(konf, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        // The second answer ends with CR LF, so both line ends must be accepted from standard
        // input.
        const Run run = runTool({"set-password", pathText(konf)}, password + "\n" + password + "\r\n");
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, "The password is stored in " + pathText(konf).toUtf8() + ".\n");
        QCOMPARE(QByteArray::fromStdString(pellmor::test::readFileBytes(konf)), after);
        // decodeConfigText gives the text the typed bytes stand for, which also covers the row
        // typed in Windows-1252.
        QCOMPARE(passwordIn(konf), pellmor::config::decodeConfigText(bytesOf(password)));
        // The write leaves no temporary file beside konf.ini.
        QCOMPARE(namesIn(dir.path()), QStringList{"konf.ini"});
    }

    // The stored form is only scrambled: set-password warns as show does of
    // a file that others than its owner may read, and stores the password.
    void setPasswordWarnsOfAReadableFile_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("warned");
        QTest::newRow("readable by all") << 0644 << true;
        QTest::newRow("readable by the group") << 0640 << true;
        QTest::newRow("owner alone") << 0600 << false;
    }

    void setPasswordWarnsOfAReadableFile()
    {
        QFETCH(int, mode);
        QFETCH(bool, warned);
        const pellmor::test::TempDir dir;
        const auto konf = dir.write("konf.ini", "[Provider]\nProvider=SQLite\n");
        std::filesystem::permissions(konf, static_cast<std::filesystem::perms>(mode));
        const Run run = runTool({"set-password", pathText(konf)}, "abcdefgh\nabcdefgh\n");
        // A readable file still gets the password, and the exit code stays 0 with the warning.
        QCOMPARE(run.exitCode, 0);
        const QByteArray path = pathText(konf).toUtf8();
        QCOMPARE(run.out, "The password is stored in " + path + ".\n");
        QCOMPARE(run.err, warned ? readableFileWarning(path, mode) : QByteArray());
        QCOMPARE(passwordIn(konf), std::string("abcdefgh"));
    }

    void setPasswordRefuses_data()
    {
        QTest::addColumn<QByteArray>("before"); // null: no file
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("message"); // @ stands for the file's path

        const QByteArray konf = "[Provider]\r\nProvider=SQLite\r\n[UIPWD]\r\nUIPWD=TNRK&;\r\n";
        const QByteArray refused = "pellmor-konf: this password cannot be stored: ";
        // The text after the colon is the system's description of the failed open.
        QTest::newRow("no file") << QByteArray() << QByteArray("secret\nsecret\n")
            << QByteArray("pellmor-konf: cannot read @: No such file or directory\n");
        // When the two answers differ, the file is left untouched and the message names it.
        QTest::newRow("answers differ") << konf << QByteArray("secret\nsecreT\n")
            << QByteArray("pellmor-konf: the two passwords differ; @ is unchanged.\n");
        // A single answer and empty input both end before the second answer, with the same
        // message.
        QTest::newRow("one answer") << konf << QByteArray("secret\n")
            << QByteArray("pellmor-konf: the input ended before the password was given twice\n");
        QTest::newRow("no answer") << konf << QByteArray()
            << QByteArray("pellmor-konf: the input ended before the password was given twice\n");
        // Prüfung in UTF-8, an old password in Windows-1252: the file reads as
        // Windows-1252, and any new password would make it UTF-8.
        QTest::newRow("file mixing UTF-8 and Windows-1252")
            << QByteArray("[Check]\nCheck=Pr\xC3\xBC" "fung\n[UIPWD]\nUIPWD=\xE4\n") << QByteArray("abc\nabc\n")
            << refused + "the file is Windows-1252 only through its old password and holds UTF-8 text elsewhere, "
                         "which would read differently after the change.\n";
    }

    void setPasswordRefuses()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, message);
        const pellmor::test::TempDir dir;
        const auto konf = dir.file("konf.ini");
        // A null row means the path is named without any file existing.
        if (!before.isNull())
            dir.write("konf.ini", bytesOf(before));
        const Run run = runTool({"set-password", pathText(konf)}, input);
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err, QByteArray(message).replace("@", pathText(konf).toUtf8()));
        if (before.isNull()) {
            // The tool creates no konf.ini when none existed.
            QVERIFY(namesIn(dir.path()).isEmpty());
        } else {
            // Every refusal leaves the file byte for byte as it was, and no temporary file next to
            // it.
            QCOMPARE(QByteArray::fromStdString(pellmor::test::readFileBytes(konf)), before);
            QCOMPARE(namesIn(dir.path()), QStringList{"konf.ini"});
        }
    }

    // The package links konf.ini beside the program to /etc/pellmor/konf.ini:
    // the link stays, its target gets the password and keeps its permissions.
    void setPasswordKeepsTheLinkAndThePermissions()
    {
        const pellmor::test::TempDir dir;
        std::filesystem::create_directory(dir.file("etc"));
        std::filesystem::create_directory(dir.file("app"));
        const auto target = dir.write("etc/konf.ini", "[UIPWD]\nUIPWD=TNRK&;\n");
        // Group-readable, so the tool also warns here, but this test checks only the link, the
        // contents and the mode.
        QCOMPARE(::chmod(target.c_str(), 0640), 0);
        const auto link = dir.file("app/konf.ini");
        // The relative link is resolved from the app directory, pointing at etc/konf.ini.
        std::filesystem::create_symlink("../etc/konf.ini", link);

        const Run run = runTool({"set-password", pathText(link)}, "abcdefgh\nabcdefgh\n");
        QCOMPARE(run.exitCode, 0);
        QVERIFY(std::filesystem::is_symlink(link));
        // The link itself is not replaced by a plain file, and its target text is unchanged.
        QCOMPARE(std::filesystem::read_symlink(link), std::filesystem::path("../etc/konf.ini"));
        QCOMPARE(pellmor::test::readFileBytes(target), std::string("[UIPWD]\nUIPWD=FIR]&):\x05\n"));
        struct stat status {};
        QCOMPARE(::stat(target.c_str(), &status), 0);
        // Only the permission bits are compared, so the file-type bits of st_mode do not matter.
        QCOMPARE(status.st_mode & 07777, mode_t(0640));
        // No temporary file is left in the target's directory either.
        QCOMPARE(namesIn(dir.file("etc")), QStringList{"konf.ini"});
    }

    // A file-size limit of zero makes every write fail, also for root.
    void setPasswordThatCannotWriteLeavesTheFile()
    {
        const pellmor::test::TempDir dir;
        const std::string before = "[UIPWD]\nUIPWD=TNRK&;\n";
        const auto konf = dir.write("konf.ini", before);
        // Ignoring SIGXFSZ turns a write over the limit into a plain write error instead of a
        // kill. The limit of 0 is passed on through exec. Here "$0" and "$1" are the two words
        // given after the script.
        const QString script = "trap '' XFSZ; ulimit -f 0; exec \"$0\" set-password \"$1\"";
        QProcess process;
        // The tool's path becomes "$0" and the konf.ini path "$1" for the script.
        process.start("/bin/sh", {"-c", script, QStringLiteral(PELLMOR_KONF_PATH), pathText(konf)});
        process.write("abcdefgh\nabcdefgh\n");
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        const QByteArray err = process.readAllStandardError();
        // The reason is the system's description of the write error raised by the size limit.
        QCOMPARE(err, "pellmor-konf: cannot write " + pathText(konf).toUtf8() + ": File too large\n");
        // A failed write leaves the old contents, and no partly written or temporary file remains.
        QCOMPARE(pellmor::test::readFileBytes(konf), before);
        QCOMPARE(namesIn(dir.path()), QStringList{"konf.ini"});
    }

    void setPasswordOnATerminalShowsNoPassword()
    {
        const pellmor::test::TempDir dir;
        const auto konf = dir.write("konf.ini", "[UIPWD]\r\nUIPWD=TNRK&;\r\n");
        // Each answer is typed only once its prompt is on the screen, ending with "\r" as the
        // Enter key would.
        const TerminalRun run = runOnTerminal({"set-password", pathText(konf)},
                                              {{"New database password: ", "abcdefgh\r"},
                                               {"The same password again: ", "abcdefgh\r"}});
        QCOMPARE(run.exitCode, 0);
        // The terminal echoes typed text unless the tool turns echo off, so the password must
        // never reach the screen.
        QVERIFY2(!run.screen.contains("abcdefgh"), run.screen.constData());
        QVERIFY2(run.screen.contains("The password is stored in "), run.screen.constData());
        // The CR LF file keeps its line ends.
        QCOMPARE(pellmor::test::readFileBytes(konf), std::string("[UIPWD]\r\nUIPWD=FIR]&):\x05\r\n"));
    }
};

// Runs every slot without a GUI application. The moc include after it supplies the meta-object
// code for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestKonf)
#include "test_konf.moc"
