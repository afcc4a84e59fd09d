// The related-data download on real SQLite files and a real download
// directory: the query, the file name, the lines, the cut-off, and the
// failures that must leave an earlier file intact.
#include "export/Download.h"
#include "support/ButtonStates.h"
#include "support/ProgramFixture.h"
#include "support/TestDatabase.h"
#include "ui/CheckAuditAction.h"
#include "ui/CrossTab.h"
#include "ui/DbAccess.h"
#include "ui/Pellmor.h"
#include "ui/RelData.h"
#include "ui/kit/DBGrid.h"

#include <QtTest>

#include <fstream>

using pellmor::test::buttons;
using pellmor::test::ProgramFixture;
using pellmor::test::queryRows;
using pellmor::test::readFileBytes;

namespace {

// The lines the download must hold, built independently with SQLite's own
// text forms: dates reformatted, reals as SQLite prints them.
const char* kTmpSql = "CREATE TABLE TMP1 (ANLAGE varchar(20)); INSERT INTO TMP1 VALUES ('4000000001'), ('4000000003');"
                      "CREATE TABLE TMP2 (ANLAGE varchar(20)); INSERT INTO TMP2 VALUES ('4000000002'), ('4999999999');";

// Test fixture that builds the program from the miniature schema plus extra SQL, starts it on a
// data table and shows the related-data dialog. The journal is then emptied, so each test sees
// only the entries its own click produces.
struct Download {
    // By default the scratch tables TMP1 and TMP2 come from kTmpSql. Passing an empty string
    // leaves both out, which is how the "no scratch table" row gets its error.
    explicit Download(const std::string& extraSql = kTmpSql, const char* table = "eableablg1")
        : program(pellmor::test::miniatureSchemaSql() + extraSql)
    {
        program.startOnTable(table);
        dialog().FormShow();
        // Without this clear, entries from start-up and FormShow would come before the beep that
        // the tests expect first.
        program.desktop.journal.clear();
    }
    TFormRelData& dialog() { return *program.relData; }
    // file("") yields the Downloads directory with a trailing separator. Its parent_path() is that
    // directory without the separator, which is what earlierRunNote and the directory counts rely
    // on.
    std::filesystem::path file(const char* name) { return program.dir.file("Downloads") / name; }
    // The notice text ends with the directory, then "/ . ", then the optional warning. The cut-off
    // test passes the 2 Mio. warning here.
    QString completed(const QString& warning = {})
    {
        return "notice:Download completed, have a look to " + QString::fromStdString(program.dir.file("Downloads").string())
               + "/ . " + warning;
    }
    ProgramFixture program;
};

// The last line of the box of a download that failed where an earlier one lies.
QString earlierRunNote(Download& run, const std::string& name)
{
    // %2 is the Downloads directory. Stripping the trailing separator through parent_path() makes
    // it match the way the box prints it.
    return QString("\nThe file %1 was not written. The one of that name in %2 is from an earlier run.")
        .arg(QString::fromStdString(name), QString::fromStdString(run.file("").parent_path().string()));
}

} // namespace

// Each slot builds its own Download fixture, so no file, table or journal entry carries over from
// one test to the next.
class DownloadTest : public QObject {
    Q_OBJECT

private slots:
    // The scratch table leads every LEFT JOIN, so each scratch ANLAGE yields a line even without a
    // reading. te436's TEXT40 is aliased TEXT40a so it does not collide with te614's column of the
    // same name.
    void composesTheQuery()
    {
        QCOMPARE(pellmor::exporting::downloadQuery("TMP1", "eableablg1"),
                 std::string("SELECT TMP1.ANLAGE, eableablg1.ABLBELNR, eableablg1.ADAT, eableablg1.V_ZWSTAND, "
                             "eableablg1.MASSREAD, eableablg1.ABLESART, eableablg1.ABLESTYP, eableablg1.ISTABLART, "
                             "te614.TEXT40, te436.TEXT40 AS TEXT40a FROM ((TMP1 LEFT JOIN eableablg1 ON "
                             "TMP1.ANLAGE=eableablg1.ANLAGE) LEFT JOIN te614 ON eableablg1.ABLESTYP=te614.ABLESART) "
                             "LEFT JOIN te436 ON eableablg1.ISTABLART=te436.ISTABLART"));
    }

