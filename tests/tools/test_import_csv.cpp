// The CSV reader of pellmor-import on real files written by the test: the
// files it must refuse and why, the files it must read with every column and
// every value, and a file written by the program's own download writer.
#include "tools/import/CsvParser.h"
#include "tools/import/CsvSource.h"

#include "engines/Snapshot.h"
#include "engines/ValueText.h"
#include "export/Download.h"
#include "export/DownloadRows.h"
#include "support/TempDir.h"

#include <QtTest>

#include <cerrno>
#include <cstring>

using namespace pellmor::importing;
using pellmor::test::TempDir;

namespace {

// Turns a column's type into the short notation the expected strings use: Text carries its length,
// Decimal its precision and scale. The default branch yields "unexpected", so a type with no case
// here fails every comparison instead of looking like a known one.
QString typeText(const ImportColumn& column)
{
    switch (column.type) {
    case ColumnType::Text:
        return QStringLiteral("Text(%1)").arg(column.length);
    case ColumnType::Integer:
        return QStringLiteral("Integer");
    case ColumnType::Decimal:
        return QStringLiteral("Decimal(%1,%2)").arg(column.precision).arg(column.scale);
    case ColumnType::Date:
        return QStringLiteral("Date");
    case ColumnType::DateTime:
        return QStringLiteral("DateTime");
    default:
        return QStringLiteral("unexpected");
    }
}

// "ID:Integer NAME:Text(4)"
QString columnsText(const TableSource& source)
{
    // Name and type are joined per column, in the source's column order and with single spaces, so
    // any change of order, name or type shows as a differing string.
    QStringList columns;
    for (const ImportColumn& column : source.columns())
        columns << QString::fromStdString(column.name) + ":" + typeText(column);
    return columns.join(' ');
}

// Rows on lines, values between "|", NULL as NULL, line breaks inside values
// as \r and \n so that they stay visible.
QString rowsText(TableSource& source)
{
    QStringList lines;
    // readRows calls the lambda once per row and returns its own count of rows; both are kept so
    // that they can be checked against each other below.
    const std::int64_t count = source.readRows([&](const Row& row) {
        QStringList values;
        // An absent value becomes the word NULL, while an empty string stays empty, so "2||NULL"
        // in the expected text tells an empty quoted field apart from a missing one.
        for (const std::optional<std::string>& value : row)
            values << (value ? QString::fromStdString(*value).replace("\r", "\\r").replace("\n", "\\n")
                             : QStringLiteral("NULL"));
        lines << values.join('|');
    });
    // Three counts must agree: what readRows returns, the lines collected, and expectedRows from
    // the first pass. An empty optional never equals count, so a missing expected count fails too.
    // On any mismatch the numbers are returned in place of the rows, with an absent expected count
    // shown as -1.
    if (count != lines.size() || source.expectedRows() != count)
        return QStringLiteral("counted %1 rows, expected %2, handed over %3")
            .arg(count)
            .arg(source.expectedRows().value_or(-1))
            .arg(lines.size());
    return lines.join('\n');
}

// The table is always "t", which rejectsFiles and readsFiles check on the error and the source. An
// empty separator or encoding leaves the CsvOptions default in place, under which these tests
// expect the reader to find both from the file itself.
CsvOptions optionsFor(const QString& separator, const QString& encoding)
{
    CsvOptions options;
    options.table = "t";
    if (!separator.isEmpty())
        options.separator = parseCsvSeparator(separator.toStdString());
    if (!encoding.isEmpty())
        options.encoding = parseCsvEncoding(encoding.toStdString());
    return options;
}

// The data functions of the reject and read tests share these first three columns, so every row of
// theirs gives bytes, separator and encoding in this order.
void addOptionColumns()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("encoding");
}

} // namespace

