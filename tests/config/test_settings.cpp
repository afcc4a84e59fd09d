// Reading the settings from konf.ini: the nine keys, their defaults, the
// "Fehler" sentinel, the assembled connection string and the start-up checks.
#include "config/ProfileFile.h"
#include "config/Settings.h"
#include "config/StartupMessages.h"

#include "support/TempDir.h"

#include <QTest>

#include <string>

using pellmor::config::ProfileFile;
using pellmor::config::readSettings;
using pellmor::config::SettingsRead;

namespace {

// Copies by size rather than up to the first zero byte, so every byte of the row, zeros included,
// reaches ProfileFile::parse.
std::string bytesOf(const QByteArray& array) { return std::string(array.constData(), array.size()); }

// Parses the bytes in memory and reads the settings from the result, so no file is written; every
// row of readSettings goes through here.
SettingsRead readText(const QByteArray& file) { return readSettings(ProfileFile::parse(bytesOf(file))); }

// The check-type text expected whenever Check is absent or empty; in every such row it comes with
// the code "01".
const QByteArray kNoType = "No chosen Type of Meter Reading";

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a konf.ini text with the five results read from it. Together the rows show
    // that reading stops at a missing provider, which values count as missing, and how the
    // connection string is put together.
    void readSettings_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("providerMissing");
        QTest::addColumn<QByteArray>("checkTypeText");
        QTest::addColumn<QByteArray>("checkTypeCode");
        QTest::addColumn<QByteArray>("providerText");
        QTest::addColumn<QByteArray>("connectionString");