    // Names follow eableablg_target_<table>_<tag>.csv. Blanks are removed anywhere in the table
    // name. Control characters are trimmed at the ends but become "_" inside: "\teab\t1\n" gives
    // "eab_1". Slashes and backslashes also become "_", so "e Strom/Gas\x" gives "eStrom_Gas_x".
    // An empty table name leaves two underscores in a row.
    void namesTheFile_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("name");
        QTest::newRow("worked example") << "eableablg1" << "all" << "eableablg_target_eableablg1_all.csv";
        QTest::newRow("blanks removed") << " e able 2 " << "red" << "eableablg_target_eable2_red.csv";
        QTest::newRow("controls trimmed at the ends") << "\teab\t1\n" << "red" << "eableablg_target_eab_1_red.csv";
        QTest::newRow("folder separators") << "e Strom/Gas\\x" << "all" << "eableablg_target_eStrom_Gas_x_all.csv";
        QTest::newRow("no table") << "" << "red" << "eableablg_target__red.csv";
    }

    // Each data row goes through downloadFileName exactly as listed, with no changes to the table
    // or tag.
    void namesTheFile()
    {
        QFETCH(QString, table);
        QFETCH(QString, tag);
        QFETCH(QString, name);
        QCOMPARE(QString::fromStdString(pellmor::exporting::downloadFileName(table.toStdString(), tag.toStdString())), name);
    }

    // A value is quoted only if it holds ";", a quotation mark, CR or LF, and inner quotation
    // marks are doubled. A value that starts with "=", "-" followed by more than a number, or a
    // tab, gets a leading apostrophe. So does a value with "=" or "@" right after a ";" or ",".
    // When both rules apply, the apostrophe goes inside the quotes. Plain negative numbers and
    // inner tabs stay as they are.
    void quotesOnlyWhatWouldBreakALine_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "Turnusablesung" << "Turnusablesung";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("leading zeros and comma") << "0042,5" << "0042,5";
        QTest::newRow("semicolon") << "a;b" << "\"a;b\"";
        QTest::newRow("quotation mark") << "5\" Zähler" << "\"5\"\" Zähler\"";
        QTest::newRow("line feed") << "a\nb" << "\"a\nb\"";
        QTest::newRow("carriage return") << "a\rb" << "\"a\rb\"";
        // A value a spreadsheet would compute gets an apostrophe; a number stays one.
        QTest::newRow("a formula") << "=HYPERLINK(\"http://x\")" << "\"'=HYPERLINK(\"\"http://x\"\")\"";
        QTest::newRow("a formula after a separator") << "Zähler;=1+1" << "\"'Zähler;=1+1\"";
        QTest::newRow("a formula after a comma") << "Zähler,@SUM(A1)" << "'Zähler,@SUM(A1)";
        QTest::newRow("a command") << "-2+3+cmd|' /C calc'!A0" << "'-2+3+cmd|' /C calc'!A0";
        QTest::newRow("a tab first") << "\t=1" << "'\t=1";
        QTest::newRow("a negative number") << "-5" << "-5";
        QTest::newRow("a negative decimal") << "-12,5" << "-12,5";
        QTest::newRow("a tab between words") << "a\tb" << "a\tb";
    }

    // The values pass through std::string, so the rows with "Zähler" also check that UTF-8 text
    // survives csvValue unchanged.
    void quotesOnlyWhatWouldBreakALine()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QCOMPARE(QString::fromStdString(pellmor::exporting::csvValue(value.toStdString())), written);
    }

    // FormShow picks the second scope, index 1, by default. The first scope's label names TMP1,
    // the scratch table of the full download. The row count stays 0 until a download runs.
    void formShowChoosesTheReducedScope()
    {
        Download run;
        TFormRelData& d = run.dialog();
        QCOMPARE(d.itemIndex(), 1);
        QCOMPARE(d.RG1Items[0]->text(), QString("... all data   (TMP1)"));
        QCOMPARE(d.windowTitle(), QString("Rel. Data of eableablg1"));
        QCOMPARE(buttons(d), QString("DO-"));
        QVERIFY(d.ButtonDown->isHidden());
        QVERIFY(d.DBGrid1->isHidden());
        QVERIFY(d.LabelWarten->isHidden());
        QCOMPARE(d.RelRowCount, 0);
    }

    // The reduced scope reads TMP2. Every line, the header included, ends with ";" and CRLF, and
    // dates are written as dd.mm.yyyy. 4999999999 has no reading, so its line holds only
    // separators.
    void downloadsTheReducedSetByDefault()
    {
        Download run;
        TFormRelData& d = run.dialog();
        d.ButtonShowClick();
        QCOMPARE(readFileBytes(run.file("eableablg_target_eableablg1_red.csv")),
                 std::string("ANLAGE;ABLBELNR;ADAT;V_ZWSTAND;MASSREAD;ABLESART;ABLESTYP;ISTABLART;TEXT40_ABLESTYP;TEXT40_ISTABLART;\r\n"
                             "4000000002;100000000003;01.02.2024;88;01;01;01;01;Turnusablesung;Ablesung durch Ableser;\r\n"
                             "4999999999;;;;;;;;;;\r\n"));
        QCOMPARE(run.program.desktop.journal, QStringList({"beep", run.completed()}));
        QCOMPARE(buttons(d), QString("DOG"));
        QCOMPARE(d.RelRowCount, 2);
        QCOMPARE(run.program.check->RelDataRows.at(1, 9), std::string("Turnusablesung"));
        // The dataset that fed the download is closed again once the file is written.
        QVERIFY(!DbAccess->ADODataSetP2.isActive());
        // Readable by its owner alone.
        const auto perms = std::filesystem::status(run.file("eableablg_target_eableablg1_red.csv")).permissions();
        // No group or others bits may be set on the downloaded file.
        QCOMPARE(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);
    }

    // The expected file is rebuilt from a separate query over the same joins. strftime reproduces
    // the date form, and the "<null>" that queryRows gives for NULL becomes an empty field.
    void theFullScopeMatchesAnIndependentJoin()
    {
        Download run;
        TFormRelData& d = run.dialog();
        d.setItemIndex(0);
        d.ButtonShowClick();
        const std::string file = readFileBytes(run.file("eableablg_target_eableablg1_all.csv"));
        std::string expected = "ANLAGE;ABLBELNR;ADAT;V_ZWSTAND;MASSREAD;ABLESART;ABLESTYP;ISTABLART;TEXT40_ABLESTYP;TEXT40_ISTABLART;\r\n";
        for (const auto& row : queryRows(run.program.database,
                 // The server's decimal text keeps the zeros of the scale, which the download leaves out.
                 std::string("SELECT TMP1.ANLAGE, e.ABLBELNR, strftime('%d.%m.%Y', e.ADAT), ")
                     + (pellmor::test::testsRunOnServer() ? "trim_scale(e.V_ZWSTAND)" : "e.V_ZWSTAND")
                     + ", e.MASSREAD, e.ABLESART, "
                 "e.ABLESTYP, e.ISTABLART, te614.TEXT40, te436.TEXT40 FROM ((TMP1 LEFT JOIN eableablg1 e ON "
                 "TMP1.ANLAGE = e.ANLAGE) LEFT JOIN te614 ON e.ABLESTYP = te614.ABLESART) LEFT JOIN te436 ON "
                 "e.ISTABLART = te436.ISTABLART")) {
            // A trailing ";" after each value matches the separator that the download puts after
            // the last column too.
            for (const std::string& value : row)
                expected += (value == "<null>" ? "" : value) + ";";
            expected += "\r\n";
        }
        QCOMPARE(file, expected);
        // rfind with position 0 only checks the start of the file, so this asserts the file does
        // not begin with a byte order mark.
        QVERIFY(file.rfind("\xef\xbb\xbf", 0) == std::string::npos);
        QCOMPARE(run.program.desktop.journal.last(), run.completed());
    }

    // The second run sees TMP2 with one row left, so the file must shrink to a header and one
    // line. Appending or a stale copy would show more line feeds.
    void aSecondDownloadOverwritesTheFirst()
    {
        Download run;
        TFormRelData& d = run.dialog();
        d.ButtonShowClick();
        pellmor::test::runSql(run.program.database, "DELETE FROM TMP2 WHERE ANLAGE='4999999999';");
        d.ButtonShowClick();
        const std::string file = readFileBytes(run.file("eableablg_target_eableablg1_red.csv"));
        QCOMPARE(std::count(file.begin(), file.end(), '\n'), 2);
        // Exactly one entry in Downloads proves that any file written on the way to the target was
        // removed or renamed.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(run.file("")), {}), 1L); // no temporary left
    }

    // SPARTE is changed too, but it is not among the downloaded columns. Only MASSREAD and te614's
    // text must come out quoted, with the CRLF kept inside the quotes and the inner quotes
    // doubled.
    void valuesThatWouldBreakALineAreQuoted()
    {
        Download run(std::string(kTmpSql) + "UPDATE eableablg1 SET MASSREAD='k;Wh', SPARTE='x' WHERE ANLAGE='4000000002';"
                                            "UPDATE te614 SET TEXT40='Turnus\r\n\"neu\"' WHERE ABLESART='01';");
        run.dialog().ButtonShowClick();
        const std::string file = readFileBytes(run.file("eableablg_target_eableablg1_red.csv"));
        QVERIFY2(file.find("4000000002;100000000003;01.02.2024;88;\"k;Wh\";01;01;01;\"Turnus\r\n\"\"neu\"\"\";Ablesung durch Ableser;\r\n")
                     != std::string::npos,
                 file.c_str());
    }

    // An empty TMP2 ends after the beep with no box. A missing TMP2, or a data table without the
    // expected columns, shows the error box.
    void nothingToWriteLeavesTheOldFile_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("box"); // after the beep; none for an empty result
        QTest::newRow("empty scratch table") << "CREATE TABLE TMP2 (ANLAGE varchar(20));" << "eableablg1" << "";
        QTest::newRow("no scratch table") << "" << "eableablg1" << "error:Download not possible !\n";
        QTest::newRow("no such data table") << QString(kTmpSql) + "CREATE TABLE eableablg9 (X text);" << "eableablg9"
                                            << "error:Download not possible !\n";
    }

    // An earlier file is placed under the exact name this run would write, so any partial write or
    // truncation would show in its bytes.
    void nothingToWriteLeavesTheOldFile()
    {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        QFETCH(QString, box);
        Download run(sql.toStdString(), table.toStdString().c_str());
        const std::string name = "eableablg_target_" + table.toStdString() + "_red.csv";
        // std::ofstream does not create missing directories, so Downloads is made before the
        // earlier file is written.
        std::filesystem::create_directories(run.file(""));
        const std::string old = "an earlier download\r\n";
        std::ofstream(run.file(name.c_str()), std::ios::binary) << old;
        run.dialog().ButtonShowClick();
        QCOMPARE(readFileBytes(run.file(name.c_str())), old);
        const QStringList journal = run.program.desktop.journal;
        QCOMPARE(journal.value(0), QString("beep"));
        QCOMPARE(journal.size(), box.isEmpty() ? 1 : 2);
        // journal[1] is only read when a box is expected, since the size check above allows just
        // one entry otherwise.
        QVERIFY2(box.isEmpty() || journal[1].startsWith(box), qPrintable(journal.join(" | ")));
        // The file there must not pass for this run's.
        QVERIFY2(box.isEmpty() || journal[1].endsWith(earlierRunNote(run, name)), qPrintable(journal.join(" | ")));
        QCOMPARE(buttons(run.dialog()), QString("DOG"));
    }

    // No earlier file exists here, so the box ends with "was not written." and has no earlier-run
    // note.
    void aDirectoryThatCannotBeWrittenIsReported()
    {
        Download run;
        // The download directory lies under a regular file: it cannot be created.
        run.program.dir.write("blocked", "a file, not a directory");
        // The download directory is pointed below the regular file "blocked", so creating it must
        // fail.
        pellmor::exporting::setDownloadDirectory(run.program.dir.file("blocked") / "Downloads");
        run.dialog().ButtonShowClick();
        QCOMPARE(run.program.desktop.journal.size(), 2);
        QCOMPARE(run.program.desktop.journal[0], QString("beep"));
        QVERIFY2(run.program.desktop.journal[1].startsWith(
                     "error:Download not possible !\nThe download file cannot be written to " + QString::fromStdString((run.program.dir.file("blocked") / "Downloads").string())),
                 qPrintable(run.program.desktop.journal[1]));
        QVERIFY2(run.program.desktop.journal[1].endsWith("\nThe file eableablg_target_eableablg1_red.csv was not written."),
                 qPrintable(run.program.desktop.journal[1]));
        QCOMPARE(buttons(run.dialog()), QString("DOG"));
        // The waiting label is hidden again even though the download failed.
        QVERIFY(run.dialog().LabelWarten->isHidden());
        // The trail has the step as failed, with the box's reason and neither digest.
        QCOMPARE(pellmor::test::queryRows(run.program.database,
                                          "SELECT ACTION, OUTCOME, FAILURE, CASE WHEN RESULT_SHA256 IS NULL AND "
                                          "FILE_SHA256 IS NULL THEN 'no digest' ELSE 'digest' END "
                                          "FROM PELLMOR_HISTORY ORDER BY ID DESC").at(0),
                 (std::vector<std::string>{
                     "download", "failed",
                     run.program.desktop.journal[1].mid(QString("error:Download not possible !\n").size()).toStdString(),
                     "no digest"}));
    }

    // A directory sits where the target file belongs. The download cannot replace it, so the box
    // must add the earlier-run note.
    void aTargetThatCannotBeReplacedStaysIntact()
    {
        Download run;
        // Where the file should go stands a directory holding an earlier download.
        const auto target = run.file("eableablg_target_eableablg1_red.csv");
        std::filesystem::create_directories(target);
        std::ofstream(target / "kept.csv") << "kept";
        run.dialog().ButtonShowClick();
        QVERIFY(run.program.desktop.journal.last().startsWith("error:Download not possible !\nThe download file cannot be written to "));
        QVERIFY2(run.program.desktop.journal.last().endsWith(earlierRunNote(run, "eableablg_target_eableablg1_red.csv")),
                 qPrintable(run.program.desktop.journal.last()));
        // The directory's content is left as it was.
        QCOMPARE(readFileBytes(target / "kept.csv"), std::string("kept"));
        // The only entry in Downloads is the blocking directory itself.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(run.file("")), {}), 1L); // no temporary left
    }

    // A recursive CTE fills TMP2 with 2,000,001 ANLAGE values, zero-padded to ten digits by
    // '%010d'. None of them has a reading.
    void cutsOffBeyondTwoMillion()
    {
        Download run("CREATE TABLE TMP2 (ANLAGE varchar(20));"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000001) "
                     "INSERT INTO TMP2 SELECT printf('%010d', i) FROM n;");
        run.dialog().ButtonShowClick();
        // The row count reports every scratch row, one more than the file may hold.
        QCOMPARE(run.dialog().RelRowCount, 2'000'001);
        const std::string file = readFileBytes(run.file("eableablg_target_eableablg1_red.csv"));
        // There are 2,000,001 line feeds: the header plus 2,000,000 data lines. So 0002000000 is
        // the last line written and 0002000001 is cut off.
        QCOMPARE(std::count(file.begin(), file.end(), '\n'), 2'000'001L);
        // The last 24 characters are CRLF, ten digits, ten separators and CRLF. The size check
        // keeps substr within the string.
        QVERIFY(file.size() > 30 && file.substr(file.size() - 24) == "\r\n0002000000;;;;;;;;;;\r\n");
        QCOMPARE(run.program.desktop.journal,
                 QStringList({"beep", run.completed("Attention: More than 2 Mio. Datasets! Cut off beyond that.")}));
    }

    // ButtonOKClick ends the dialog with QDialog::Accepted, so result() reports Accepted
    // afterwards.
    void okClosesWithEveryButtonOff()
    {
        Download run;
        run.dialog().ButtonOKClick();
        QCOMPARE(buttons(run.dialog()), QString("---"));
        QCOMPARE(run.dialog().result(), int(QDialog::Accepted));
    }

    // With no dataset open for the hidden export, its handler writes nothing to the journal and
    // the buttons keep the state from FormShow.
    void theHiddenExportFindsNoDataset()
    {
        Download run;
        run.dialog().ButtonDownClick();
        QVERIFY(run.program.desktop.journal.isEmpty());
        QCOMPARE(buttons(run.dialog()), QString("DOG"));
    }
};

// QTEST_MAIN runs every private slot in order. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(DownloadTest)
#include "test_download.moc"
