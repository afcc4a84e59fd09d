// The README's examples of pellmor-konf show, query and history, run as
// written in the demo folder that tools/run-demo.sh sets up: a build tree in
// miniature (the built tool copied to build/tools/konf, a stand-in for the
// program in build/app), pellmor-demo-db --setup build/app, and the README's
// own lines given to a shell there with the tool's folder on the path, after
// the steps of an auditor's day: a check run and a details query that failed.
#include "check/CheckQueries.h"
#include "config/ProfileFile.h"
#include "config/Settings.h"
#include "data/Connection.h"
#include "data/StatementRun.h"
#include "engines/Snapshot.h"
#include "trail/HistoryTrail.h"
#include "trail/TrailGap.h"

#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <filesystem>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;

using Run = pellmor::test::ToolRun;

QString pathText(const fs::path& path) { return QString::fromStdString(path.string()); }

struct Example {
    const char* line;       // as the README writes it, in an indented block
    const char* shows;      // a piece of what it prints
};

// Every example of show, query and history in README.md, in its order; the
// test fails when the README has one that is not here, or this one that the
// README has no more.
constexpr Example kExamples[] = {
    // The demo's tables, the trail and the table that records where its chain starts.
    {"pellmor-konf show", "Database: opened\nTables: 8\n"},
    {"pellmor-konf query konf1.txt --table eableablg1", "\n-- Result\nANLAGE "},
    {"pellmor-konf history --since 2024-01-01 --action check", "| check  | succeeded | eableablg1 | 01 Turnusablesung"},
    {"pellmor-konf history --outcome failed", "| details | failed  | eabl2019 |"},
    {"pellmor-konf history --verify 1", "\nreproduced\n"},
};

// The lines of the README's indented blocks that run pellmor-konf show,
// query or history; a synopsis ("show [--konf FILE]") is no example.
QStringList readmeExamples()
{
    QFile readme(QStringLiteral(PELLMOR_README));
    if (!readme.open(QIODevice::ReadOnly))
        qFatal("cannot read README.md");
    static const QRegularExpression example(QStringLiteral("^    (pellmor-konf (show|query|history)\\b[^\\[\n]*)$"),
                                            QRegularExpression::MultilineOption);
    QStringList lines;
    for (auto match = example.globalMatch(QString::fromUtf8(readme.readAll())); match.hasNext();)
        lines << match.next().captured(1);
    return lines;
}

// The steps the auditor took in the program, recorded as the program does:
// entry 1 a check run, entry 2 a details query on a table that is gone.
void recordTheDay(const fs::path& konf)
{
    const pellmor::config::SettingsRead read =
        pellmor::config::readSettings(pellmor::config::ProfileFile::load(konf));
    // The desktop's own files of the trail stay in the test's folder.
    pellmor::data::setTrailGapFile(konf.parent_path() / "trail-gap");
    pellmor::data::Connection connection;
    connection.setConnectionString(read.settings.connectionString);
    connection.setProvider(read.settings.providerText);
    connection.open();

    pellmor::data::HistoryEntry check;
    check.action = "check";
    check.dataTable = "eableablg1";
    check.typeCode = read.settings.checkTypeCode;
    check.typeText = read.settings.checkTypeText;
    check.query = pellmor::check::checkQuery(check.dataTable, check.typeCode);
    const std::unique_ptr<pellmor::data::Snapshot> rows =
        pellmor::data::runJetStatement(connection.engine(), check.query, -1);
    check.rows = rows->totalRows();
    check.resultDigest = rows->digest();
    pellmor::data::recordHistory(connection, check);

    pellmor::data::HistoryEntry details;
    details.action = "details";
    details.dataTable = "eabl2019";
    details.query = pellmor::check::detailsQuery(details.dataTable, "4000000001");
    details.fail("no such table: eabl2019");
    pellmor::data::recordHistory(connection, details);
}

} // namespace

class TestKonfReadme : public QObject {
    Q_OBJECT

    std::optional<pellmor::test::TempDir> dir_;
    fs::path demo_;
    fs::path tools_;

private slots:
    void initTestCase()
    {
        dir_.emplace();
        demo_ = dir_->file("build/app");
        tools_ = dir_->file("build/tools/konf");
        fs::create_directories(demo_);
        fs::create_directories(tools_);
        fs::copy_file(PELLMOR_KONF_PATH, tools_ / "pellmor-konf");
        const fs::path program = dir_->write("build/app/pellmor", "#!/bin/sh\nexit 0\n");
        fs::permissions(program, fs::perms::owner_all);
        // What tools/run-demo.sh runs, with fewer readings.
        const Run setup = pellmor::test::runToolProcess(PELLMOR_DEMO_DB_PATH,
                                                        {"--setup", pathText(demo_), "--readings", "3000"});
        QVERIFY2(setup.exitCode == 0, setup.err.constData());
        recordTheDay(demo_ / "konf.ini");
    }

    void theReadmeHoldsTheseExamples()
    {
        QStringList listed;
        for (const Example& example : kExamples)
            listed << QString::fromUtf8(example.line);
        QCOMPARE(readmeExamples(), listed);
    }

    void runsAsWritten_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("shows");
        for (const Example& example : kExamples)
            QTest::newRow(example.line) << QString::fromUtf8(example.line) << QByteArray(example.shows);
    }

    void runsAsWritten()
    {
        QFETCH(QString, line);
        QFETCH(QByteArray, shows);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", pathText(tools_) + ":" + environment.value("PATH"));
        QProcess shell;
        shell.setProcessEnvironment(environment);
        shell.setWorkingDirectory(pathText(demo_));
        shell.start("/bin/sh", {"-c", line});
        QVERIFY(shell.waitForFinished(120000));
        const QByteArray out = shell.readAllStandardOutput();
        const QByteArray err = shell.readAllStandardError();
        QVERIFY2(err.isEmpty(), err.constData());
        QCOMPARE(shell.exitCode(), 0);
        QVERIFY2(out.contains(shows), out.constData());
    }
};

QTEST_GUILESS_MAIN(TestKonfReadme)
#include "test_konf_readme.moc"