// Each test writes its bytes to a fresh TempDir file and opens it with openCsv, except the last,
// which drives CsvParser directly from a string.
class ImportCsvTest : public QObject {
    Q_OBJECT

private slots:
    void rejectsFiles_data()
    {
        addOptionColumns();
        QTest::addColumn<qint64>("row");
        QTest::addColumn<QString>("reason");
        // An empty QString given as separator or encoding leaves both to be found from the file.
        const QString none;
        QTest::newRow("empty file") << QByteArray() << none << none << 0LL << "the file is empty";
        QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << none << none << 0LL
                                               << "the file is empty";
        // CR LF, LF and a lone CR each end a line, so these bytes are three blank lines and
        // nothing else.
        QTest::newRow("blank lines alone") << QByteArray("\r\n\n\r") << none << none << 0LL << "the file is empty";
        QTest::newRow("column without a name") << QByteArray("ID;;NAME\r\n1;2;3\r\n") << none << none << 0LL
                                               << "column 2 of the header has no name";
        // Names are compared without regard to case, and the reason quotes the later of the two
        // spellings.
        QTest::newRow("name twice in another case")
            << QByteArray("ID;Name;NAME\r\n1;2;3\r\n") << none << none << 0LL
            << "columns 2 and 3 of the header are both named \"NAME\" (names are compared without regard to case)";
        QTest::newRow("quote open in the header") << QByteArray("\"A;B\r\n1;2\r\n") << none << none << 0LL
                                                  << "a quoted field that begins on line 1 is never closed";
        // With UTF-8 given, a header byte that does not fit UTF-8 fails the file instead of
        // switching it to Windows-1252 as in the "Windows-1252 found" case of readsFiles.
        QTest::newRow("header not UTF-8 though given so")
            << QByteArray("N\xC4ME\r\n1\r\n") << none << "utf-8" << 0LL
            << "the header is not UTF-8 text, though the file was given as UTF-8";
        QTest::newRow("a value more") << QByteArray("A;B\r\n1;2\r\n3;4;5\r\n") << none << none << 2LL
                                      << "the row on line 3 has 3 values, 1 more than the 2 columns of the header";
        QTest::newRow("values fewer") << QByteArray("A;B;C\r\n1;2;3\r\n4\r\n") << none << none << 2LL
                                      << "the row on line 3 has 1 value, 2 fewer than the 3 columns of the header";
        // The separator is still found from the header although the first row has fewer values;
        // the fault then falls on row 1.
        QTest::newRow("ragged first row, separator found all the same")
            << QByteArray("A;B;C\n1;2\n") << none << none << 1LL
            << "the row on line 2 has 2 values, 1 fewer than the 3 columns of the header";
        // One trailing separator is dropped from each line, so the header "A;B;" has 2 columns and
        // "1;" has the single value 1, one short.
        QTest::newRow("trailing separator right after the first value")
            << QByteArray("A;B;\r\n1;\r\n") << none << none << 1LL
            << "the row on line 2 has 1 value, 1 fewer than the 2 columns of the header";
        QTest::newRow("quote never closed") << QByteArray("A;B\n1;x\n2;\"open\n3;y\n") << none << none << 2LL
                                            << "a quoted field that begins on line 3 is never closed";
        // The field closes after "say ", and the text that follows the closing mark is an error
        // rather than being taken into the value.
        QTest::newRow("text after a closing quote")
            << QByteArray("A;B\r\n1;\"say \"hi\" now\"\r\n") << none << none << 1LL
            << "the quoted field on line 2 goes on after its closing quotation mark (a quotation mark inside "
               "quotes is written twice)";
        QTest::newRow("value not UTF-8 though given so")
            << QByteArray("ID;NAME\r\n1;Anna\r\n2;\"two\r\nlines\"\r\n3;M\xFCller\r\n") << none << "utf-8" << 3LL
            << "the value of column NAME on line 5 is not UTF-8 text, though the file was given as UTF-8";
    }

