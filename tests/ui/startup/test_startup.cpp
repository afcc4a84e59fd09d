// The start-up of the main window on real konf.ini files and databases: each
// fatal exit with its exact message and exit code 0, the connection closed
// before the box, and the way out through the check dialog.
#include "config/StartupMessages.h"
#include "support/LogCapture.h"
#include "support/ProgramFixture.h"
#include "support/TestDatabase.h"
#include "ui/CheckAuditAction.h"
#include "ui/DbAccess.h"
#include "ui/Pellmor.h"
#include "ui/kit/HandlerGuard.h"

#include <QtTest>

using pellmor::test::ProgramFixture;
namespace messages = pellmor::messages;

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void fatalExitsShowTheirMessage_data()
    {
        // "DB" in the text is replaced by the fixture's database path before konf.ini is written.
        QTest::addColumn<QString>("konf"); // "<none>" for no file, "<directory>" for a directory; DB stands for the database path
        QTest::addColumn<QString>("database"); // "good", "missing", "text"
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason"); // the engine's reason under an open failure's text

        // Shared by the SQLite rows. Only the database file behind DB differs between them.
        const QString sqlite = "[Provider]\nProvider=SQLite\n[Database]\nPfad=;Data Source=DB\n";
        // Without the file the box says where the program looked for it.
        QTest::newRow("no konf.ini") << "<none>" << "good" << messages::kNoProvider
                                     << "konf.ini was looked for at DIR/konf.ini: No such file or directory";
        QTest::newRow("konf.ini unreadable") << "<directory>" << "good" << messages::kNoProvider
                                             << "konf.ini was looked for at DIR/konf.ini: not a regular file";
        QTest::newRow("no provider key") << "[Check]\nCheck=x\n" << "good" << messages::kNoProvider << "";
        QTest::newRow("provider Fehler") << "[Provider]\nProvider=Fehler\n" << "good" << messages::kNoProvider << "";
        QTest::newRow("provider empty") << "[Provider]\nProvider=\n[Database]\nPfad=;Data Source=DB\n" << "good"
                                        << messages::kNoConnectionString << "";
        QTest::newRow("database file missing") << sqlite << "missing" << messages::kInputOutputFailure
                                               << "unable to open database file";
        QTest::newRow("not a database") << sqlite << "text" << messages::kDatabaseFailure << "file is not a database";
        QTest::newRow("empty file") << sqlite << "empty" << messages::kDatabaseFailure << "the file is empty";
        // ":memory:" and a file: URI are refused as not being a database file, rather than opened.
        QTest::newRow(":memory:") << "[Provider]\nProvider=SQLite\n[Database]\nPfad=;Data Source=:memory:\n"
                                  << "good" << messages::kDatabaseFailure << "is not a database file";
        QTest::newRow("URI") << "[Provider]\nProvider=SQLite\n[Database]\nPfad=;Data Source=file:DB?mode=rw\n"
                             << "good" << messages::kDatabaseFailure << "is not a database file";
        QTest::newRow("Access file") << sqlite << "access" << messages::kDatabaseFailure
                                     << "is an Access database file. Import it into a database of the program with pellmor-import access";
        QTest::newRow("Windows path of an Access file")
            << "[Provider]\nProvider=SQLite\n[Database]\nPfad=;Data Source=C:\\audit\\billing.mdb\n"
            << "good" << messages::kInputOutputFailure << "pellmor-import access \"C:\\audit\\billing.mdb\"";
        QTest::newRow("unknown provider") << "[Provider]\nProvider=Oracle.Magic\n[Database]\nPfad=;Data Source=DB\n"
                                          << "good" << messages::kConnectionFailure << "Oracle.Magic";
        QTest::newRow("no data source") << "[Provider]\nProvider=SQLite\n" << "good" << messages::kConnectionFailure
                                        << "names no Data Source";
    }

    void fatalExitsShowTheirMessage()
    {
        QFETCH(QString, konf);
        QFETCH(QString, database);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        // Only "good" gets the miniature schema. The other rows start from an empty SQL script and
        // then overwrite or replace audit.db below.
        ProgramFixture program(database == "good" ? pellmor::test::miniatureSchemaSql() : "");
        if (database == "text")
            program.dir.write("audit.db", std::string(2048, 'x'));
        if (database == "empty")
            program.dir.write("audit.db", "");
        if (database == "access")
            std::filesystem::copy_file(PELLMOR_ACCESS_FIXTURES "/pivot.mdb", program.database,
                                       std::filesystem::copy_options::overwrite_existing);
        // Clears any konf.ini already in the directory, so the row decides alone whether there is
        // a file, a directory or given text.
        std::filesystem::remove(program.dir.file("konf.ini"));
        if (konf == "<directory>")
            std::filesystem::create_directory(program.dir.file("konf.ini"));
        else if (konf != "<none>")
            program.writeKonfIni(konf.replace("DB", QString::fromStdString(program.database.string())).toStdString());
        // Starts true, so a run in which no box is shown fails the last check as well.
        bool connectedDuringBox = true;
        // Runs while the error box is up and records whether the connection is still open at that
        // moment.
        program.desktop.whileErrorShown = [&] { connectedDuringBox = DbAccess->ADOConnection1.isConnected(); };

        QVERIFY(!program.start());
        QCOMPARE(program.exitCode, 0);
        QCOMPARE(program.desktop.journal.size(), 2);
        QVERIFY2(program.desktop.journal[0].startsWith("error:" + message), qPrintable(program.desktop.journal[0]));
        reason.replace("DIR", QString::fromStdString(program.dir.path().string()));
        // mid(6 + message.size()) is the text after "error:" and the message. It must be empty
        // exactly for the rows with no reason, so those boxes carry the message alone.
        QCOMPARE(program.desktop.journal[0].mid(6 + message.size()).isEmpty(), reason.isEmpty());
        QVERIFY2(program.desktop.journal[0].contains(reason), qPrintable(program.desktop.journal[0]));
        QCOMPARE(program.desktop.journal[1], QString("exit:0"));
        QVERIFY(!connectedDuringBox);
    }

    void opensTheDatabaseAndKeepsTheSettings()
    {
        ProgramFixture program(pellmor::test::miniatureSchemaSql());
        // A konf.ini carried over from Windows: Windows-1252, CR LF.
        program.writeKonfIni("[Datum]\r\nDatSep=/\r\n[Check]\r\nCheck=Z\xe4hlerwechsel\r\nCheck1=06\r\n"
                             "[Provider]\r\nProvider=SQLite\r\n[Database]\r\nPfad=;Data Source="
                             + program.database.string() + "\r\n[DBUser]\r\nDBUser=audit\r\n");
        QVERIFY(program.start());
        QVERIFY(DbAccess->ADOConnection1.isConnected());
        QCOMPARE(Pellmor->CheckTypeText, QString("Zählerwechsel"));
        QCOMPARE(Pellmor->CheckTypeCode, QString("06"));
        QCOMPARE(Pellmor->DateSeparatorText, QString("/"));
        // The stored connection string is made from Provider and Pfad, with Pfad's leading ";"
        // gone: Provider=SQLite;Data Source=<path>.
        QCOMPARE(Pellmor->ConnectionString, "Provider=SQLite;Data Source=" + QString::fromStdString(program.database.string()));
        QVERIFY(program.desktop.journal.isEmpty());
    }

    void formShowRunsTheCheckDialogThenEnds()
    {
        ProgramFixture program(pellmor::test::miniatureSchemaSql());
        QVERIFY(program.start());
        // Runs when the check dialog is shown. It checks the database is open at that point and
        // closes the dialog with OK.
        program.desktop.scripts["CheckAuditAction"] = [](pellmor::ui::Form& form) {
            QVERIFY(DbAccess->ADOConnection1.isConnected());
            static_cast<TCheckAuditAction&>(form).ButtonOK->click();
        };
        // FormShow ends the process by throwing ProcessEnded. Returning normally is itself a
        // failure.
        try {
            Pellmor->FormShow();
            QFAIL("FormShow returned");
        } catch (const pellmor::ui::ProcessEnded& ended) {
            QCOMPARE(ended.exitCode, 0);
        }
        QCOMPARE(program.desktop.journal, QStringList({"show:CheckAuditAction", "exit:0"}));
        QCOMPARE(program.check->result(), int(QDialog::Accepted));
        // The connection is closed by the time the process ends.
        QVERIFY(!DbAccess->ADOConnection1.isConnected());
    }

    void escapedExceptionsAreDroppedSilently()
    {
        ProgramFixture program(pellmor::test::miniatureSchemaSql());
        QVERIFY(program.start());
        pellmor::test::LogCapture log;
        bool after = false;
        // guarded catches what the handler throws. Execution reaches the next line, and nothing
        // reaches the user's journal.
        pellmor::ui::guarded([] { throw std::runtime_error("lost in a handler"); });
        // Opening the dataset with no query text throws from the reader. guarded must drop this
        // just like the runtime_error.
        pellmor::ui::guarded([] { DbAccess->ADODataSetP2.open(); }); // no query text: the reader refuses it
        after = true;
        QVERIFY(after);
        QVERIFY(program.desktop.journal.isEmpty());
        // Silent for the user, but each leaves its cause in the log.
        QCOMPARE(log.matching({"ignored error in an event handler", "lost in a handler"}).size(), 1);
        QCOMPARE(log.matching({"ignored error in an event handler", "The query cannot be read: line 1, column 1"}).size(), 1);
        // After the dropped exceptions, EndSessionQuery still answers 0.
        QCOMPARE(Pellmor->EndSessionQuery(), 0);
    }

    void beepIgnoresFailures()
    {
        ProgramFixture program(pellmor::test::miniatureSchemaSql());
        QVERIFY(program.start());
        Pellmor->PlaySound();
        // Each PlaySound call is counted as one beep on the fixture's desktop.
        QCOMPARE(program.desktop.beeps, 1);
    }
};

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
