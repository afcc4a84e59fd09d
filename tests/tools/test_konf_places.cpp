// Where pellmor-konf looks for the konf.ini the program pellmor reads: the
// built tool copied into the layouts it runs in (the package's, a copy on the
// path, the build tree), each with a program pellmor (a stand-in: the tool
// only looks for the file) and a konf.ini in the program's folder; and what it
// says when that konf.ini cannot be read. The tool's --konf FILE goes first.
#include "config/StartupMessages.h"

#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include <QTest>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

using Run = pellmor::test::ToolRun;

QString pathText(const fs::path& path) { return QString::fromStdString(path.string()); }

// The places of one layout, relative to the test's folder.
struct Layout {
    fs::path tool;          // the tool as it is run
    fs::path installedTool; // where the file lies when the tool is run through a link; else empty
    fs::path program;       // the folder that holds pellmor and its konf.ini; empty: none does
};

void makeExecutable(const fs::path& file)
{
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                              | fs::perms::others_read | fs::perms::others_exec);
}

// Puts the tool (and the link to it) and the program's stand-in in place.
void build(const pellmor::test::TempDir& dir, const Layout& layout)
{
    const fs::path tool = dir.file(layout.tool.string());
    const fs::path file = layout.installedTool.empty() ? tool : dir.file(layout.installedTool.string());
    fs::create_directories(file.parent_path());
    fs::copy_file(PELLMOR_KONF_PATH, file);
    if (file != tool) {
        fs::create_directories(tool.parent_path());
        fs::create_symlink(file.lexically_relative(tool.parent_path()), tool);
    }
    if (!layout.program.empty()) {
        fs::create_directories(dir.file(layout.program.string()));
        makeExecutable(dir.write((layout.program / "pellmor").string(), "#!/bin/sh\nexit 0\n"));
    }
}

// A database of one table and a konf.ini naming it, at the given place.
void writeKonf(const pellmor::test::TempDir& dir, const fs::path& konf, const std::string& table)
{
    const fs::path database = dir.file(table + ".db");
    pellmor::test::runSql(database, "CREATE TABLE " + table + " (ANLAGE varchar(10));");
    dir.write(konf.string(), "[Check]\r\nCheck=Turnusablesung\r\n[Provider]\r\nProvider=SQLite\r\n[Database]\r\n"
                             "Pfad=;Data Source=" + database.string() + "\r\n");
}

// What the database of the konf.ini read holds, as query shows it.
QByteArray tablesSeenBy(const fs::path& tool, const pellmor::test::TempDir& dir, const QStringList& options = {})
{
    const fs::path queryFile = dir.write("tables.txt", "SELECT name FROM sqlite_master WHERE type = 'table'\n");
    const Run run = pellmor::test::runToolProcess(pathText(tool), QStringList{"query", pathText(queryFile)} + options);
    if (run.exitCode != 0)
        return "exit code " + QByteArray::number(run.exitCode) + ": " + run.err;
    const QList<QByteArray> lines = run.out.split('\n');
    // The result's one row stands two lines before the count.
    return lines.size() >= 4 ? lines[lines.size() - 3] : run.out;
}

} // namespace

class TestKonfPlaces : public QObject {
    Q_OBJECT

private slots:
    void findsTheProgramsKonf_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("installedTool");
        QTest::addColumn<QString>("program");

