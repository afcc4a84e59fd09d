// The stored form of the database password: every password but one holding a
// zero byte comes back from a real konf.ini through the program's reader,
// whatever its scrambled text would do to the line.
#include "config/ProfileFile.h"
#include "config/Scramble.h"
#include "config/Settings.h"
#include "config/StoredPassword.h"
#include "config/TextDecoding.h"

#include "support/TempDir.h"

#include <QTest>

#include <string>

using namespace pellmor::config;

class TestStoredPassword : public QObject {
    Q_OBJECT

private slots:
    // Sixteen positions cover the wrap of the key byte after position 14;
    // each takes every character of the code page in turn.
    void everyAcceptedPasswordReadsBack_data()
    {
        QTest::addColumn<bool>("windows1252File");
        QTest::newRow("UTF-8 file") << false;
        QTest::newRow("Windows-1252 file") << true;
    }

    void everyAcceptedPasswordReadsBack()
    {
        QFETCH(bool, windows1252File);
        const std::string base = "Kennwort-2024abc";
        QVERIFY(storedPassword(base).ok());
        const pellmor::test::TempDir dir;
        int accepted = 0;
        int refused = 0;
        for (std::size_t position = 0; position < base.size(); ++position) {
            for (int byte = 0; byte < 256; ++byte) {
                const std::string password = base.substr(0, position)
                    + decodeWindows1252(std::string(1, static_cast<char>(byte))) + base.substr(position + 1);
                const StoreResult stored = storedPassword(password);
                const std::string name = "position " + std::to_string(position + 1) + ", byte " + std::to_string(byte);
                QVERIFY2(stored.ok() == (byte != 0), name.c_str());
                if (!stored.ok()) {
                    ++refused;
                    continue;
                }
                ++accepted;
                // The "ü" makes the Windows-1252 form of the file recognisable as such.
                std::string file = "[Check]\r\nCheck=Pr\xC3\xBC" "fung\r\n[Provider]\r\nProvider=SQLite\r\n[UIPWD]\r\nUIPWD="
                    + stored.value() + "\r\n";
                if (windows1252File)
                    file = encodeWindows1252(file).value();
                const auto konf = dir.write("konf.ini", file);
                QVERIFY2(readSettings(ProfileFile::load(konf)).settings.uipwd == password, name.c_str());
            }
        }
        // Only the zero byte, which no connection can send, at each position.
        QCOMPARE(refused, 16);
        QCOMPARE(accepted, 16 * 256 - refused);
    }

    // The form chosen: the plain scrambled text where it can stand on a line, in
    // double quotes where the reader would trim or unquote it, else the hex form.
    void storedForms_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("line");

        QTest::newRow("plain") << QByteArray("abcdefgh") << QByteArray("FIR]&):\x05");
        QTest::newRow("blank at the end of the scrambled text") << QByteArray("abcdc")
                                                                  << QByteArray("\"FIR] \"");
        QTest::newRow("LF in the scrambled text") << QByteArray("-x") << QByteArray("'0A53");
        QTest::newRow("character the code page lacks") << QByteArray("\xE2\x82\xBD") // the rouble sign
                                                         << QByteArray("'C5A98C");
        QTest::newRow("blanks, quotes, semicolon, backslash") << QByteArray("a;b= 'c\"\\ d ")
            << QByteArray("F\x10S\x04" "ch>O#\xC2\xB3\xC3\x8D\xC3\xA1");
    }

    void storedForms()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, line);
        const StoreResult stored = storedPassword(password.toStdString());
        QVERIFY(stored.ok());
        QCOMPARE(QByteArray::fromStdString(stored.value()), line);
        QCOMPARE(readPassword(ProfileFile::parse("[UIPWD]\nUIPWD=" + stored.value() + "\n")), password.toStdString());
    }

    void refusedPasswords_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QString>("reason");

        QTest::newRow("zero byte") << QByteArray("a\0b", 3)
                                   << "the password holds the control character U+0000, which no connection can send";
        QTest::newRow("too long") << QByteArray(1024, 'x')
                                  << "the password is too long: its stored form would be longer than 2047 characters, "
                                     "where the reader of konf.ini cuts it";
    }

    void refusedPasswords()
    {
        QFETCH(QByteArray, password);
        QFETCH(QString, reason);
        const StoreResult stored = storedPassword(password.toStdString());
        QVERIFY(!stored.ok());
        QCOMPARE(QString::fromStdString(stored.reason()), reason);
    }
};

QTEST_GUILESS_MAIN(TestStoredPassword)
#include "test_storedpassword.moc"
