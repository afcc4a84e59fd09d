// The password scrambling of [UIPWD]: its key bytes, worked examples byte by
// byte, and that it is its own inverse.
#include "config/Scramble.h"
#include "config/TextDecoding.h"

#include <QTest>

#include <string>

using pellmor::config::UnscrambleText;

namespace {

std::string bytesOf(const QByteArray& array) { return std::string(array.constData(), array.size()); }

} // namespace

class TestScramble : public QObject {
    Q_OBJECT

private slots:
    void keyByte_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("key");

        QTest::newRow("position 1") << 1 << 39;
        QTest::newRow("position 2") << 2 << 43;
        QTest::newRow("position 3") << 3 << 49;
        QTest::newRow("position 4") << 4 << 57;
        QTest::newRow("position 5") << 5 << 67;
        QTest::newRow("position 14, the last before the wrap") << 14 << 247;
        QTest::newRow("position 15 wraps to 21") << 15 << 21;
        QTest::newRow("position 16") << 16 << 53;
        QTest::newRow("position 256 comes back to 37") << 256 << 37;
    }

    void keyByte()
    {
        QFETCH(int, position);
        QFETCH(int, key);
        QCOMPARE(int(pellmor::config::scrambleKeyByte(static_cast<std::size_t>(position))), key);
    }

    void unscramble_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("empty") << QByteArray("") << QByteArray("");
        // s^39 = T, e^43 = N, c^49 = R, r^57 = K, e^67 = &, t^79 = ;
        QTest::newRow("secret") << QByteArray("secret") << QByteArray("TNRK&;");
        QTest::newRow("fifteen letters cross the wrap")
            << QByteArray("AAAAAAAAAAAAAAA")
            << QByteArray("fjpx\x02\x0E\x1C,>\xC3\x92\xC3\xA8\xE2\x82\xAC\xC5\xA1\xC2\xB6T");
        // ä is E4 in the code page; E4^39 = C3, which is Ã.
        QTest::newRow("letter of the code page") << QByteArray("\xC3\xA4") << QByteArray("\xC3\x83");
        // ¦ is A6; A6^39 = 81, a byte the code page leaves undefined.
        QTest::newRow("undefined byte as result") << QByteArray("\xC2\xA6") << QByteArray("\xC2\x81");
        // ä‚ is E4 82, which becomes C3 A9: read as UTF-8 that would be é, one
        // character instead of two, and the text would not come back.
        QTest::newRow("result that looks like UTF-8 stays two characters")
            << QByteArray("\xC3\xA4\xE2\x80\x9A") << QByteArray("\xC3\x83\xC2\xA9");
        // ł has no byte in the code page; its UTF-8 bytes C5 82 are scrambled.
        QTest::newRow("character outside the code page") << QByteArray("\xC5\x82") << QByteArray("\xC3\xA2\xC2\xA9");
    }

    void unscramble()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(UnscrambleText(bytesOf(text))), expected);
    }

    void characterEqualToItsKeyGivesZero()
    {
        // ' is 39, the key of position 1.
        QCOMPARE(UnscrambleText("'"), std::string(1, '\0'));
        QCOMPARE(UnscrambleText(std::string(1, '\0')), std::string("'"));
    }

    void appliedTwiceGivesTheTextBack_data()
    {
        QTest::addColumn<QByteArray>("text");

        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("ASCII password") << QByteArray("Ge4im!2024;x=y");
        QTest::newRow("letters of the code page") << QByteArray("P\xC3\xA4ssw\xC3\xB6rt \xE2\x82\xAC\xC5\xA0");
        QTest::newRow("result that looks like UTF-8") << QByteArray("\xC3\xA4\xE2\x80\x9A");
        QTest::newRow("longer than 256 characters") << QByteArray("Kennwort-").repeated(40);
        QByteArray everyByte;
        for (int value = 0; value < 256; ++value)
            everyByte += static_cast<char>(value);
        QTest::newRow("every character of the code page")
            << QByteArray::fromStdString(pellmor::config::decodeWindows1252(bytesOf(everyByte)));
    }

    void appliedTwiceGivesTheTextBack()
    {
        QFETCH(QByteArray, text);
        const std::string once = UnscrambleText(bytesOf(text));
        if (!text.isEmpty())
            QVERIFY(once != bytesOf(text));
        QCOMPARE(QByteArray::fromStdString(UnscrambleText(once)), text);
    }
};

QTEST_GUILESS_MAIN(TestScramble)
#include "test_scramble.moc"