    // Every fault is found by the first pass, before a writer sees any row.
    void rejectsFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, separator);
        QFETCH(QString, encoding);
        QFETCH(qint64, row);
        QFETCH(QString, reason);
        TempDir dir;
        const auto file = dir.write("in.csv", bytes.toStdString());
        try {
            // openCsv throws ImportError for a refused file; a file that opens without throwing
            // reaches QFAIL below.
            openCsv(file, optionsFor(separator, encoding));
        } catch (const ImportError& error) {
            QCOMPARE(QString::fromStdString(error.reason()), reason);
            QCOMPARE(qint64(error.row()), row);
            // The error reports the path exactly as it was passed, and the table from the options.
            QCOMPARE(error.file(), file.string());
            QCOMPARE(error.table(), std::string("t"));
            return;
        }
        QFAIL("the file was accepted");
    }

    void rejectsUnreadableFiles()
    {
        TempDir dir;
        // A path that does not exist and the temporary directory itself; the reason ends with the
        // system's text for the matching errno value.
        const std::pair<std::filesystem::path, int> cases[] = {{dir.file("missing.csv"), ENOENT},
                                                                {dir.path(), EISDIR}};
        for (const auto& [file, error] : cases) {
            try {
                openCsv(file, optionsFor({}, {}));
                // QFAIL returns from the test function instead of throwing, so it is not caught by
                // the handler below.
                QFAIL("an unreadable file was accepted");
            } catch (const ImportError& failure) {
                QCOMPARE(failure.reason(), std::string("the file cannot be read: ") + std::strerror(error));
                QCOMPARE(failure.row(), std::int64_t(0));
            }
        }
    }

    // A file replaced between the passes would otherwise hand over rows that
    // the first pass never checked, under types it never saw.
    void rejectsAFileChangedBetweenThePasses()
    {
        TempDir dir;
        // The first pass reads this file with one row, whose column can be typed Integer.
        const auto file = dir.write("in.csv", "ID\r\n1\r\n");
        const std::unique_ptr<TableSource> source = openCsv(file, optionsFor({}, {}));
        // The same name is written again with an extra row "x" that would not fit that type; the
        // second pass must refuse the file rather than hand the row over.
        dir.write("in.csv", "ID\r\n1\r\nx\r\n");
        try {
            source->readRows([](const Row&) {});
            QFAIL("rows of the changed file were handed over");
        } catch (const ImportError& error) {
            QCOMPARE(error.reason(), std::string("the file changed after it was first read"));
        }
    }

    // Each row gives the file and its options, then the columns as columnsText writes them and the
    // rows as rowsText writes them.
    void readsFiles_data()
    {
        addOptionColumns();
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("rows");
        const QString none;
        // A text length is the longest value in characters: "Anna" and "Bert" give Text(4).
        const QString names = "ID:Integer NAME:Text(4)";
        const QString values = "1|Anna\n2|Bert";
        QTest::newRow("semicolon, CR LF") << QByteArray("ID;NAME\r\n1;Anna\r\n2;Bert\r\n") << none << none << names
                                          << values;
        QTest::newRow("comma, LF") << QByteArray("ID,NAME\n1,Anna\n2,Bert\n") << none << none << names << values;
        QTest::newRow("tab, CR") << QByteArray("ID\tNAME\r1\tAnna\r2\tBert\r") << none << none << names << values;
        // Blank lines are skipped wherever they stand, line ends may differ within one file, and
        // the last line needs no end.
        QTest::newRow("blank lines, last line without its end")
            << QByteArray("ID;NAME\n\n1;Anna\r\n\r\n2;Bert") << none << none << names << values;
        // With ',' given, ";" is plain text, so "A;B" is a single column name and "1;2" a single
        // value.
        QTest::newRow("separator given") << QByteArray("A;B,C\r\n1;2,3\r\n") << "," << none << "A;B:Text(3) C:Integer"
                                         << "1;2|3";
        // "say ""hi""" reads as say "hi", and """" is a quoted field holding one quotation mark.
        // TEXT is Text(10) because "two\r\nlines" counts CR and LF as one character each.
        QTest::newRow("quoted separator, doubled quotes, line break")
            << QByteArray("ID;TEXT\r\n1;\"a;b\"\r\n2;\"say \"\"hi\"\"\"\r\n3;\"two\r\nlines\"\r\n4;\"\"\"\"\r\n")
            << none << none << "ID:Integer TEXT:Text(10)" << "1|a;b\n2|say \"hi\"\n3|two\\r\\nlines\n4|\"";
        // Length counts characters, not bytes: the 12 characters of the first NAME value take 13
        // bytes in UTF-8.
        QTest::newRow("separators inside quotes do not count")
            << QByteArray("NAME,CITY\n\"Müller, Hans\",Köln\n\"Ost, Eva\",\"Bonn\"\n") << none << none
            << "NAME:Text(12) CITY:Text(4)" << "Müller, Hans|Köln\nOst, Eva|Bonn";
        QTest::newRow("line break inside quotes, CR") << QByteArray("A;B\r1;\"x\ry\"\r2;z\r") << none << none
                                                      << "A:Integer B:Text(3)" << "1|x\\ry\n2|z";
        // The header has no separator, so the commas in the values make no further columns.
        QTest::newRow("one column, commas in values")
            << QByteArray("NAME\r\nAnna\r\nBert, Jr\r\n") << none << none << "NAME:Text(8)" << "Anna\nBert, Jr";
        // A quotation mark only opens quotes at the start of a field; inside an unquoted value it
        // is kept as written.
        QTest::newRow("quotation mark inside an unquoted value")
            << QByteArray("A;B\r\n5\" pipe;x\r\n") << none << none << "A:Text(7) B:Text(1)" << "5\" pipe|x";
        // Blanks are trimmed from names but kept in values, and " 1" with its blank stays text.
        QTest::newRow("blanks stay in values, leave names")
            << QByteArray(" ID ; NAME \r\n 1; x \r\n") << none << none << "ID:Text(2) NAME:Text(3)" << " 1| x ";
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFNAME;CITY\r\nMüller;Köln\r\n") << none << none
                                         << "NAME:Text(6) CITY:Text(4)" << "Müller|Köln";
        // Bytes that do not fit UTF-8 make the whole file Windows-1252, under which \x80 is the
        // euro sign, as the expected rows show.
        QTest::newRow("Windows-1252 found") << QByteArray("NAME;CITY\r\nM\xFCller;K\xF6ln\r\n\x80 5;x\r\n") << none
                                            << none << "NAME:Text(6) CITY:Text(4)" << "Müller|Köln\n€ 5|x";
        // The encoding is chosen for the whole file, so the one byte on the last line makes the
        // earlier two-byte UTF-8 "ü" read as two characters, and NAME becomes Text(7).
        QTest::newRow("one stray byte at the end makes it Windows-1252")
            << QByteArray("NAME\r\nMüller\r\nK\xF6ln\r\n") << none << none << "NAME:Text(7)" << "MÃ¼ller\nKöln";
        QTest::newRow("Windows-1252 given") << QByteArray("NAME\r\nMüller\r\n") << none << "windows-1252"
                                            << "NAME:Text(7)" << "MÃ¼ller";
        // A value with a leading zero keeps its column as text, while "0" alone and "-5" still
        // read as integers.
        QTest::newRow("leading zeros stay text")
            << QByteArray("ANLAGE;ABLESART;ZAEHLER\r\n0123;01;0\r\n4567;02;-5\r\n") << none << none
            << "ANLAGE:Text(4) ABLESART:Text(2) ZAEHLER:Integer" << "0123|01|0\n4567|02|-5";
        // OVER holds 2^63, one above the largest 64-bit integer, so its column stays text; "+1" is
        // written back without its sign.
        QTest::newRow("64-bit bounds")
            << QByteArray("MAX;MIN;OVER\r\n9223372036854775807;-9223372036854775808;9223372036854775808\r\n"
                          "+1;0;1\r\n")
            << none << none << "MAX:Integer MIN:Integer OVER:Text(19)"
            << "9223372036854775807|-9223372036854775808|9223372036854775808\n1|0|1";
        // Precision is the most digits before the mark plus the most after it: "1234,50" gives
        // 4+2, so Decimal(6,2), and "22.25" gives 2+2. BOTH mixes the two marks and CODE has a
        // leading zero, so both stay text; values are written with "." and keep their trailing
        // zeros.
        QTest::newRow("decimals")
            << QByteArray("KOMMA;PUNKT;BOTH;CODE\r\n1234,50;1.5;1,5;1,50\r\n-0,5;22.25;2.5;007,5\r\n7;+3;3;1\r\n")
            << none << none << "KOMMA:Decimal(6,2) PUNKT:Decimal(4,2) BOTH:Text(3) CODE:Text(5)"
            << "1234.50|1.5|1,5|1,50\n-0.5|22.25|2.5|007,5\n7|3|3|1";
        // 31 April does not exist and 1900 was no leap year, so BAD stays text, while 2000 was a
        // leap year.
        QTest::newRow("dates")
            << QByteArray("DE;ISO;BAD\r\n15.03.2024;2024-03-15;31.04.2024\r\n29.02.2024;2000-02-29;29.02.1900\r\n")
            << none << none << "DE:Date ISO:Date BAD:Text(10)"
            << "2024-03-15|2024-03-15|31.04.2024\n2024-02-29|2000-02-29|29.02.1900";
        // In a DateTime column, a date without a time gets 00:00:00, and a time without seconds
        // gets :00.
        QTest::newRow("dates with times")
            << QByteArray("DE;ISO\r\n15.03.2024 06:30;2024-03-15T06:30:15\r\n16.03.2024;2024-03-16 23:59:59\r\n")
            << none << none << "DE:DateTime ISO:DateTime"
            << "2024-03-15 06:30:00|2024-03-15 06:30:15\n2024-03-16 00:00:00|2024-03-16 23:59:59";
        // Two-digit years 24 and 29 become 2024 and 2029, while 30 becomes 1930. Empty fields give
        // NULL in date columns.
        QTest::newRow("days and months of one digit, years of two, times")
            << QByteArray("DAY;SHORT;TIME;SECONDS\r\n2.3.2024;02.03.24;02.03.2024 14:30;02.03.2024 14:30:15\r\n"
                          "31.12.1999;31.12.29;5.3.24 9:05;2024-03-15\r\n1.1.2000;1.1.30;;\r\n")
            << none << none << "DAY:Date SHORT:Date TIME:DateTime SECONDS:DateTime"
            << "2024-03-02|2024-03-02|2024-03-02 14:30:00|2024-03-02 14:30:15\n"
               "1999-12-31|2029-12-31|2024-03-05 09:05:00|2024-03-15 00:00:00\n2000-01-01|1930-01-01|NULL|NULL";
        // "." groups thousands beside the decimal comma and currency marks are dropped. BETRAG is
        // Decimal(9,2) from the 7 digits of -1000000 plus the 2 of ",25"; "1 EUR" and "2.000 EUR"
        // make EURO an integer.
        QTest::newRow("thousands and currency, decimal comma")
            << QByteArray("BETRAG;MENGE;PREIS;EURO\r\n12.345,6;1.234;12,50 \xE2\x82\xAC;1 EUR\r\n"
                          "-1.000.000,25;17;3\xE2\x82\xAC;2.000 EUR\r\n")
            << none << none << "BETRAG:Decimal(9,2) MENGE:Integer PREIS:Decimal(4,2) EURO:Integer"
            << "12345.6|1234|12.50|1\n-1000000.25|17|3|2000";
        // In a comma-separated file, values grouped by commas must be quoted. QTY is Decimal(5,3):
        // "17" needs 2 digits before the point and "1.234" needs 3 after it.
        QTest::newRow("thousands and currency, decimal point")
            << QByteArray("AMOUNT,QTY,PRICE\n\"12,345.6\",1.234,3.99 $\n\"-1,000,000.25\",17,12$\n") << none
            << none << "AMOUNT:Decimal(9,2) QTY:Decimal(5,3) PRICE:Decimal(4,2)"
            << "12345.6|1.234|3.99\n-1000000.25|17|12";
        // With ';' separating, the decimal mark is taken as ',', so a lone "1.234" reads as a
        // thousands group.
        QTest::newRow("1.234 alone: the decimal comma of a file separated by ;")
            << QByteArray("A;B\r\n1.234;x\r\n") << none << none << "A:Integer B:Text(1)" << "1234|x";
        QTest::newRow("1.234 alone: the decimal point of a file separated by ,")
            << QByteArray("A,B\n1.234,x\n") << none << none << "A:Decimal(4,3) B:Text(1)" << "1.234|x";
        // "2.5" shows the point as the decimal mark, so "1.234" next to it reads as a decimal.
        QTest::newRow("1.234 beside numbers that show the point")
            << QByteArray("A;B\r\n1.234;2.5\r\n") << none << none << "A:Decimal(4,3) B:Decimal(2,1)"
            << "1.234|2.5";
        // None of these splits into proper groups of three, and A also mixes "1.23" with "1,5", so
        // every column stays text.
        QTest::newRow("groups that are no groups")
            << QByteArray("A;B;C;D\r\n1.23;12.34.567;0.123.456;1.234,5.6\r\n1,5;1;1;1\r\n") << none << none
            << "A:Text(4) B:Text(9) C:Text(9) D:Text(9)" << "1.23|12.34.567|0.123.456|1.234,5.6\n1,5|1|1|1";
        // An empty unquoted field is NULL. A quoted "" is an empty string in a text column but
        // NULL in the Integer column N, and an all-empty column is Text(0).
        QTest::newRow("empty fields")
            << QByteArray("ID;NAME;N;EMPTY\r\n1;;;\r\n2;\"\";\"\";\r\n;x;5;\r\n") << none << none
            << "ID:Integer NAME:Text(1) N:Integer EMPTY:Text(0)" << "1|NULL|NULL|NULL\n2||NULL|NULL\nNULL|x|5|NULL";
        QTest::newRow("header alone") << QByteArray("ID;NAME\r\n") << none << none << "ID:Text(0) NAME:Text(0)" << "";
        // Each line loses its one trailing separator, so there is no third column, and "2;;" still
        // gives B a NULL.
        QTest::newRow("trailing separator on every line")
            << QByteArray("A;B;\r\n1;x;\r\n2;;\r\n") << none << none << "A:Integer B:Text(1)" << "1|x\n2|NULL";
    }

    void readsFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, separator);
        QFETCH(QString, encoding);
        QFETCH(QString, columns);
        QFETCH(QString, rows);
        TempDir dir;
        const std::unique_ptr<TableSource> source =
            openCsv(dir.write("in.csv", bytes.toStdString()), optionsFor(separator, encoding));
        // columnsText runs before rowsText, so the columns are checked before any second pass.
        QCOMPARE(source->tableName(), std::string("t"));
        QCOMPARE(columnsText(*source), columns);
        QCOMPARE(rowsText(*source), rows);
    }

    // A note counts the values that do not fit among the non-empty ones and quotes at most three
    // of them by data row. In the first case 4 of 9 do not fit; the empty value on row 10 is not
    // counted.
    void notesTheColumnsLeftAsText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("notes");
        QTest::newRow("words among numbers")
            << QByteArray("ID;ZAEHLER\r\n1;10\r\n2;n/a\r\n3;12\r\n4;-\r\n5;13\r\n6;14\r\n7;x\r\n8;15\r\n"
                          "9;?\r\n10;\r\n")
            << "column ZAEHLER stays text: 4 of 9 values are not numbers: row 2 \"n/a\", row 4 \"-\", row 7 \"x\"";
        QTest::newRow("a day that does not exist")
            << QByteArray("ADAT\r\n15.03.2024\r\n31.02.2024\r\n16.03.2024\r\n")
            << "column ADAT stays text: 1 of 3 values is not a date: row 2 \"31.02.2024\"";
        QTest::newRow("the other decimal mark")
            << QByteArray("V\r\n1,5\r\n2,5\r\n3.5\r\n")
            << "column V stays text: 1 of 3 values is not a number with the decimal mark \",\": row 3 \"3.5\"";
        // The quoted value is cut to 40 characters followed by an ellipsis, and is shown decoded
        // as Windows-1252, which the lone \xE4 forces on the file.
        QTest::newRow("a long value shown cut, in the file's encoding")
            << QByteArray("N\r\n1\r\n2\r\n\xE4" + QByteArray(50, 'x') + "\r\n")
            << "column N stays text: 1 of 3 values is not a number: row 3 \"\u00e4" + QString(39, 'x') + "\u2026\"";
        QTest::newRow("two currencies")
            << QByteArray("PREIS\r\n12,50 \xE2\x82\xAC\r\n3 $\r\n4 \xE2\x82\xAC\r\n")
            << "column PREIS stays text: 1 of 3 values is not a number with the decimal mark \",\": row 2 \"3 $\"";
        QTest::newRow("a currency sign left out")
            << QByteArray("PREIS\r\n12,50 \xE2\x82\xAC\r\n3 \xE2\x82\xAC\r\n")
            << "column PREIS: the currency sign \u20ac is left out of its values";
        // Each note is a separate string; here one column gets a note about the decimal mark and
        // the other about its currency sign.
        QTest::newRow("numbers that read either way")
            << QByteArray("A;B\r\n1.234;1,5\r\n17;2.000 \xE2\x82\xAC\r\n")
            << "column A is read with the decimal mark \",\" of the file, by which \"1.234\" is 1234\n"
               "column B: the currency sign \u20ac is left out of its values";
        QTest::newRow("numbers that read either way, with the point")
            << QByteArray("A,B\n1.234,1.5\n") << "column A is read with the decimal mark \".\" of the file, by which "
                                                  "\"1.234\" is 1.234";
        QTest::newRow("a whole number beyond 64 bits")
            << QByteArray("N\r\n1\r\n99999999999999999999\r\n2\r\n")
            << "column N stays text: 1 of 3 values is beyond the whole numbers of 64 bits: row 2 "
               "\"99999999999999999999\"";
        // The cases where at most half the values are numbers, and a column of codes, expect no
        // note at all.
        QTest::newRow("mostly words: no note") << QByteArray("NAME\r\nAnna\r\n12\r\nBert\r\n") << "";
        QTest::newRow("codes: no note") << QByteArray("ANLAGE\r\n0123\r\n4567\r\n4568\r\n") << "";
        QTest::newRow("half and half: no note") << QByteArray("A\r\n1\r\nx\r\n") << "";
    }

    void notesTheColumnsLeftAsText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, notes);
        TempDir dir;
        const std::unique_ptr<TableSource> source = openCsv(dir.write("in.csv", bytes.toStdString()), optionsFor({}, {}));
        QStringList lines;
        // notes are read right after openCsv, before any rows are read.
        for (const std::string& note : source->notes())
            lines << QString::fromStdString(note);
        QCOMPARE(lines.join('\n'), notes);
    }

    // A type given to a column: the values that do not fit it fail the file
    // in the first pass, naming the row; those that fit are read in it.
    void givenTypes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<qint64>("row");
        // A row of -1 means the file must open, and result then holds columnsText, a line break
        // and rowsText.
        QTest::addColumn<QString>("result"); // the reason, or the columns and rows
        QTest::newRow("integer given, a decimal")
            << QByteArray("ID;N\r\n1;5\r\n2;1,5\r\n") << QStringList{"N=integer"} << 2LL
            << "the value \"1,5\" of column N on line 3 is not of the type integer given to the column";
        // The given name "d" matches the header's "D", since names are compared without regard to
        // case.
        QTest::newRow("date given, a word") << QByteArray("D\r\n01.02.2024\r\nsoon\r\n") << QStringList{"d=date"}
                                            << 2LL
                                            << "the value \"soon\" of column D on line 3 is not of the type date "
                                               "given to the column";
        // A leading zero keeps "007" from being a decimal even when that type is given.
        QTest::newRow("decimal given, a code") << QByteArray("N\r\n1,5\r\n007\r\n") << QStringList{"N=decimal"}
                                               << 2LL
                                               << "the value \"007\" of column N on line 3 is not of the type "
                                                  "decimal given to the column";
        // The decimal mark of the column is ',', taken from "1,5", so "2.5" does not fit the
        // decimal type.
        QTest::newRow("decimal given, another decimal mark")
            << QByteArray("N\r\n1,5\r\n2.5\r\n") << QStringList{"N=decimal"} << 2LL
            << "the value \"2.5\" of column N on line 3 is not of the type decimal given to the column";
        QTest::newRow("a column the header does not name")
            << QByteArray("A\r\n1\r\n") << QStringList{"B=integer"} << 0LL
            << "a type is given to the column B, which the header does not name";
        // A text type keeps "1" as written, and leaves the other column to be typed from its
        // values.
        QTest::newRow("text given keeps the values as written")
            << QByteArray("ID;N\r\n1;1.234\r\n") << QStringList{"ID=text"} << -1LL << "ID:Text(1) N:Integer\n1|1234";
        // Whole numbers under a given decimal type get scale 0: "22" gives Decimal(2,0).
        QTest::newRow("decimal given to whole numbers")
            << QByteArray("N\r\n1\r\n22\r\n") << QStringList{"n=decimal"} << -1LL << "N:Decimal(2,0)\n1\n22";
        // A date type given to a column holding times yields DateTime, and the date alone gets
        // midnight.
        QTest::newRow("date given, times too")
            << QByteArray("D\r\n1.2.24\r\n01.02.2024 10:00\r\n") << QStringList{"D=date"} << -1LL
            << "D:DateTime\n2024-02-01 00:00:00\n2024-02-01 10:00:00";
        QTest::newRow("integer given, thousands")
            << QByteArray("N;M\r\n1.234;2,5\r\n") << QStringList{"N=integer", "M=decimal"} << -1LL
            << "N:Integer M:Decimal(2,1)\n1234|2.5";
        // The given name arrives as UTF-8 and still matches the header read from Windows-1252.
        QTest::newRow("a name in Windows-1252")
            << QByteArray("Z\xC4HLER\r\n1\r\n") << QStringList{"Z\u00c4HLER=text"} << -1LL
            << "Z\u00c4HLER:Text(1)\n1";
    }

    void givenTypes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, given);
        QFETCH(qint64, row);
        QFETCH(QString, result);
        TempDir dir;
        CsvOptions options = optionsFor({}, {});
        for (const QString& column : given) {
            // Each entry is "NAME=type". parseCsvGivenType is dereferenced at once, so every type
            // word in the data must parse.
            const qsizetype equals = column.indexOf('=');
            options.columnTypes.emplace_back(column.left(equals).toStdString(),
                                             *parseCsvGivenType(column.mid(equals + 1).toStdString()));
        }
        const auto file = dir.write("in.csv", bytes.toStdString());
        try {
            const std::unique_ptr<TableSource> source = openCsv(file, options);
            // Reaching this line with a row other than -1 fails the case, because the file should
            // have been refused.
            QCOMPARE(row, -1LL);
            QCOMPARE(columnsText(*source) + "\n" + rowsText(*source), result);
        } catch (const ImportError& error) {
            // A refusal in a case expecting success fails here, since result then holds columns
            // and rows instead of a reason.
            QCOMPARE(QString::fromStdString(error.reason()), result);
            QCOMPARE(qint64(error.row()), row);
        }
    }

    // A file as the related-data download writes it (CR LF, a ';' after every
    // value, quotes only where needed, German dates and decimals) reads back
    // with its values and their types.
    void readsTheProgramsOwnDownload()
    {
        using pellmor::data::Snapshot;
        using pellmor::data::ValueType;
        using pellmor::exporting::DownloadRows;
        // These set the date format and the decimal separator by which the writer produces
        // "15.03.2024" and "1234,5" in the expected bytes.
        pellmor::data::setShortDateFormat("dd.mm.yyyy");
        pellmor::data::setDecimalSeparator(',');
        std::vector<Snapshot::Column> fields;
        // One snapshot column per download field; the flag is set for ADAT alone.
        for (const std::string_view field : DownloadRows::fieldNames())
            fields.push_back({std::string(field), field == "ADAT"});
        auto snapshot = std::make_shared<Snapshot>(fields);
        // Ten values per record, in the order of the ten field names in the expected header line.
        const std::vector<std::vector<std::pair<ValueType, const char*>>> records = {
            {{ValueType::Text, "4000000001"}, {ValueType::Text, "000000000001"}, {ValueType::Text, "2024-03-15"},
             {ValueType::Real, "1234.5"}, {ValueType::Text, "kWh"}, {ValueType::Text, "01"},
             {ValueType::Text, "01"}, {ValueType::Text, "01"}, {ValueType::Text, "Turnusablesung; jährlich"},
             {ValueType::Text, "durch \"Kunde\""}},
            {{ValueType::Text, "4000000002"}, {ValueType::Text, "000000000002"}, {ValueType::Text, "2024-12-31"},
             {ValueType::Integer, "17"}, {ValueType::Text, "kWh"}, {ValueType::Text, "02"},
             {ValueType::Text, "01"}, {ValueType::Text, "02"}, {ValueType::Text, "Zwischen-\r\nablesung"},
             {ValueType::Null, ""}},
            // An installation without readings: the outer join leaves all but ANLAGE empty.
            {{ValueType::Text, "4000000003"}, {ValueType::Null, ""}, {ValueType::Null, ""}, {ValueType::Null, ""},
             {ValueType::Null, ""}, {ValueType::Null, ""}, {ValueType::Null, ""}, {ValueType::Null, ""},
             {ValueType::Null, ""}, {ValueType::Null, ""}},
        };
        // Values are added in column order, endRow closes each record, and finish follows the
        // last.
        for (const auto& record : records) {
            for (const auto& [type, raw] : record)
                snapshot->addValue(type, raw);
            snapshot->endRow();
        }
        snapshot->finish();
        DownloadRows rows;
        rows.fill(snapshot, static_cast<int>(records.size()));
        TempDir dir;
        const auto file = dir.file("eableablg_target_eableablg1_all.csv");
        pellmor::exporting::writeDownloadFile(file, rows);

        const std::string bytes = pellmor::test::readFileBytes(file);
        // The header and first row as written: a ';' after every value, quotes only around the
        // value holding ';' and the one holding quotation marks, whose marks are doubled.
        const std::string firstLines = "ANLAGE;ABLBELNR;ADAT;V_ZWSTAND;MASSREAD;ABLESART;ABLESTYP;ISTABLART;"
                                       "TEXT40_ABLESTYP;TEXT40_ISTABLART;\r\n4000000001;000000000001;15.03.2024;"
                                       "1234,5;kWh;01;01;01;\"Turnusablesung; jährlich\";\"durch \"\"Kunde\"\"\";\r\n";
        QCOMPARE(bytes.substr(0, firstLines.size()), firstLines);

        std::uint64_t progress = 0;
        CsvOptions options;
        options.table = "eabl";
        // Only calls whose total is the file's size count; after openCsv the last such done must
        // equal that size, so the first pass reported every byte.
        options.progress = [&](std::uint64_t done, std::uint64_t total) {
            if (total == bytes.size())
                progress = done;
        };
        const std::unique_ptr<TableSource> source = openCsv(file, options);
        QCOMPARE(progress, bytes.size());
        // ANLAGE is Integer, with ten digits and no leading zero, while ABLBELNR keeps its zeros
        // as Text(12). V_ZWSTAND is Decimal(5,1) from the 4+1 digits of 1234,5, and the text
        // lengths count the longest value in characters.
        QCOMPARE(columnsText(*source),
                 QString("ANLAGE:Integer ABLBELNR:Text(12) ADAT:Date V_ZWSTAND:Decimal(5,1) MASSREAD:Text(3) "
                         "ABLESART:Text(2) ABLESTYP:Text(2) ISTABLART:Text(2) TEXT40_ABLESTYP:Text(24) "
                         "TEXT40_ISTABLART:Text(13)"));
        QCOMPARE(rowsText(*source),
                 QString("4000000001|000000000001|2024-03-15|1234.5|kWh|01|01|01|Turnusablesung; jährlich|"
                         "durch \"Kunde\"\n"
                         "4000000002|000000000002|2024-12-31|17|kWh|02|01|02|Zwischen-\\r\\nablesung|NULL\n"
                         "4000000003|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"));
    }

    // The file arrives in blocks of 1 MiB: a CR LF, a doubled quotation mark or
    // a closing one split between two blocks reads as if in one piece.
    void splitsAlikeInBlocksOfAnySize()
    {
        const std::string text = "ID;TEXT\r\n1;\"a;\"\"b\"\"\r\nc\"\r\n\r\n2;x\r3;\"\"\n4;";
        const auto records = [&](std::size_t block) {
            std::size_t at = 0;
            // The lambda hands out the next piece of at most block bytes; once at reaches the end
            // of the text it returns an empty view.
            CsvParser parser(';', [&] {
                const std::string_view piece = std::string_view(text).substr(at, block);
                at += piece.size();
                return piece;
            });
            QStringList lines;
            while (parser.next()) {
                QStringList fields;
                for (std::size_t k = 0; k < parser.fieldCount(); ++k) {
                    QString field = QString::fromStdString(std::string(parser.field(k)));
                    field.replace("\r", "\\r").replace("\n", "\\n");
                    // Quoted fields are marked with angle brackets, so the quoted empty field
                    // shows as <> and the unquoted empty one after "4;" as nothing. The parser
                    // keeps that last empty field, unlike openCsv, which drops one trailing
                    // separator.
                    fields << (parser.quoted(k) ? "<" + field + ">" : field);
                }
                lines << QString::number(parser.line()) + ":" + fields.join('|');
            }
            return lines.join('\n');
        };
        const QString expected = "1:ID|TEXT\n2:1|<a;\"b\"\\r\\nc>\n5:2|x\n6:3|<>\n7:4|";
        // Block size 1 splits every CR LF and doubled quotation mark; sizes 2 and 3 move the split
        // points, and the full size gives one piece.
        for (const std::size_t block : {text.size(), std::size_t(1), std::size_t(2), std::size_t(3)})
            QCOMPARE(records(block), expected);
    }
};

// QTEST_MAIN supplies main to run every private slot, and the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(ImportCsvTest)
#include "test_import_csv.moc"