        // With no provider at all, providerMissing is set and the check keys take their defaults.
        QTest::newRow("empty file: no provider") << QByteArray("") << true << kNoType << QByteArray("01")
            << QByteArray("") << QByteArray("");
        // Provider=Fehler is treated as absent, and the Driver key after it is not read, so the
        // connection string stays empty.
        QTest::newRow("provider Fehler counts as missing, later keys unread")
            << QByteArray("[Provider]\nProvider=Fehler\n[Driver]\nDriver=;Data Source=a.db\n") << true << kNoType
            << QByteArray("01") << QByteArray("") << QByteArray("");
        // [Check] is read before the provider, so its keys are taken even though the provider
        // turns out to be missing.
        QTest::newRow("keys before the provider are read when it is missing")
            << QByteArray("[Check]\nCheck=Zwischenablesung\nCheck1=02\n") << true << QByteArray("Zwischenablesung")
            << QByteArray("02") << QByteArray("") << QByteArray("");
        // With only a provider, providerText and the connection string are both "Provider=" plus
        // the value.
        QTest::newRow("only a provider") << QByteArray("[Provider]\nProvider=SQLite\n") << false << kNoType
            << QByteArray("01") << QByteArray("Provider=SQLite") << QByteArray("Provider=SQLite");
        QTest::newRow("check text without code") << QByteArray("[Check]\nCheck=Turnusablesung\n[Provider]\nProvider=SQLite\n")
            << false << QByteArray("Turnusablesung") << QByteArray("01") << QByteArray("Provider=SQLite")
            << QByteArray("Provider=SQLite");
        // An empty value and a quoted empty value both count as empty and give the defaults.
        QTest::newRow("empty check keys take their defaults") << QByteArray("[Check]\nCheck=\nCheck1=\"\"\n[Provider]\nProvider=x\n")
            << false << kNoType << QByteArray("01") << QByteArray("Provider=x") << QByteArray("Provider=x");
        // Only the provider and the connection-string pieces treat Fehler as missing; the check
        // keys keep it as their text.
        QTest::newRow("Fehler in a check key is a text like any other")
            << QByteArray("[Check]\nCheck=Fehler\nCheck1=Fehler\n[Provider]\nProvider=x\n") << false
            << QByteArray("Fehler") << QByteArray("Fehler") << QByteArray("Provider=x") << QByteArray("Provider=x");
        // Section and key names match regardless of case, and [database] pfad supplies the Data
        // Source piece.
        QTest::newRow("lower-case names are found") << QByteArray("[provider]\nprovider=SQLite\n[database]\npfad=;Data Source=a.db\n")
            << false << kNoType << QByteArray("01") << QByteArray("Provider=SQLite")
            << QByteArray("Provider=SQLite;Data Source=a.db");
        // An empty provider is not missing: "Provider=" is still written and the later pieces
        // follow it.
        QTest::newRow("empty provider") << QByteArray("[Provider]\nProvider=\n[Database]\nPfad=;Data Source=a.db\n")
            << false << kNoType << QByteArray("01") << QByteArray("Provider=")
            << QByteArray("Provider=;Data Source=a.db");
        // The file lists the sections in reverse, yet the string follows the fixed order Driver,
        // Extend1, Database, UID: P then A, B, C, D gives "Provider=PABCD".
        QTest::newRow("pieces joined in their order with nothing between")
            << QByteArray("[UID]\nUID=D\n[Database]\nPfad=C\n[Extend1]\nExtend1=B\n[Driver]\nDriver=A\n"
                          "[Provider]\nProvider=P\n")
            << false << kNoType << QByteArray("01") << QByteArray("Provider=P") << QByteArray("Provider=PABCD");
        // Driver and Extend1 hold Fehler and drop out, leaving P and C: "Provider=PC".
        QTest::newRow("Fehler pieces drop out") << QByteArray("[Provider]\nProvider=P\n[Driver]\nDriver=Fehler\n"
                                                              "[Extend1]\nExtend1=Fehler\n[Database]\nPfad=C\n")
            << false << kNoType << QByteArray("01") << QByteArray("Provider=P") << QByteArray("Provider=PC");
        // The Fehler comparison is case-sensitive, so "fehler" is appended like any other text.
        QTest::newRow("fehler in lower case is used unchanged")
            << QByteArray("[Provider]\nProvider=P\n[Driver]\nDriver=fehler\n") << false << kNoType
            << QByteArray("01") << QByteArray("Provider=P") << QByteArray("Provider=Pfehler");
        // Extend2, DBUser, DBPWD, Extend3, Temp and Sich are read from other sections but never
        // added to the connection string.
        QTest::newRow("other sections leave the connection string alone")
            << QByteArray("[Provider]\nProvider=P\n[Extend2]\nExtend2=x\n[DBUser]\nDBUser=u\n[DBPWD]\nDBPWD=p\n"
                          "[Extend3]\nExtend3=x\n[Temp]\nTemp=t\n[Sich]\nSich=s\n")
            << false << kNoType << QByteArray("01") << QByteArray("Provider=P") << QByteArray("Provider=P");
        // "TNRK&;" is the scrambled form of "secret" shown in the scramble rows; since UID ends
        // with "Password=", the unscrambled password fills that open pair in double quotes.
        QTest::newRow("password is unscrambled into the string")
            << QByteArray("[Provider]\nProvider=P\n[UID]\nUID=;Password=\n[UIPWD]\nUIPWD=TNRK&;\n") << false
            << kNoType << QByteArray("01") << QByteArray("Provider=P") << QByteArray("Provider=P;Password=\"secret\"");
        // a;b "c" scrambles to F<10>S<19>a,<7F>.
        QTest::newRow("password completes the open pair whole, its quotes doubled")
            << QByteArray("[Provider]\nProvider=P\n[UID]\nUID=;Password=\n[UIPWD]\nUIPWD=F\x10S\x19" "a,\x7F\n")
            << false << kNoType << QByteArray("01") << QByteArray("Provider=P")
            << QByteArray("Provider=P;Password=\"a;b \"\"c\"\"\"");
        // A UIPWD value starting with an apostrophe is read in the hex form; UID ends with "Pwd=",
        // so the result is quoted there.
        QTest::newRow("password in the hex form") << QByteArray("[Provider]\nProvider=P\n[UID]\nUID=;Pwd=\n[UIPWD]\nUIPWD='4649\n")
            << false << kNoType << QByteArray("01") << QByteArray("Provider=P") << QByteArray("Provider=P;Pwd=\"ab\"");
        // UID already ends with a complete pair, so the unscrambled text is appended after it
        // without quotes.
        QTest::newRow("password after a closed pair stays as it stands")
            << QByteArray("[Provider]\nProvider=P\n[UID]\nUID=;User ID=u\n[UIPWD]\nUIPWD=\x1C{F]~7\n")
            << false << kNoType << QByteArray("01") << QByteArray("Provider=P") << QByteArray("Provider=P;User ID=u;Pwd=x");
        // UIPWD=Fehler drops out like the other pieces, leaving only the provider.
        QTest::newRow("UIPWD Fehler drops out") << QByteArray("[Provider]\nProvider=P\n[UIPWD]\nUIPWD=Fehler\n")
            << false << kNoType << QByteArray("01") << QByteArray("Provider=P") << QByteArray("Provider=P");
    }

    // Compares each field on its own, so a failing row names the field that differs.
    void readSettings()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, providerMissing);
        QFETCH(QByteArray, checkTypeText);
        QFETCH(QByteArray, checkTypeCode);
        QFETCH(QByteArray, providerText);
        QFETCH(QByteArray, connectionString);
        const SettingsRead read = readText(file);
        QCOMPARE(read.providerMissing, providerMissing);
        QCOMPARE(QByteArray::fromStdString(read.settings.checkTypeText), checkTypeText);
        QCOMPARE(QByteArray::fromStdString(read.settings.checkTypeCode), checkTypeCode);
        QCOMPARE(QByteArray::fromStdString(read.settings.providerText), providerText);
        QCOMPARE(QByteArray::fromStdString(read.settings.connectionString), connectionString);
    }

    // Each piece keeps its leading semicolon as written, and uipwd holds the unscrambled password
    // rather than the file text.
    void pieces()
    {
        const SettingsRead read = readText("[Provider]\nProvider=SQLite\n[Driver]\nDriver=;Mode=ReadWrite\n"
                                           "[Extend1]\nExtend1=;Cache=1\n[Database]\nPfad=;Data Source=a.db\n"
                                           "[UID]\nUID=;User ID=admin;Password=\n[UIPWD]\nUIPWD=TNRK&;\n");
        QCOMPARE(read.settings.driver, std::string(";Mode=ReadWrite"));
        QCOMPARE(read.settings.extend1, std::string(";Cache=1"));
        QCOMPARE(read.settings.pfad, std::string(";Data Source=a.db"));
        QCOMPARE(read.settings.uid, std::string(";User ID=admin;Password="));
        QCOMPARE(read.settings.uipwd, std::string("secret"));
    }

    // After Provider=Fehler every later piece stays empty, uipwd included, although it would
    // otherwise be unscrambled.
    void keysAfterAMissingProviderAreNotRead()
    {
        const SettingsRead read = readText("[Provider]\nProvider=Fehler\n[Driver]\nDriver=A\n[Extend1]\nExtend1=B\n"
                                           "[Database]\nPfad=C\n[UID]\nUID=D\n[UIPWD]\nUIPWD=TNRK&;\n");
        QVERIFY(read.providerMissing);
        QCOMPARE(read.settings.driver, std::string());
        QCOMPARE(read.settings.extend1, std::string());
        QCOMPARE(read.settings.pfad, std::string());
        QCOMPARE(read.settings.uid, std::string());
        QCOMPARE(read.settings.uipwd, std::string());
    }

    // DatSep yields both its full text and one separator character, which defaults to '.'.
    void dateSeparator_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<char>("separator");

        QTest::newRow("no key keeps the point") << QByteArray("[Provider]\nProvider=P\n") << QByteArray(".") << '.';
        QTest::newRow("empty value keeps the point") << QByteArray("[Datum]\nDatSep=\n") << QByteArray(".") << '.';
        // [Datum] is read even without a provider, unlike the pieces after [Provider].
        QTest::newRow("slash, read though no provider follows") << QByteArray("[Datum]\nDatSep=/\n")
            << QByteArray("/") << '/';
        // Only the first character becomes the separator; the text keeps the whole value.
        QTest::newRow("longer text gives its first character") << QByteArray("[Datum]\nDatSep=-/\n")
            << QByteArray("-/") << '-';
        // The quotes keep the blank from being trimmed away.
        QTest::newRow("quoted blank") << QByteArray("[Datum]\nDatSep=\" \"\n") << QByteArray(" ") << ' ';
        // A two-byte UTF-8 character cannot be one char, so the separator falls back to the point
        // while the text keeps the character.
        QTest::newRow("character outside ASCII keeps the point") << QByteArray("[Datum]\nDatSep=\xC2\xB7\n")
            << QByteArray("\xC2\xB7") << '.';
    }

    void dateSeparator()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, text);
        QFETCH(char, separator);
        const SettingsRead read = readText(file);
        QCOMPARE(QByteArray::fromStdString(read.settings.dateSeparatorText), text);
        QCOMPARE(read.settings.dateSeparator, separator);
    }

    // Each row maps a file to the start-up message expected, or to an empty string when
    // configurationFailure should return nothing.
    void configurationFailure_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message"); // empty: the configuration passes

        QTest::newRow("no provider key") << QByteArray("[Check]\nCheck=x\n") << QString(pellmor::messages::kNoProvider);
        QTest::newRow("provider Fehler") << QByteArray("[Provider]\nProvider=Fehler\n")
            << QString(pellmor::messages::kNoProvider);
        // A provider that is present but empty gives kNoConnectionString instead of kNoProvider.
        QTest::newRow("empty provider") << QByteArray("[Provider]\nProvider=\n")
            << QString(pellmor::messages::kNoConnectionString);
        // Blanks and tabs alone count as empty.
        QTest::newRow("blank provider") << QByteArray("[Provider]\nProvider= \t \n")
            << QString(pellmor::messages::kNoConnectionString);
        // A quoted empty value counts as empty too, here with single quotes.
        QTest::newRow("quoted empty provider") << QByteArray("[Provider]\nProvider=''\n")
            << QString(pellmor::messages::kNoConnectionString);
        // A provider of a single character already passes.
        QTest::newRow("provider of one character") << QByteArray("[Provider]\nProvider=x\n") << QString();
        QTest::newRow("provider SQLite") << QByteArray("[Provider]\nProvider=SQLite\n") << QString();
    }

    void configurationFailure()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        const std::optional<std::string> failure = pellmor::config::configurationFailure(readText(file));
        // An empty message means no failure is expected; otherwise the text must match exactly.
        QCOMPARE(failure.has_value(), !message.isEmpty());
        if (failure)
            QCOMPARE(QString::fromStdString(*failure), message);
    }

    // No file is written to the fresh directory, so loading konf.ini yields the same as an empty
    // file: provider missing and kNoProvider.
    void missingFileMeansNoProvider()
    {
        const pellmor::test::TempDir dir;
        const SettingsRead read = pellmor::config::readSettings(ProfileFile::load(dir.file("konf.ini")));
        QVERIFY(read.providerMissing);
        QCOMPARE(pellmor::config::configurationFailure(read), std::optional<std::string>(pellmor::messages::kNoProvider));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