        // The package: /usr/bin/pellmor-konf links to the tool beside the program.
        QTest::newRow("installed, run through the link on the path")
            << "usr/bin/pellmor-konf" << "usr/lib/pellmor/pellmor-konf" << "usr/lib/pellmor";
        QTest::newRow("installed, run in the program's folder")
            << "usr/lib/pellmor/pellmor-konf" << "" << "usr/lib/pellmor";
        QTest::newRow("a copy in a bin folder beside lib/pellmor")
            << "usr/local/bin/pellmor-konf" << "" << "usr/local/lib/pellmor";
        // tools/run-demo.sh: build/tools/konf/pellmor-konf, the program in build/app.
        QTest::newRow("the build tree") << "build/tools/konf/pellmor-konf" << "" << "build/app";
        QTest::newRow("the build tree, through a link on the path")
            << "home/bin/pellmor-konf" << "build/tools/konf/pellmor-konf" << "build/app";
    }

    void findsTheProgramsKonf()
    {
        QFETCH(QString, tool);
        QFETCH(QString, installedTool);
        QFETCH(QString, program);
        const pellmor::test::TempDir dir;
        build(dir, {tool.toStdString(), installedTool.toStdString(), program.toStdString()});
        writeKonf(dir, fs::path(program.toStdString()) / "konf.ini", "eprogram");
        // A konf.ini beside a tool that is not beside the program is not the program's.
        if (installedTool.isEmpty() && fs::path(tool.toStdString()).parent_path() != program.toStdString())
            writeKonf(dir, fs::path(tool.toStdString()).parent_path() / "konf.ini", "ebesidetool");
        const fs::path run = dir.file(tool.toStdString());

        QCOMPARE(tablesSeenBy(run, dir), QByteArray("eprogram"));
        const Run shown = pellmor::test::runToolProcess(pathText(run), {"show"});
        QCOMPARE(shown.exitCode, 0);
        QVERIFY2(shown.out.contains("Database: opened\nTables: 1\n"), shown.out.constData());
        const Run history = pellmor::test::runToolProcess(pathText(run), {"history"});
        QCOMPARE(history.exitCode, 0);
        QCOMPARE(history.out, QByteArray("The audit trail is empty: no step has been recorded in this database.\n"));

        // --konf names another, whatever the program reads.
        writeKonf(dir, "other.ini", "eother");
        QCOMPARE(tablesSeenBy(run, dir, {"--konf", pathText(dir.file("other.ini"))}), QByteArray("eother"));
    }

    // The package's konf.ini is a link to /etc/pellmor/konf.ini, which the
    // administrator writes; until then each command names the file it could
    // not read and the option that names another.
    void namesTheProgramsKonfWhenItCannotBeRead()
    {
        const pellmor::test::TempDir dir;
        build(dir, {"usr/bin/pellmor-konf", "usr/lib/pellmor/pellmor-konf", "usr/lib/pellmor"});
        fs::create_symlink("../../../etc/pellmor/konf.ini", dir.file("usr/lib/pellmor/konf.ini"));
        const QString tool = pathText(dir.file("usr/bin/pellmor-konf"));
        const QByteArray expected = "pellmor-konf: the konf.ini of the program pellmor, \""
                                    + pathText(dir.file("usr/lib/pellmor/konf.ini")).toUtf8()
                                    + "\", is a link to ../../../etc/pellmor/konf.ini, which does not exist. Name "
                                      "another with --konf FILE.\n";

        const Run history = pellmor::test::runToolProcess(tool, {"history"});
        QCOMPARE(history.exitCode, 1);
        QCOMPARE(history.err, expected);
        QCOMPARE(history.out, QByteArray());

        const Run query = pellmor::test::runToolProcess(tool, {"query", pathText(dir.write("q.txt", "SELECT 1\n"))});
        QCOMPARE(query.exitCode, 1);
        QCOMPARE(query.err, expected);
        QCOMPARE(query.out, QByteArray());

        // show says what the program would say, then which file was missing.
        const Run shown = pellmor::test::runToolProcess(tool, {"show"});
        QCOMPARE(shown.exitCode, 1);
        QVERIFY2(shown.out.startsWith(QByteArray(pellmor::messages::kNoProvider).trimmed()), shown.out.constData());
        QCOMPARE(shown.err, expected);
    }

    // No program in any of the places: the konf.ini beside the tool, and the
    // message says so.
    void withoutTheProgramReadsTheKonfBesideTheTool()
    {
        const pellmor::test::TempDir dir;
        build(dir, {"tools/pellmor-konf", "", ""});
        const Run run = pellmor::test::runToolProcess(pathText(dir.file("tools/pellmor-konf")), {"history"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, "pellmor-konf: the konf.ini \"" + pathText(dir.file("tools/konf.ini")).toUtf8()
                              + "\" does not exist. The program pellmor was found neither beside this tool nor in "
                                "its installed or built folder, so that is the konf.ini beside the tool; name the "
                                "one to read with --konf FILE.\n");
        writeKonf(dir, "tools/konf.ini", "ebesidetool");
        QCOMPARE(tablesSeenBy(dir.file("tools/pellmor-konf"), dir), QByteArray("ebesidetool"));
    }

    // A file named pellmor that cannot be run is not the program.
    void aProgramThatCannotRunIsNoProgram()
    {
        const pellmor::test::TempDir dir;
        build(dir, {"usr/lib/pellmor/pellmor-konf", "", ""});
        dir.write("usr/lib/pellmor/pellmor", "not a program");
        const Run run = pellmor::test::runToolProcess(pathText(dir.file("usr/lib/pellmor/pellmor-konf")), {"history"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("The program pellmor was found neither"), run.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestKonfPlaces)
#include "test_konf_places.moc"
