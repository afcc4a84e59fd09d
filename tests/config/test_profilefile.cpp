// The profile-file reader: each rule of the platform's lookup as a named case,
// then reading real files from disk, among them files of other editors.
#include "config/ProfileFile.h"

#include "support/TempDir.h"

#include <QTest>

#include <string>

using pellmor::config::ProfileFile;

namespace {

// Copies by size rather than up to a NUL, so every byte of the array survives, zero bytes
// included.
std::string bytesOf(const QByteArray& array) { return std::string(array.constData(), array.size()); }

QByteArray repeated(const QByteArray& piece, int count) { return piece.repeated(count); }

} // namespace

class TestProfileFile : public QObject {
    Q_OBJECT

private slots:
    // Each row holds the file's bytes (parsed from memory), the section and key asked for, the
    // default passed, and the exact bytes the lookup must give.
    void value_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("defaultValue");
        QTest::addColumn<QByteArray>("expected");

        // Lookups that must fall back to the default.
        QTest::newRow("empty file gives the default") << QByteArray("") << QByteArray("Provider")
            << QByteArray("Provider") << QByteArray("Fehler") << QByteArray("Fehler");
        QTest::newRow("missing section gives the default") << QByteArray("[Check]\nCheck=x\n") << QByteArray("Provider")
            << QByteArray("Provider") << QByteArray("Fehler") << QByteArray("Fehler");
        QTest::newRow("missing key gives the default") << QByteArray("[Provider]\nDriver=x\n") << QByteArray("Provider")
            << QByteArray("Provider") << QByteArray("Fehler") << QByteArray("Fehler");
        // The only Provider key sits in [Driver], and [Provider] is empty, so the lookup must not
        // read past the section it found.
        QTest::newRow("key of another section is not found") << QByteArray("[Driver]\nProvider=x\n[Provider]\n")
            << QByteArray("Provider") << QByteArray("Provider") << QByteArray("Fehler") << QByteArray("Fehler");
        // The default is returned untouched: its blanks and quotes are neither trimmed nor
        // removed, unlike a value read from the file.
        QTest::newRow("default comes back exactly as given") << QByteArray("") << QByteArray("s") << QByteArray("k")
            << QByteArray(" \"quoted\" ") << QByteArray(" \"quoted\" ");
        // k=1 stands before any header, so it belongs to no section and [s] lacks it.
        QTest::newRow("key before any section is ignored") << QByteArray("k=1\n[s]\nj=2\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("d") << QByteArray("d");
        QTest::newRow("commented key is not found") << QByteArray("[s]\n;k=1\n") << QByteArray("s") << QByteArray("k")
            << QByteArray("d") << QByteArray("d");
        // Blanks and tabs before the semicolon still make the line a comment.
        QTest::newRow("indented comment is a comment") << QByteArray("[s]\n \t;k=1\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("d") << QByteArray("d");
        // Asking for ";k" shows the comment line is dropped whole, not read as a key named ";k".
        QTest::newRow("commented key is no key name") << QByteArray("[s]\n;k=1\n") << QByteArray("s")
            << QByteArray(";k") << QByteArray("d") << QByteArray("d");
        QTest::newRow("line without equals sign is no key") << QByteArray("[s]\nk\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("d") << QByteArray("d");
        // A line "=1" does not answer a lookup of the empty key name.
        QTest::newRow("empty key name is never found") << QByteArray("[s]\n=1\n") << QByteArray("s") << QByteArray("")
            << QByteArray("d") << QByteArray("d");
        // [S] matches [s] regardless of letter case, but only the first [s] is searched, so j in
        // the later one is never found.
        QTest::newRow("keys of a repeated section are never searched") << QByteArray("[s]\nk=1\n[t]\n[S]\nj=2\n")
            << QByteArray("s") << QByteArray("j") << QByteArray("d") << QByteArray("d");

        // Names.
        QTest::newRow("key in its section") << QByteArray("[Provider]\nProvider=SQLite\n") << QByteArray("Provider")
            << QByteArray("Provider") << QByteArray("Fehler") << QByteArray("SQLite");
        QTest::newRow("names in another letter case") << QByteArray("[provider]\nPROVIDER=SQLite\n")
            << QByteArray("Provider") << QByteArray("Provider") << QByteArray("") << QByteArray("SQLite");
        // Letter case is ignored beyond ASCII as well: the file's names are upper case in UTF-8,
        // and the names asked for are lower case.
        QTest::newRow("letter case of non-ASCII names") << QByteArray("[PR\xC3\x9C" "FUNG]\nSCHL\xC3\x9C" "SSEL=1\n")
            << QByteArray("pr\xC3\xBC" "fung") << QByteArray("schl\xC3\xBC" "ssel") << QByteArray("") << QByteArray("1");
        QTest::newRow("blanks around names") << QByteArray("  [ \tProvider ]\n\t Provider \t= SQLite\n")
            << QByteArray("Provider") << QByteArray("Provider") << QByteArray("") << QByteArray("SQLite");
        // The section and key passed to value are trimmed the same way the file's names are.
        QTest::newRow("blanks around the names asked for") << QByteArray("[Provider]\nProvider=SQLite\n")
            << QByteArray(" Provider ") << QByteArray("\tProvider") << QByteArray("") << QByteArray("SQLite");
        // The header ends at its first closing bracket; whatever follows on the line, even another
        // bracket, is ignored.
        QTest::newRow("text after the closing bracket is ignored") << QByteArray("[s] ; note ]\nk=1\n")
            << QByteArray("s") << QByteArray("k") << QByteArray("") << QByteArray("1");
        QTest::newRow("first of repeated sections is searched") << QByteArray("[s]\nk=1\n[t]\n[S]\nk=2\n")
            << QByteArray("s") << QByteArray("k") << QByteArray("") << QByteArray("1");
        QTest::newRow("first of repeated keys wins") << QByteArray("[s]\nk=1\nK=2\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("") << QByteArray("1");
        // A commented-out k earlier in the section does not count as the first k.
        QTest::newRow("repeated key after a comment") << QByteArray("[s]\n;k=0\nk=2\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("") << QByteArray("2");

        // Values.
        QTest::newRow("blanks around the value are trimmed") << QByteArray("[s]\nk= \t SQLite \t \n")
            << QByteArray("s") << QByteArray("k") << QByteArray("") << QByteArray("SQLite");
        QTest::newRow("blanks inside the value stay") << QByteArray("[s]\nk=Data  Source\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("") << QByteArray("Data  Source");
        // A key that is present with an empty value gives the empty string, not the default
        // "Fehler".
        QTest::newRow("empty value is not the default") << QByteArray("[s]\nk=\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("Fehler") << QByteArray("");
        QTest::newRow("double quotes are removed") << QByteArray("[s]\nk=\"a b\"\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("") << QByteArray("a b");
        QTest::newRow("single quotes are removed") << QByteArray("[s]\nk='a b'\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("") << QByteArray("a b");
        // Blanks are trimmed before the quotes are removed, so the blanks inside the quotes stay.
        QTest::newRow("blanks inside quotes stay") << QByteArray("[s]\nk= \" a \" \n") << QByteArray("s")
            << QByteArray("k") << QByteArray("") << QByteArray(" a ");
        // Only the outer pair of quotes goes, leaving the inner single quotes.
        QTest::newRow("only one pair of quotes is removed") << QByteArray("[s]\nk=\"'a'\"\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("") << QByteArray("'a'");
        // Quotes are removed only when the first and last characters are the same quote, as this
        // row and the next two show.
        QTest::newRow("quotes that do not match stay") << QByteArray("[s]\nk=\"a'\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("") << QByteArray("\"a'");
        QTest::newRow("opening quote alone stays") << QByteArray("[s]\nk=\"a\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("") << QByteArray("\"a");
        // A single quote character is no pair, since a pair needs at least two characters.
        QTest::newRow("lone quote stays") << QByteArray("[s]\nk=\"\n") << QByteArray("s") << QByteArray("k")
            << QByteArray("") << QByteArray("\"");
        QTest::newRow("empty quotes give an empty value") << QByteArray("[s]\nk=\"\"\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("d") << QByteArray("");
        // Only the first equals sign splits name from value, and a value starting with ";" is
        // kept, not taken as a comment.
        QTest::newRow("equals signs in the value") << QByteArray("[s]\nk=;Data Source=a.db\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("") << QByteArray(";Data Source=a.db");
        QTest::newRow("semicolon inside a value starts no comment") << QByteArray("[s]\nk=a ; b\n")
            << QByteArray("s") << QByteArray("k") << QByteArray("") << QByteArray("a ; b");
        QTest::newRow("CR LF line ends") << QByteArray("[s]\r\nk=1\r\nj=2\r\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("") << QByteArray("1");
        // The CR goes with the line end, so the closing quote is last and is removed.
        QTest::newRow("CR before the quote of a CR LF line") << QByteArray("[s]\r\nk=\"a \"\r\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("") << QByteArray("a ");
        QTest::newRow("last line without a line end") << QByteArray("[s]\nk=1") << QByteArray("s") << QByteArray("k")
            << QByteArray("") << QByteArray("1");
        // 2047 characters is the largest value kept whole; the next rows go past it.
        QTest::newRow("value of 2047 characters is whole") << QByteArray("[s]\nk=" + repeated("x", 2047))
            << QByteArray("s") << QByteArray("k") << QByteArray("") << repeated("x", 2047);
        QTest::newRow("longer value is cut to 2047 characters") << QByteArray("[s]\nk=" + repeated("x", 3000))
            << QByteArray("s") << QByteArray("k") << QByteArray("") << repeated("x", 2047);
        // 2100 two-byte characters are cut to 2047 characters, that is 4094 bytes, not to 2047
        // bytes.
        QTest::newRow("cut counts characters, not bytes") << QByteArray("[s]\nk=" + repeated("\xC3\xA4", 2100))
            << QByteArray("s") << QByteArray("k") << QByteArray("") << repeated("\xC3\xA4", 2047);
        // With quotes the value is 2049 characters; removing them first leaves 2047, so nothing is
        // cut.
        QTest::newRow("quotes are removed before the cut") << QByteArray("[s]\nk=\"" + repeated("x", 2047) + "\"")
            << QByteArray("s") << QByteArray("k") << QByteArray("") << repeated("x", 2047);

        // Encodings.
        QTest::newRow("Windows-1252 file") << QByteArray("[s]\nk=Pr\xFC" "fung \x80\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("") << QByteArray("Pr\xC3\xBC" "fung \xE2\x82\xAC");
        // Section names go through the same conversion and are then matched regardless of letter
        // case.
        QTest::newRow("Windows-1252 section name") << QByteArray("[Pr\xFC" "fung]\nk=1\n") << QByteArray("PR\xC3\x9C" "FUNG")
            << QByteArray("k") << QByteArray("") << QByteArray("1");
        // The byte-order mark is skipped, so the first line is still seen as the [s] header.
        QTest::newRow("UTF-8 file with byte-order mark") << QByteArray("\xEF\xBB\xBF[s]\nk=\xC3\xA4\n")
            << QByteArray("s") << QByteArray("k") << QByteArray("") << QByteArray("\xC3\xA4");
    }

    void value()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, defaultValue);
        QFETCH(QByteArray, expected);
        // parse reads bytes already in memory, so these rows never touch the disk.
        const ProfileFile profile = ProfileFile::parse(bytesOf(file));
        const std::string value = profile.value(bytesOf(section), bytesOf(key), bytesOf(defaultValue));
        QCOMPARE(QByteArray::fromStdString(value), expected);
    }

    // load with CR LF line ends and a quoted value, looked up with names in another letter case.
    void loadReadsTheFileFromDisk()
    {
        const pellmor::test::TempDir dir;
        const auto path = dir.write("konf.ini", "[Database]\r\nPfad=\"/srv/audit/billing.db\"\r\n");
        const ProfileFile profile = ProfileFile::load(path);
        QCOMPARE(profile.value("database", "pfad", "Fehler"), std::string("/srv/audit/billing.db"));
    }

    // Files written by other editors, each read from disk: CR alone, LF alone
    // or any run of them ends a line, and a header may lack its bracket.
    void filesFromOtherEditors_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        // Every row here looks up with the default "Fehler", so an expected "Fehler" means not
        // found.
        QTest::addColumn<QByteArray>("expected"); // the default is "Fehler"

        QTest::newRow("LF only") << QByteArray("[Provider]\nProvider=SQLite\n[Database]\nPfad=a.db\n")
            << QByteArray("Database") << QByteArray("Pfad") << QByteArray("a.db");
        QTest::newRow("CR only") << QByteArray("[Provider]\rProvider=SQLite\r[Database]\rPfad=a.db\r")
            << QByteArray("Database") << QByteArray("Pfad") << QByteArray("a.db");
        QTest::newRow("CR only, first key") << QByteArray("[Provider]\rProvider=SQLite\r[Database]\rPfad=a.db\r")
            << QByteArray("Provider") << QByteArray("Provider") << QByteArray("SQLite");
        // CR CR LF counts as a single line end between the lines.
        QTest::newRow("CR CR LF") << QByteArray("[Database]\r\r\nPfad=a.db\r\r\nUID=x\r\r\n") << QByteArray("Database")
            << QByteArray("Pfad") << QByteArray("a.db");
        // Both CRs are dropped, so the closing quote is last and the blanks inside it stay.
        QTest::newRow("CR CR LF before a quote") << QByteArray("[s]\r\r\nk=\" a \"\r\r\n") << QByteArray("s")
            << QByteArray("k") << QByteArray(" a ");
        // LF followed by CR also ends a line, so Pfad is read inside [Database].
        QTest::newRow("mixed, key after LF CR") << QByteArray("[Check]\r\nCheck=x\n[Database]\rPfad=a.db\n\r[UID]\r\nUID=u")
            << QByteArray("Database") << QByteArray("Pfad") << QByteArray("a.db");
        // The last line, UID=u, has no line end and is still read.
        QTest::newRow("mixed, last key") << QByteArray("[Check]\r\nCheck=x\n[Database]\rPfad=a.db\n\r[UID]\r\nUID=u")
            << QByteArray("UID") << QByteArray("UID") << QByteArray("u");
        QTest::newRow("CR inside a value ends it") << QByteArray("[s]\nk=a\rb=2\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("a");
        QTest::newRow("text after a CR inside a value is a line of its own") << QByteArray("[s]\nk=a\rb=2\n")
            << QByteArray("s") << QByteArray("b") << QByteArray("2");
        // A header without its closing bracket still opens a section named by the rest of the
        // line.
        QTest::newRow("section without its closing bracket")
            << QByteArray("[Provider]\nProvider=SQLite\n[Database\nPfad=a.db\n") << QByteArray("Database")
            << QByteArray("Pfad") << QByteArray("a.db");
        // Pfad belongs to the unclosed [Database, so [Provider] does not have it.
        QTest::newRow("keys after an unclosed header leave the section before")
            << QByteArray("[Provider]\nProvider=SQLite\n[Database\nPfad=a.db\n") << QByteArray("Provider")
            << QByteArray("Pfad") << QByteArray("Fehler");
        // The unclosed name is trimmed of blanks, tabs and the line end, then matched regardless
        // of letter case.
        QTest::newRow("unclosed header name is trimmed") << QByteArray("  [ \tData base \t\r\nPfad=a.db\r\n")
            << QByteArray("data base") << QByteArray("Pfad") << QByteArray("a.db");
        // The unclosed [S repeats [s], so only the first [s] is searched and k gives 1.
        QTest::newRow("unclosed header repeating a section") << QByteArray("[s]\nk=1\n[S\nk=2\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("1");
        QTest::newRow("unclosed header in a CR-only file") << QByteArray("[Database\rPfad=a.db\r") << QByteArray("Database")
            << QByteArray("Pfad") << QByteArray("a.db");
        // A "[" alone opens a section with an empty name, which takes k=1 away from [s].
        QTest::newRow("bracket alone opens a section without a name") << QByteArray("[s]\n[\nk=1\n") << QByteArray("s")
            << QByteArray("k") << QByteArray("Fehler");
    }

    void filesFromOtherEditors()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, expected);
        const pellmor::test::TempDir dir;
        const ProfileFile profile = ProfileFile::load(dir.write("konf.ini", bytesOf(file)));
        QCOMPARE(QByteArray::fromStdString(profile.value(bytesOf(section), bytesOf(key), "Fehler")), expected);
    }

    // Paths that exist in no readable form: a name never written, and the directory made in the
    // test.
    void loadOfNoReadableFileGivesDefaults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << QString("absent.ini");
        QTest::newRow("directory") << QString("folder");
    }

    // Loading such a path gives a profile with no entries, so every lookup returns its default.
    void loadOfNoReadableFileGivesDefaults()
    {
        QFETCH(QString, name);
        const pellmor::test::TempDir dir;
        // A file beside the one asked for must not be read instead.
        dir.write("konf.ini", "[Provider]\nProvider=SQLite\n");
        // The directory the "directory" row points at.
        std::filesystem::create_directory(dir.file("folder"));
        const ProfileFile profile = ProfileFile::load(dir.file(name.toStdString()));
        QCOMPARE(profile.value("Provider", "Provider", "Fehler"), std::string("Fehler"));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestProfileFile)
#include "test_profilefile.moc"
