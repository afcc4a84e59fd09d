// The stored form of the database password: every password it accepts comes
// back from a real konf.ini through the program's reader, and it refuses only
// stored forms that cannot live on a konf.ini line.
#include "config/ProfileFile.h"
#include "config/Scramble.h"
#include "config/Settings.h"
#include "config/StoredPassword.h"
#include "config/TextDecoding.h"

#include "support/TempDir.h"

#include <QTest>

#include <string>

using namespace pellmor::config;

namespace {

// A stored form the reader would change or that would end its line: a zero
// byte, CR or LF anywhere, a blank or tab at an end, or enclosing quotes.
bool cannotLiveOnALine(const std::string& stored)
{
    if (stored.empty())
        return false;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return stored.find_first_of(std::string("\r\n\0", 3)) != std::string::npos || blank(stored.front())
        || blank(stored.back())
        || (stored.size() >= 2 && (stored.front() == '"' || stored.front() == '\'') && stored.back() == stored.front());
}

} // namespace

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
                QVERIFY2(stored.ok() != cannotLiveOnALine(UnscrambleText(password)), name.c_str());
                if (!stored.ok()) {
                    ++refused;
                    continue;
                }
                ++accepted;
                QCOMPARE(stored.value(), UnscrambleText(password));
                // The "ü" makes the Windows-1252 form of the file recognisable as such.
                std::string file = "[Check]\r\nCheck=Pr\xC3\xBC" "fung\r\n[Provider]\r\nProvider=SQLite\r\n[UIPWD]\r\nUIPWD="
                    + stored.value() + "\r\n";
                if (windows1252File)
                    file = encodeWindows1252(file).value();
                const auto konf = dir.write("konf.ini", file);
                QVERIFY2(readSettings(ProfileFile::load(konf)).settings.uipwd == password, name.c_str());
            }
        }
        // Three bytes per position break the line (NUL, CR, LF), and at the two
        // ends a blank or tab would be trimmed; no quote at the start matches
        // the last character. Control characters in the middle all pass.
        QCOMPARE(refused, 16 * 3 + 2 * 2);
        QCOMPARE(accepted, 16 * 256 - refused);
    }
};

QTEST_GUILESS_MAIN(TestStoredPassword)
#include "test_storedpassword.moc"
