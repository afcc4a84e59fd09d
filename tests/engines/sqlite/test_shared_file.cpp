// One database file shared by several auditors, and files the user may not
// write: a lock held by another process for a moment is waited for, at the
// start and in every statement; a file or folder without write rights fails
// at the start with the input/output box and the reason.
#include "config/StartupMessages.h"
#include "support/FileLockHolder.h"
#include "support/ProgramFixture.h"
#include "support/TestDatabase.h"
#include "ui/CheckAuditAction.h"
#include "ui/DbAccess.h"

#include <QElapsedTimer>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using pellmor::test::FileLockHolder;
using pellmor::test::ProgramFixture;
using pellmor::test::queryRows;

namespace {

// Runs the program's start-up in a child process as a user without rights
// (nobody, when the test runs as root; the test's own user otherwise, whom
// the permissions below already keep out). Gives the error box it showed.
QString startAsUserWithoutRights(ProgramFixture& program)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        QByteArray box = program.start() ? QByteArray("started") : program.desktop.errors.value(0).toUtf8();
        if (write(pipeEnds[1], box.constData(), box.size()) != box.size())
            _exit(4);
        _exit(0);
    }
    ::close(pipeEnds[1]);
    QByteArray box;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        box.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed";
    return QString::fromUtf8(box);
}

void makeReachable(const std::filesystem::path& dir) { chmod(dir.c_str(), 0755); }

} // namespace

class SharedFileTest : public QObject {
    Q_OBJECT

private slots:
    void aMomentaryLockIsWaitedForAtTheStart()
    {
        ProgramFixture program(pellmor::test::miniatureSchemaSql());
        const FileLockHolder other(program.database, FileLockHolder::Kind::Exclusive, 2);
        QVERIFY(other.holding());
        QElapsedTimer waited;
        waited.start();
        QVERIFY(program.start());
        QVERIFY(waited.elapsed() > 500);
        QVERIFY(program.desktop.errors.isEmpty());
    }

    void aMomentaryLockIsWaitedForByTheCheck()
    {
        ProgramFixture program(pellmor::test::miniatureSchemaSql());
        program.startOnTable("eableablg1");
        const FileLockHolder other(program.database, FileLockHolder::Kind::Exclusive, 2);
        QVERIFY(other.holding());
        program.check->ButtonCheckClick();
        QCOMPARE(program.check->CheckRowCount, 2);
        QVERIFY2(program.desktop.errors.isEmpty(), qPrintable(program.desktop.errors.join('|')));
        QCOMPARE(queryRows(program.database, "SELECT count(*) FROM TMP1").at(0).at(0), std::string("2"));
    }

    void withoutWriteRightsTheStartFails_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only folder") << true;
    }

    void withoutWriteRightsTheStartFails()
    {
        QFETCH(bool, readOnlyFolder);
        ProgramFixture program("");
        const std::filesystem::path folder = program.dir.file("data");
        std::filesystem::create_directory(folder);
        program.database = folder / "audit.db";
        pellmor::test::runSql(program.database, pellmor::test::miniatureSchemaSql());
        program.writeKonfIni(program.konfIni());
        makeReachable(program.dir.path());
        chmod(program.dir.file("konf.ini").c_str(), 0644);
        if (readOnlyFolder) {
            chmod(program.database.c_str(), 0666); // the file could be written, its journal not
            chmod(folder.c_str(), 0555);
        } else {
            chmod(program.database.c_str(), 0444);
            chmod(folder.c_str(), 0777);
        }

        const QString box = startAsUserWithoutRights(program);
        chmod(folder.c_str(), 0755);
        QVERIFY2(box.startsWith(QString::fromUtf8(pellmor::messages::kInputOutputFailure)), qPrintable(box));
        QVERIFY2(box.contains("cannot be written") && box.contains("readonly"), qPrintable(box));
    }
};

QTEST_MAIN(SharedFileTest)
#include "test_shared_file.moc"
