// The decoding of configuration files: UTF-8 taken as it is, anything else
// read as Windows-1252, and the way back to single bytes.
#include "config/TextDecoding.h"
#include "config/Utf8.h"

#include <QTest>

#include <optional>
#include <string>

using pellmor::config::decodeConfigText;
using pellmor::config::decodeWindows1252;
using pellmor::config::encodeWindows1252;

namespace {

// Copies by size, so bytes such as zero inside a row are kept.
std::string bytesOf(const QByteArray& array) { return std::string(array.constData(), array.size()); }

} // namespace

class TestTextDecoding : public QObject {
    Q_OBJECT

private slots:
    // Each row gives file bytes and the UTF-8 text expected: bytes valid as UTF-8 stay, and
    // otherwise the whole text is read as Windows-1252.
    void decodeConfigText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("empty") << QByteArray("") << QByteArray("");
        QTest::newRow("ASCII stays") << QByteArray("[Check]\r\nCheck1=01") << QByteArray("[Check]\r\nCheck1=01");
        QTest::newRow("UTF-8 stays") << QByteArray("Pr\xC3\xBC" "fung \xE2\x82\xAC") << QByteArray("Pr\xC3\xBC" "fung \xE2\x82\xAC");
        QTest::newRow("four-byte UTF-8 stays") << QByteArray("\xF0\x9F\x98\x80") << QByteArray("\xF0\x9F\x98\x80");
        // Only a leading byte-order mark is dropped; a later one stays as a character.
        QTest::newRow("byte-order mark removed") << QByteArray("\xEF\xBB\xBF[Datum]") << QByteArray("[Datum]");
        QTest::newRow("byte-order mark later in the text stays") << QByteArray("a\xEF\xBB\xBF") << QByteArray("a\xEF\xBB\xBF");
        // The mark is removed first, and the rest is still decoded as Windows-1252.
        QTest::newRow("byte-order mark removed before Windows-1252 text")
            << QByteArray("\xEF\xBB\xBF" "Pr\xFC" "fung") << QByteArray("Pr\xC3\xBC" "fung");
        QTest::newRow("Latin letter read as Windows-1252") << QByteArray("Pr\xFC" "fung") << QByteArray("Pr\xC3\xBC" "fung");
        QTest::newRow("euro sign of the code page") << QByteArray("\x80") << QByteArray("\xE2\x82\xAC");
        QTest::newRow("typographic quotes of the code page") << QByteArray("\x84x\x93") << QByteArray("\xE2\x80\x9Ex\xE2\x80\x9C");
        // The five bytes the code page leaves undefined become the control characters of the same
        // number, e.g. 81 becomes C2 81.
        QTest::newRow("undefined bytes keep their number")
            << QByteArray("\x81\x8D\x8F\x90\x9D") << QByteArray("\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
        // C3 A4 alone is valid UTF-8, but the lone E4 makes the whole text Windows-1252, so C3 A4
        // turns into two characters.
        QTest::newRow("one stray byte makes the whole text Windows-1252")
            << QByteArray("\xC3\xA4 \xE4") << QByteArray("\xC3\x83\xC2\xA4 \xC3\xA4");
        // Overlong, surrogate, out-of-range and truncated sequences all fail validation, so each
        // byte is decoded alone; the byte 80 becomes the euro sign.
        QTest::newRow("overlong form is not UTF-8") << QByteArray("\xC0\xAF") << QByteArray("\xC3\x80\xC2\xAF");
        QTest::newRow("surrogate is not UTF-8") << QByteArray("\xED\xA0\x80") << QByteArray("\xC3\xAD\xC2\xA0\xE2\x82\xAC");
        QTest::newRow("code beyond U+10FFFF is not UTF-8")
            << QByteArray("\xF4\x90\x80\x80") << QByteArray("\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC");
        QTest::newRow("sequence cut short is not UTF-8") << QByteArray("ab\xC3") << QByteArray("ab\xC3\x83");
    }

    void decodeConfigText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(::decodeConfigText(bytesOf(bytes))), expected);
    }

    // For all 256 bytes, decoding gives valid UTF-8 of exactly one character and encoding returns
    // the same byte.
    void everyByteIsOneCharacterAndComesBack()
    {
        for (int value = 0; value < 256; ++value) {
            const std::string byte(1, static_cast<char>(value));
            const std::string text = decodeWindows1252(byte);
            QVERIFY2(pellmor::config::utf8::isValid(text), qPrintable(QString::number(value, 16)));
            QCOMPARE(pellmor::config::utf8::firstCharacters(text, 1).size(), text.size());
            QCOMPARE(pellmor::config::encodeWindows1252(text), std::optional<std::string>(byte));
        }
    }

    // Each row gives a text, whether it has a Windows-1252 form, and the bytes of that form.
    void encodeWindows1252_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("encodable");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("empty") << QByteArray("") << true << QByteArray("");
        QTest::newRow("ASCII") << QByteArray("Provider=SQLite") << true << QByteArray("Provider=SQLite");
        QTest::newRow("Latin letters") << QByteArray("Pr\xC3\xBC" "fung \xC3\x9F") << true << QByteArray("Pr\xFC" "fung \xDF");
        QTest::newRow("euro sign") << QByteArray("\xE2\x82\xAC") << true << QByteArray("\x80");
        QTest::newRow("letter of the 80..9F range") << QByteArray("\xC5\xA0") << true << QByteArray("\x8A");
        // U+009D maps back to 9D because that byte is undefined in the code page; U+0080 has no
        // byte, since 80 is the euro sign.
        QTest::newRow("C1 control of an undefined byte") << QByteArray("\xC2\x9D") << true << QByteArray("\x9D");
        QTest::newRow("other C1 control has no byte") << QByteArray("\xC2\x80") << false << QByteArray();
        QTest::newRow("letter outside the code page") << QByteArray("\xC5\x82") << false << QByteArray();
        // One character outside the code page makes the whole result empty, not a partial
        // encoding.
        QTest::newRow("emoji") << QByteArray("a\xF0\x9F\x98\x80") << false << QByteArray();
        // Input that is not valid UTF-8 is refused rather than copied through.
        QTest::newRow("text that is not UTF-8") << QByteArray("\xFC") << false << QByteArray();
    }

    void encodeWindows1252()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, encodable);
        QFETCH(QByteArray, expected);
        const std::optional<std::string> bytes = ::encodeWindows1252(bytesOf(text));
        QCOMPARE(bytes.has_value(), encodable);
        if (bytes)
            QCOMPARE(QByteArray::fromStdString(*bytes), expected);
    }
};

QTEST_GUILESS_MAIN(TestTextDecoding)
#include "test_textdecoding.moc"
