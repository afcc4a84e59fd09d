// The grid export: a real .xlsx workbook, handed to a stand-in spreadsheet
// application that keeps a copy, read back with openpyxl: the grid on the first
// sheet, each value as the kind of cell that holds it, where it comes from on
// the second.
#include "check/CheckQueries.h"
#include "export/ColumnNames.h"
#include "export/WorkbookProvenance.h"
#include "export/XlsxProvenanceSheet.h"
#include "support/ButtonStates.h"
#include "support/LogCapture.h"
#include "support/ProgramFixture.h"
#include "support/TestDatabase.h"
#include "ui/CheckAuditAction.h"
#include "ui/CrossTab.h"
#include "ui/DbAccess.h"
#include "ui/Pellmor.h"
#include "ui/kit/DBGrid.h"
#include "ui/kit/Desktop.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSysInfo>
#include <QtTest>

#include <clocale>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using pellmor::test::buttons;
using pellmor::test::ProgramFixture;

namespace {

// A spreadsheet application that only keeps a copy of the workbook it is handed.
void installCopyingSpreadsheet(const pellmor::test::TempDir& dir)
{
    const auto script = dir.write("calc.sh", "#!/bin/sh\ncp \"$1\" \"" + dir.file("opened.xlsx").string() + "\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    qputenv("PELLMOR_SPREADSHEET", QByteArray::fromStdString(script.string()));
}

// The active sheet, or the sheet of that name.
QJsonObject readWorkbook(const std::filesystem::path& file, const QString& sheet = {})
{
    QProcess reader;
    QStringList arguments{PELLMOR_READ_XLSX, QString::fromStdString(file.string())};
    if (!sheet.isEmpty())
        arguments << sheet;
    reader.start("/usr/bin/python3", arguments);
    reader.waitForFinished(30000);
    if (reader.exitCode() != 0)
        qWarning() << reader.readAllStandardError();
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

// The stand-in application runs detached: wait for its copy.
bool waitForFile(const std::filesystem::path& file)
{
    for (int i = 0; i < 200 && !std::filesystem::exists(file); ++i)
        QTest::qWait(25);
    QTest::qWait(50);
    return std::filesystem::exists(file);
}

QJsonObject cell(const QJsonObject& book, const QString& address)
{
    return book["cells"].toObject()[address].toObject();
}

// "C2 n 1234.5 General": the cell's address, its type as the reader tells it,
// its value and its number format; "C2 -" where there is no cell.
QString described(const QJsonObject& book, const QString& address)
{
    if (!book["cells"].toObject().contains(address))
        return address + " -";
    const QJsonObject c = cell(book, address);
    return QStringList({address, c["type"].toString(), c["value"].toVariant().toString(), c["format"].toString()})
        .join(' ');
}

QStringList described(const QJsonObject& book, const QStringList& addresses)
{
    QStringList lines;
    for (const QString& address : addresses)
        lines << described(book, address);
    return lines;
}

double width(const QJsonObject& book, const char* column)
{
    return book["widths"].toObject()[column].toDouble();
}

// Puts numbers with a decimal comma in force for the C library, as a German
// desktop's locale does once Qt starts, and takes them back at the end. The
// locale is made in the test's folder when the system has none.
class GermanNumbers {
public:
    explicit GermanNumbers(const pellmor::test::TempDir& dir)
        : previous_(std::setlocale(LC_NUMERIC, nullptr))
    {
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            return;
        QProcess localedef;
        const QString made = QString::fromStdString(dir.file("de_DE.UTF-8").string());
        localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", made});
        localedef.waitForFinished(120000);
        qputenv("LOCPATH", QByteArray::fromStdString(dir.path().string()));
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    ~GermanNumbers()
    {
        std::setlocale(LC_NUMERIC, previous_.c_str());
        qunsetenv("LOCPATH");
    }
    bool inForce() const { return std::string(std::localeconv()->decimal_point) == ","; }

private:
    std::string previous_;
};

// The sheet "Query" one row a line: "label | value | type of the value cell".
QStringList provenanceLines(const QJsonObject& sheet)
{
    QStringList lines;
    for (int row = 1; row <= sheet["rows"].toInt(); ++row) {
        const QJsonObject value = cell(sheet, "B" + QString::number(row));
        lines << cell(sheet, "A" + QString::number(row))["value"].toString() + " | "
                     + value["value"].toVariant().toString() + " | " + value["type"].toString();
    }
    return lines;
}

// Who and where, as the system tells them apart from the program.
QString loginName()
{
    QProcess id;
    id.start("id", {"-un"});
    id.waitForFinished();
    return QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
}

QStringList whoAndWhere()
{
    // The scripted clock reads 2024-03-15 14:05:09; the test runs in Vienna's winter time.
    return {"Time | 2024-03-15T14:05:09+01:00 | s", "User | " + loginName() + " | s",
            "Host | " + QSysInfo::machineHostName() + " | s"};
}

} // namespace

class GridExportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> program;

    TCheckAuditAction& dialog() { return *program->check; }

    // Opens the details dataset on a query and exports DBGrid3 (or the grid given).
    QJsonObject exportQuery(const std::string& sql, pellmor::data::DBGrid* grid = nullptr)
    {
        auto& details = DbAccess->ADODataSetDyn2;
        details.close();
        details.setCommandText(sql);
        details.open();
        try {
            dialog().DBGridToExcel(grid ? grid : dialog().DBGrid3, 1, 1);
        } catch (const std::exception& e) {
            qWarning() << "export failed:" << e.what();
            throw;
        }
        return takeWorkbook();
    }

    // The sheet "Query" of the workbook takeWorkbook read last.
    QJsonObject querySheet;

    // Waits for the stand-in application's copy and reads its first sheet,
    // the sheet "Query" into querySheet.
    QJsonObject takeWorkbook()
    {
        const auto copy = program->dir.file("opened.xlsx");
        if (!waitForFile(copy))
            return {};
        QJsonObject book = readWorkbook(copy);
        querySheet = readWorkbook(copy, "Query");
        std::filesystem::remove(copy);
        return book;
    }

    // Exports every column of a query's result.
    QJsonObject exportEveryColumn(const std::string& sql)
    {
        pellmor::data::DBGrid grid("every column");
        grid.setDataSource(&DbAccess->DataSourceDyn2);
        return exportQuery(sql, &grid);
    }

    // An integer count, a real amount, a code with leading zeros, dates with
    // and without a time of day, and nothing.
    void createReadings()
    {
        pellmor::test::runSql(
            program->database,
            "CREATE TABLE readings (ANLAGE varchar(10), READINGS integer, AMOUNT double precision, "
            "CODE varchar(3), READ_ON date, READ_AT timestamp, NOTE varchar(10));\n"
            "INSERT INTO readings VALUES\n"
            "  ('4000000001', 3, 1234.56, '007', '2024-01-15', '2024-03-15 08:30:00', NULL),\n"
            "  ('4000000002', 4, -0.25, '010', '2024-02-29', '2024-03-16 00:00:00', NULL);\n");
    }

    void selectTable(const char* table)
    {
        QListWidget* list = dialog().ListBox2;
        list->setCurrentItem(list->findItems(table, Qt::MatchExactly).value(0));
        QCOMPARE(dialog().Label12->text(), QString(table));
    }

private slots:
    void initTestCase()
    {
        // Central European time as a rule, so no time zone database is needed.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
    }

    void init()
    {
        program = std::make_unique<ProgramFixture>(pellmor::test::miniatureSchemaSql());
        QVERIFY(program->start());
        dialog().FormShow();
        installCopyingSpreadsheet(program->dir);
    }

    void cleanup()
    {
        program.reset();
        qunsetenv("PELLMOR_SPREADSHEET");
    }

    void columnNames()
    {
        const auto names = pellmor::exporting::BuildColumnNames();
        QCOMPARE(names.size(), std::size_t(256));
        const std::vector<std::pair<int, std::string>> expected{
            {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {234, "HZ"}, {235, "IA"}, {256, "IV"}};
        for (const auto& [position, name] : expected)
            QCOMPARE(names[position - 1], name);
        const auto all = pellmor::exporting::BuildColumnNames(pellmor::exporting::kLastColumn);
        QCOMPARE(all[256], std::string("IW"));
        QCOMPARE(all[702], std::string("AAA"));
        QCOMPARE(all.back(), std::string("XFD"));
    }

    void writesHeaderInBoldAndTextThatLooksLikeAFormulaAsText()
    {
        const QJsonObject book = exportEveryColumn("SELECT ANLAGE, '0042' AS CODE, V_ZWSTAND, ADAT, NULL AS NOVALUE, "
                                                   "'=1+1' AS FORMULA FROM eableablg1 "
                                                   "WHERE ABLBELNR IN ('100000000001', '100000000004') ORDER BY ABLBELNR");
        QVERIFY(!book.isEmpty());
        QCOMPARE(cell(book, "A1")["value"].toString(), QString("ANLAGE"));
        QCOMPARE(cell(book, "F1")["value"].toString(), QString("FORMULA"));
        QVERIFY(cell(book, "A1")["bold"].toBool());
        QVERIFY(!cell(book, "A2")["bold"].toBool());
        QCOMPARE(described(book, {"A2", "B2", "C2", "D2", "E2", "F2", "C3"}),
                 QStringList({"A2 s 4000000001 General", "B2 s 0042 General", "C2 n 1234.5 General",
                              "D2 d 2024-01-15 00:00:00 dd.mm.yyyy", "E2 -", "F2 s =1+1 General",
                              "C3 n 17.125 General"}));
        QCOMPARE(book["rows"].toInt(), 3);
    }

    // Counts and amounts are numbers the spreadsheet adds up, codes keep
    // their zeros, dates are dates shown as the grid shows them.
    void eachValueInTheKindOfCellThatHoldsIt()
    {
        createReadings();
        const QJsonObject book = exportEveryColumn("SELECT * FROM readings ORDER BY ANLAGE");
        QCOMPARE(described(book, {"A2", "B2", "C2", "D2", "E2", "F2", "G2", "A3", "B3", "C3", "D3", "E3", "F3", "G3"}),
                 QStringList({"A2 s 4000000001 General", "B2 n 3 General", "C2 n 1234.56 General", "D2 s 007 General",
                              "E2 d 2024-01-15 00:00:00 dd.mm.yyyy", "F2 d 2024-03-15 08:30:00 dd.mm.yyyy hh:mm:ss",
                              "G2 -",
                              "A3 s 4000000002 General", "B3 n 4 General", "C3 n -0.25 General", "D3 s 010 General",
                              "E3 d 2024-02-29 00:00:00 dd.mm.yyyy", "F3 d 2024-03-16 00:00:00 dd.mm.yyyy", "G3 -"}));
        QCOMPARE(cell(book, "B2")["value"].toDouble() + cell(book, "B3")["value"].toDouble(), 7.0);
        QCOMPARE(cell(book, "G1")["value"].toString().toUpper(), QString("NOTE")); // the server writes it in lower case
        QCOMPARE(book["rows"].toInt(), 3);
        // The columns fit what the cells show: "15.01.2024", "15.03.2024 08:30:00", "1234.56".
        QVERIFY2(width(book, "E") >= 11.5 && width(book, "E") < 13.5, qPrintable(QString::number(width(book, "E"))));
        QVERIFY2(width(book, "F") >= 20.5 && width(book, "F") < 22.5, qPrintable(QString::number(width(book, "F"))));
        QVERIFY2(width(book, "C") >= 8.5 && width(book, "C") < 10.5, qPrintable(QString::number(width(book, "C"))));
    }

    // A value no cell can hold whole stays text as the grid shows it: a whole
    // number a double cannot hold, a day before the spreadsheet's first.
    void valuesBeyondWhatACellHoldsStayText()
    {
        pellmor::test::runSql(program->database,
                              "CREATE TABLE edges (K integer, WHOLE bigint, ON_DAY date, AT_TIME timestamp);\n"
                              "INSERT INTO edges VALUES (1, 9007199254740992, '1900-01-01', '9999-12-31 23:59:59'),\n"
                              "  (2, 9007199254740993, '1899-12-31', '1899-12-31 12:00:00'),\n"
                              "  (3, -9007199254740993, NULL, NULL);\n");
        const QJsonObject book = exportEveryColumn("SELECT * FROM edges ORDER BY K");
        QCOMPARE(described(book, {"B2", "C2", "D2", "B3", "C3", "D3", "B4", "C4"}),
                 QStringList({"B2 n 9007199254740992 General", "C2 d 1900-01-01 00:00:00 dd.mm.yyyy",
                              "D2 d 9999-12-31 23:59:59 dd.mm.yyyy hh:mm:ss", "B3 s 9007199254740993 General",
                              "C3 s 31.12.1899 General", "D3 s 31.12.1899 12:00:00 General",
                              "B4 s -9007199254740993 General", "C4 -"}));
    }

    // Qt puts the desktop's locale in force; a German one writes numbers with
    // a comma, which the workbook's XML must not get.
    void numbersAndWidthsKeepTheirPointUnderAGermanDesktop()
    {
        createReadings();
        QJsonObject book;
        {
            const GermanNumbers german(program->dir);
            if (!german.inForce())
                QSKIP("No German locale can be made here (localedef and the de_DE locale source).");
            book = exportEveryColumn("SELECT * FROM readings ORDER BY ANLAGE");
        }
        QCOMPARE(described(book, {"C2", "C3", "F2"}),
                 QStringList({"C2 n 1234.56 General", "C3 n -0.25 General",
                              "F2 d 2024-03-15 08:30:00 dd.mm.yyyy hh:mm:ss"}));
        QVERIFY2(width(book, "F") >= 20.5, qPrintable(QString::number(width(book, "F"))));
    }

    void theFieldsOfTheGridInItsOrder()
    {
        // DBGrid3's fixed fields ANLAGE, SPARTE, ABLBELNR, ABLESTYP, ISTABLART, TEXT40 over the details join.
        const QJsonObject book = exportQuery(
            "SELECT eableablg1.ANLAGE, eableablg1.SPARTE, eableablg1.ABLBELNR, eableablg1.ABLESTYP, "
            "eableablg1.ISTABLART, te614.TEXT40 FROM eableablg1 LEFT JOIN te614 ON eableablg1.ABLESTYP = te614.ABLESART "
            "WHERE eableablg1.ANLAGE='4000000001' ORDER BY ABLBELNR");
        QCOMPARE(book["rows"].toInt(), 3);
        QStringList header;
        for (const char* a : {"A1", "B1", "C1", "D1", "E1", "F1"})
            header << cell(book, a)["value"].toString();
        QCOMPARE(header, QStringList({"ANLAGE", "SPARTE", "ABLBELNR", "ABLESTYP", "ISTABLART", "TEXT40"}));
        QCOMPARE(cell(book, "C2")["value"].toString(), QString("100000000001"));
        QCOMPARE(cell(book, "F3")["value"].toString(), QString("Zwischenablesung"));
        const QJsonObject widths = book["widths"].toObject();
        QCOMPARE(widths.keys(), QStringList({"A", "B", "C", "D", "E", "F"}));
        QVERIFY(widths["F"].toDouble() > widths["B"].toDouble()); // fitted to "Zwischenablesung"
        // The export leaves the dataset at its end, on its last record.
        QVERIFY(DbAccess->ADODataSetDyn2.eof());
        QCOMPARE(dialog().DBGrid3->currentIndex().row(), 1);
    }

    void wideResultsReachColumnsAAAndIV()
    {
        pellmor::data::DBGrid wide("wide");
        wide.setDataSource(&DbAccess->DataSourceDyn2);
        std::string sql = "SELECT ";
        for (int i = 1; i <= 257; ++i)
            sql += (i > 1 ? ", '0" : "'0") + std::to_string(i) + "' AS F" + std::to_string(i);
        const QJsonObject book = exportQuery(sql, &wide);
        QCOMPARE(cell(book, "AA1")["value"].toString(), QString("F27"));
        QCOMPARE(cell(book, "AA2")["value"].toString(), QString("027"));
        QCOMPARE(cell(book, "IV1")["value"].toString(), QString("F256"));
        QCOMPARE(cell(book, "IW2")["value"].toString(), QString("0257"));
    }

    void anEmptyResultGivesTheHeaderAlone()
    {
        const QJsonObject book = exportQuery("SELECT ANLAGE, SPARTE, ABLBELNR, ABLESTYP, ISTABLART, ABLESART AS TEXT40 FROM eableablg1 WHERE 0");
        QCOMPARE(book["rows"].toInt(), 1);
        QCOMPARE(book["cells"].toObject().keys(), QStringList({"A1", "B1", "C1", "D1", "E1", "F1"}));
        QVERIFY(cell(book, "F1")["bold"].toBool());
        QVERIFY(book["widths"].toObject().contains("F"));
    }

    void aClosedDatasetStartsNoApplication()
    {
        DbAccess->ADODataSetDyn2.close();
        dialog().DBGridToExcel(dialog().DBGrid3, 1, 1);
        dialog().DBGridToExcel(nullptr, 1, 1);
        QTest::qWait(300);
        QVERIFY(!std::filesystem::exists(program->dir.file("opened.xlsx")));
    }

    void withoutSpreadsheetApplicationTheButtonReports()
    {
        pellmor::test::LogCapture log;
        qputenv("PELLMOR_SPREADSHEET", "/nonexistent/calc");
        auto& details = DbAccess->ADODataSetDyn2;
        details.setCommandText("SELECT ANLAGE FROM eableablg1");
        details.open();
        dialog().ButtonDownClick();
        // The box says that it failed and why, on the line under the fixed text.
        QCOMPARE(program->desktop.journal.size(), 1);
        const QString box = program->desktop.journal[0];
        QVERIFY2(box.startsWith("error:Download to Excel not possible !\n\r") && box.contains("/nonexistent/calc")
                     && box.contains("cannot be found"),
                 qPrintable(box));
        // No table is selected: Details and Cross Tab. could only fail.
        QCOMPARE(buttons(dialog()), QString("O----"));
        QVERIFY(dialog().LabelWarten->isHidden());
        QCOMPARE(log.matching({"ignored error in the grid export", "/nonexistent/calc", "cannot be found"}).size(), 1);
    }

    // No workbook can be written: the temporary directory is a file, so no
    // folder for the workbook can be made in it.
    void aWorkbookThatCannotBeWrittenIsReported()
    {
        const auto blocked = program->dir.write("blocked", "a file, not a folder");
        const QByteArray temporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", QByteArray::fromStdString(blocked.string()));
        auto& details = DbAccess->ADODataSetDyn2;
        details.setCommandText("SELECT ANLAGE FROM eableablg1");
        details.open();
        dialog().ButtonDownClick();
        if (temporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", temporary);
        QCOMPARE(program->desktop.journal.size(), 1);
        const QString box = program->desktop.journal[0];
        QVERIFY2(box.startsWith("error:Download to Excel not possible !\n\rNo folder for workbooks can be made in "
                                + QString::fromStdString(blocked.string()) + ": Not a directory"),
                 qPrintable(box));
        QVERIFY(dialog().LabelWarten->isHidden());
        QTest::qWait(300);
        QVERIFY(!std::filesystem::exists(program->dir.file("opened.xlsx"))); // no application started
        QCOMPARE(pellmor::test::queryRows(program->database, "SELECT ACTION, OUTCOME, FAILURE FROM PELLMOR_HISTORY"),
                 (std::vector<std::vector<std::string>>{
                     {"Grid2Excel", "failed", box.mid(box.indexOf('\r') + 1).toStdString()}}));
    }

    void theButtonExportsTheDetails()
    {
        auto& details = DbAccess->ADODataSetDyn2;
        details.setCommandText("SELECT ANLAGE, SPARTE, ABLBELNR, ABLESTYP, ISTABLART, ABLESART AS TEXT40 FROM eableablg1");
        details.open();
        dialog().ButtonDownClick();
        QVERIFY(waitForFile(program->dir.file("opened.xlsx")));
        QVERIFY(program->desktop.journal.isEmpty());
        QCOMPARE(buttons(dialog()), QString("O----")); // no table: Details and Cross could only fail
    }

    void timesCarryTheirOffsetFromUtc_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("written");
        const QDate day(2026, 12, 13);
        const QTime clock(4, 5, 6);
        const auto at = [&](int seconds) { return QDateTime(day, clock, Qt::OffsetFromUTC, seconds); };
        QTest::newRow("east of UTC") << at(3600) << "2026-12-13T04:05:06+01:00";
        QTest::newRow("half hours") << at(19800) << "2026-12-13T04:05:06+05:30";
        QTest::newRow("west of UTC") << at(-12600) << "2026-12-13T04:05:06-03:30";
        QTest::newRow("UTC is +00:00, not Z") << QDateTime(day, clock, Qt::UTC) << "2026-12-13T04:05:06+00:00";
        QTest::newRow("local winter") << QDateTime(day, clock) << "2026-12-13T04:05:06+01:00";
        QTest::newRow("local summer") << QDateTime(QDate(2026, 7, 1), clock) << "2026-07-01T04:05:06+02:00";
    }

    void timesCarryTheirOffsetFromUtc()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, written);
        QCOMPARE(QString::fromStdString(pellmor::exporting::isoTimeWithOffset(time)), written);
    }

    void theCheckDialogsWorkbookNamesWhereItsRowsComeFrom()
    {
        selectTable("eableablg1");
        dialog().ButtonCheckClick();
        auto& installations = DbAccess->ADODataSetDyn1;
        for (installations.first(); !installations.eof() && installations.fieldText("ANLAGE") != "4000000001";)
            installations.next();
        QCOMPARE(dialog().DBEditANLAGE->text(), QString("4000000001"));
        dialog().ButtonDetailsClick();
        dialog().ButtonDownClick();
        const QJsonObject book = takeWorkbook();

        // The grid's sheet is the one it always was: first, active, the same cells.
        QCOMPARE(book["sheets"].toVariant().toStringList(), QStringList({"Sheet1", "Query"}));
        QCOMPARE(book["active"].toString(), QString("Sheet1"));
        QCOMPARE(book["rows"].toInt(), 3);
        QCOMPARE(cell(book, "C3")["value"].toString(), QString("100000000002"));
        QVERIFY(cell(book, "A1")["bold"].toBool());

        const QString query = QString::fromStdString(pellmor::check::detailsQuery("eableablg1", "4000000001"));
        QCOMPARE(provenanceLines(querySheet),
                 QStringList({"Dialog | Count of Meter Reading => Turnusablesung | s", "Data table | eableablg1 | s",
                              "Reading type | 01 | s", "Reading type text | Turnusablesung | s",
                              "Query | " + query + " | s", "Rows | 2 | n"})
                     + whoAndWhere());
        // Only the query wraps; the labels are no header.
        for (int row = 1; row <= 9; ++row) {
            QCOMPARE(cell(querySheet, "B" + QString::number(row))["wrap"].toBool(), row == 5);
            QVERIFY(!cell(querySheet, "A" + QString::number(row))["bold"].toBool());
        }
        const QJsonObject widths = querySheet["widths"].toObject();
        QCOMPARE(widths.keys(), QStringList({"A", "B"}));
        QVERIFY2(widths["A"].toDouble() >= 18 && widths["A"].toDouble() < 19, qPrintable(widths["A"].toVariant().toString()));
        QVERIFY2(widths["B"].toDouble() >= 100 && widths["B"].toDouble() < 101, qPrintable(widths["B"].toVariant().toString()));

        // The trail has the workbook as its step after the check and the details.
        QCOMPARE(pellmor::test::queryRows(program->database, "SELECT ACTION, QUERY_TEXT, ROW_COUNT FROM PELLMOR_HISTORY "
                                                             "ORDER BY ID"),
                 (std::vector<std::vector<std::string>>{
                     {"check", pellmor::check::checkQuery("eableablg1", "01"), "2"},
                     {"details", query.toStdString(), "2"},
                     {"Grid2Excel", query.toStdString(), "2"}}));
        // The workbook's own file, its size and SHA-256 against the bytes hashed here.
        const auto file = pellmor::test::queryRows(program->database, "SELECT FILE_PATH, FILE_SIZE, FILE_SHA256 FROM "
                                                                      "PELLMOR_HISTORY WHERE ACTION = 'Grid2Excel'").at(0);
        QCOMPARE((std::vector<std::string>{file.at(1), file.at(2)}), pellmor::test::fileSizeAndSha256(file.at(0)));
    }

    void theCrossTabsWorkbookKeepsTheExpandedQueryWithItsLines()
    {
        program->dir.write("konf1.txt", "SELECT ANLAGE, '@' AS TYPETEXT, Count(*) AS READINGS\r\n"
                                        "FROM #\r\n"
                                        "GROUP BY ANLAGE\r\n"
                                        "ORDER BY ANLAGE\r\n");
        selectTable("eableablg1");
        TCrossTab& crossTab = *program->crossTab;
        crossTab.FormShow();
        crossTab.ButtonShowClick();
        crossTab.ButtonDownClick();
        const QJsonObject book = takeWorkbook();

        QCOMPARE(book["sheets"].toVariant().toStringList(), QStringList({"Sheet1", "Query"}));
        QCOMPARE(book["rows"].toInt(), 4);
        QCOMPARE(cell(book, "C1")["value"].toString(), QString("READINGS"));
        QCOMPARE(cell(book, "B2")["value"].toString(), QString("Turnusablesung"));
        QCOMPARE(described(book, "C2"), QString("C2 n 2 General"));

        // The text the dataset was opened with: placeholders expanded, the
        // template's last line feed dropped, every CR LF a line break of the cell.
        QCOMPARE(provenanceLines(querySheet),
                 QStringList({"Dialog | Cross Tab. of eableablg1 | s", "Data table | eableablg1 | s",
                              "Reading type | 01 | s", "Reading type text | Turnusablesung | s",
                              "Query | SELECT ANLAGE, 'Turnusablesung' AS TYPETEXT, Count(*) AS READINGS\n"
                              "FROM eableablg1\nGROUP BY ANLAGE\nORDER BY ANLAGE\n | s",
                              "Rows | 3 | n"})
                     + whoAndWhere());
        QVERIFY(cell(querySheet, "B5")["wrap"].toBool());
    }

    void aQueryLongerThanACellIsCutWithANote()
    {
        std::string sql = "SELECT ANLAGE, SPARTE, ABLBELNR, ABLESTYP, ISTABLART, ABLESART AS TEXT40 FROM eableablg1 "
                          "WHERE ANLAGE NOT IN (";
        for (int i = 0; i < 4000; ++i)
            sql += (i ? ", '" : "'") + std::to_string(5000000000LL + i) + "'";
        sql += ")";
        QVERIFY(sql.size() > pellmor::exporting::kCellCharacters);
        const QJsonObject book = exportQuery(sql);
        QCOMPARE(book["rows"].toInt(), 5); // the export itself goes through
        const QString kept = cell(querySheet, "B5")["value"].toString();
        const QString note = "\n[cut here: the text has " + QString::number(sql.size()) + " characters, a cell holds 32767]";
        QCOMPARE(kept.size(), qsizetype(pellmor::exporting::kCellCharacters));
        QVERIFY2(kept.endsWith(note), qPrintable(kept.right(120)));
        QCOMPARE(kept.chopped(note.size()), QString::fromStdString(sql).left(kept.size() - note.size()));
        QCOMPARE(cell(querySheet, "B6")["value"].toInt(), 4);
    }

    void cellTextKeepsLinesAndCutsOnlyWholeCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cell");
        QTest::newRow("CR LF") << "SELECT *\r\nFROM eableablg1\r" << "SELECT *\nFROM eableablg1\n";
        QTest::newRow("lone CR and LF") << "a\rb\nc\r\n\r\nd" << "a\nb\nc\n\nd";
        QTest::newRow("umlauts count once") << QString(32767, QChar(0xE4)) << QString(32767, QChar(0xE4));
        const QString note = "\n[cut here: the text has 32768 characters, a cell holds 32767]";
        QTest::newRow("one umlaut too many") << QString(32768, QChar(0xE4))
                                             << QString(32767 - note.size(), QChar(0xE4)) + note;
    }

