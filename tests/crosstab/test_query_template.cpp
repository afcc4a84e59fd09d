// Expanding and loading query templates.
#include "crosstab/QueryTemplate.h"
#include "crosstab/ReplacePlaceholders.h"
#include "support/TempDir.h"

#include <QtTest>

using namespace pellmor::crosstab;

class QueryTemplateTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a template, the check-type text for '@', the table name for '#', and the
    // query expected.
    void replacesPlaceholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expected");

        // The final LF is dropped and the CR before it stays, so "FROM #\r\n" becomes "FROM
        // eableablg1\r".
        QTest::newRow("worked example") << "SELECT * FROM #\r\n" << "Turnus" << "eableablg1" << "SELECT * FROM eableablg1\r";
        QTest::newRow("final line feed alone") << "SELECT 1\n" << "" << "" << "SELECT 1";
        QTest::newRow("no final line break keeps the last character") << "SELECT * FROM #" << "" << "t" << "SELECT * FROM t";
        // Only a final LF is removed; a final CR or any other last character stays.
        QTest::newRow("final CR is no line feed") << "SELECT 1\r" << "" << "" << "SELECT 1\r";
        QTest::newRow("empty") << "" << "x" << "y" << "";
        // A text of just one LF becomes empty.
        QTest::newRow("one line feed") << "\n" << "x" << "y" << "";
        QTest::newRow("one character") << "#" << "x" << "y" << "y";
        QTest::newRow("several of each") << "SELECT '@', #.A FROM # WHERE '@'<>'#'\r\n" << "Turnus" << "e1"
                                         << "SELECT 'Turnus', e1.A FROM e1 WHERE 'Turnus'<>'e1'\r";
        // Each placeholder is replaced once, and the signs inside inserted text are not replaced
        // again; this table name comes out in square brackets.
        QTest::newRow("replacements are not scanned again") << "@|#\n" << "a#b@" << "t@#" << "a#b@|[t@#]";
        QTest::newRow("inner line breaks stay") << "SELECT\r\n*\r\nFROM #\r\n" << "" << "t" << "SELECT\r\n*\r\nFROM t\r";
        // A # opening a date literal such as #1/15/2024# stays, while the other # become the
        // table.
        QTest::newRow("date literals keep their #")
            << "SELECT #.ADAT FROM # WHERE #.ADAT BETWEEN #1/15/2024# AND #2024-12-31 23:59#\n" << "" << "e1"
            << "SELECT e1.ADAT FROM e1 WHERE e1.ADAT BETWEEN #1/15/2024# AND #2024-12-31 23:59#";
        // "#1" has no closing #, so it is no date and its # is replaced: "t1".
        QTest::newRow("a # followed by a digit but no date") << "SELECT #1 FROM #\n" << "" << "t" << "SELECT t1 FROM t";
        // Inside a quoted literal the text keeps its quotes by doubling them.
        QTest::newRow("an apostrophe inside '@'") << "WHERE T = '@'\n" << "Kunde's Ablesung" << ""
                                                 << "WHERE T = 'Kunde''s Ablesung'";
        // Outside a literal the type text goes in unchanged, apostrophe and all.
        QTest::newRow("outside a literal as it is") << "SELECT @\n" << "a'b" << "" << "SELECT a'b";
        QTest::newRow("inside double quotes") << "WHERE T = \"@\"\n" << "say \"hi\"" << ""
                                             << "WHERE T = \"say \"\"hi\"\"\"";
        // A doubled quote inside a literal is an escaped quote, so the literal stays open and '@'
        // is still inside it.
        QTest::newRow("a doubled quote keeps the literal open") << "'it''s @'\n" << "x'y" << "" << "'it''s x''y'";
        // An apostrophe inside square brackets opens no literal, so the later '@' is still seen as
        // quoted.
        QTest::newRow("a quote in a bracketed name opens no literal") << "SELECT [Kunde's Nr], '@' FROM #\n" << "a'b"
                                                                     << "t" << "SELECT [Kunde's Nr], 'a''b' FROM t";
        // The default check-type text is put in like any other.
        QTest::newRow("no configured type") << "'@'\n" << "No chosen Type of Meter Reading" << ""
                                            << "'No chosen Type of Meter Reading'";
    }

    void replacesPlaceholders()
    {
        QFETCH(QString, text);
        QFETCH(QString, typeText);
        QFETCH(QString, table);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(ReplacePlaceholders(text.toStdString(), typeText.toStdString(), table.toStdString())),
                 expected);
    }

    // Each row gives the file bytes, or "<missing>" for no file, and the template text expected
    // after loading.
    void loadsTemplatesWithCrLfLineBreaks_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // "<missing>" for no file
        QTest::addColumn<QString>("expected");
        // Lone LF and lone CR become CR LF, and existing CR LF stays as it is.
        QTest::newRow("LF becomes CR LF") << QByteArray("SELECT *\nFROM #\n") << "SELECT *\r\nFROM #\r\n";
        QTest::newRow("CR LF stays") << QByteArray("SELECT *\r\nFROM #\r\n") << "SELECT *\r\nFROM #\r\n";
        QTest::newRow("lone CR becomes CR LF") << QByteArray("SELECT *\rFROM #") << "SELECT *\r\nFROM #";
        // The byte E4 is read as Windows-1252 ä; in the next row the byte-order mark is dropped.
        QTest::newRow("Windows-1252 text") << QByteArray("SELECT 'Z\xe4hler'\r\n") << "SELECT 'Zähler'\r\n";
        QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xef\xbb\xbfSELECT 'Zähler'") << "SELECT 'Zähler'";
        // With no file, loading returns the fallback query "SELECT * FROM te614\r\n".
        QTest::newRow("missing file") << QByteArray("<missing>") << "SELECT * FROM te614\r\n";
    }

    void loadsTemplatesWithCrLfLineBreaks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        pellmor::test::TempDir dir;
        // The file is written only when the row has bytes, so the missing-file row loads a path
        // that does not exist.
        if (bytes != "<missing>")
            dir.write("konf1.txt", bytes.toStdString());
        QCOMPARE(QString::fromStdString(loadQueryTemplate(dir.file("konf1.txt"))), expected);
    }

    // A directory under the template's name gives kFallbackQuery, as a missing file does.
    void aDirectoryIsNoTemplate()
    {
        pellmor::test::TempDir dir;
        std::filesystem::create_directory(dir.file("konf1.txt"));
        QCOMPARE(loadQueryTemplate(dir.file("konf1.txt")), std::string(kFallbackQuery));
    }
};

QTEST_GUILESS_MAIN(QueryTemplateTest)
#include "test_query_template.moc"