    void cellTextKeepsLinesAndCutsOnlyWholeCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, cell);
        QCOMPARE(QString::fromStdString(pellmor::exporting::provenanceCellText(text.toStdString())), cell);
    }

    // The workbooks of a run lie in one folder of the run, the owner's alone,
    // removed when the program ends; a crashed run's folder of the same user
    // goes at a later start once it is older than a day.
    void workbooksLiveInTheRunsFolderUntilTheEnd()
    {
        program.reset();
        QTemporaryDir temp;
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        const std::filesystem::path tmp = temp.path().toStdString();
        const std::string mine = "pellmor-workbooks-" + std::to_string(getuid()) + "-";
        const auto folder = [&](const std::string& name, int ageHours) {
            std::filesystem::create_directory(tmp / name);
            std::ofstream(tmp / name / "pellmor-export-x.xlsx") << "billing data";
            const timespec then{time(nullptr) - ageHours * 3600, 0};
            const timespec times[2] = {then, then};
            utimensat(AT_FDCWD, (tmp / name).c_str(), times, 0);
        };
        folder(mine + "crashed", 30);
        folder(mine + "running", 2);
        folder("pellmor-workbooks-" + std::to_string(getuid() + 1) + "-other", 30);

        program = std::make_unique<ProgramFixture>(pellmor::test::miniatureSchemaSql());
        QVERIFY(program->start());
        qunsetenv("TMPDIR");
        QVERIFY(!std::filesystem::exists(tmp / (mine + "crashed")));
        QVERIFY(std::filesystem::exists(tmp / (mine + "running")));
        QVERIFY(std::filesystem::exists(tmp / ("pellmor-workbooks-" + std::to_string(getuid() + 1) + "-other")));

        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        installCopyingSpreadsheet(program->dir);
        auto& details = DbAccess->ADODataSetDyn2;
        details.setCommandText("SELECT ANLAGE, SPARTE, ABLBELNR, ABLESTYP, ISTABLART, ABLESART AS TEXT40 FROM eableablg1");
        details.open();
        dialog().DBGridToExcel(dialog().DBGrid3, 1, 1);
        qunsetenv("TMPDIR");
        QVERIFY(waitForFile(program->dir.file("opened.xlsx")));

        std::vector<std::filesystem::path> runFolders;
        for (const auto& entry : std::filesystem::directory_iterator(tmp)) {
            const std::string name = entry.path().filename().string();
            QVERIFY2(name.rfind("pellmor-export-", 0) != 0, name.c_str()); // nothing loose in the directory
            if (name.rfind(mine, 0) == 0 && name != mine + "running")
                runFolders.push_back(entry.path());
        }
        QCOMPARE(int(runFolders.size()), 1);
        struct stat info {};
        QCOMPARE(stat(runFolders[0].c_str(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0700);
        int workbooks = 0;
        for (const auto& entry : std::filesystem::directory_iterator(runFolders[0])) {
            QCOMPARE(stat(entry.path().c_str(), &info), 0);
            QCOMPARE(int(info.st_mode & 0777), 0600);
            ++workbooks;
        }
        QCOMPARE(workbooks, 1);

        // The check dialog closes, the program ends: the folder goes with it.
        try {
            Pellmor->FormShow();
            QFAIL("the program did not end");
        } catch (const pellmor::ui::ProcessEnded& ended) {
            QCOMPARE(ended.exitCode, 0);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QVERIFY(!std::filesystem::exists(runFolders[0]));
        QVERIFY(std::filesystem::exists(tmp / (mine + "running")));
    }
};

QTEST_MAIN(GridExportTest)
#include "test_grid_export.moc"
