// The check and every step after it on a data table that typed its codes as
// numbers, as a CSV loaded by another tool or a table made by hand on the
// server does: the same installations, readings, code texts and download
// lines as on a table that keeps them as text, with no error box, and the
// type code 01 of konf.ini finding the readings of type 1.
#include "support/ProgramFixture.h"
#include "support/TestDatabase.h"
#include "ui/CheckAuditAction.h"
#include "ui/Cross2.h"
#include "ui/CrossTab.h"
#include "ui/RelData.h"
#include "ui/kit/DBGrid.h"

#include <QListWidget>
#include <QtTest>

#include <algorithm>

using pellmor::test::ProgramFixture;
using pellmor::test::queryRows;
using pellmor::test::readFileBytes;

namespace {

// The cross tabs as auditors write them: codes joined with te614 and TMP2,
// grouped by installation, pivoted by a code.
const char* kKonf1 = "TRANSFORM Nz(Count(*), 0) AS Anzahl\r\n"
                     "SELECT #.ANLAGE AS ANLAGE, Count(*) AS [Total]\r\n"
                     "FROM # LEFT JOIN te614 ON #.ABLESTYP = te614.ABLESART\r\n"
                     "GROUP BY #.ANLAGE\r\n"
                     "HAVING Sum(IIf(te614.TEXT40 = '@', 1, 0)) >= 1\r\n"
                     "PIVOT #.ABLESTYP;\r\n";
const char* kKonf2 = "TRANSFORM Nz(Count(*), 0) AS Anzahl\r\n"
                     "SELECT #.ANLAGE AS ANLAGE, Count(*) AS [Total]\r\n"
                     "FROM (SELECT DISTINCT ANLAGE FROM TMP2) AS REDUCED\r\n"
                     "  INNER JOIN # ON #.ANLAGE = REDUCED.ANLAGE\r\n"
                     "GROUP BY #.ANLAGE\r\n"
                     "PIVOT #.ISTABLART;\r\n";

// The readings of the miniature schema in a table whose code columns have
// the given declarations, in the order ANLAGE, SPARTE, ABLBELNR, ABLESTYP,
// ABLESART, ISTABLART.
std::string codesTableSql(const QString& codeColumns)
{
    return "CREATE TABLE ecodes (" + codeColumns.toStdString()
           + ", ADAT date, V_ZWSTAND decimal(17,3), MASSREAD varchar(2));"
             "INSERT INTO ecodes VALUES"
             "  ('4000000001','01','100000000001','01','01','01','2024-01-15',1234.5,'01'),"
             "  ('4000000001','01','100000000002','02','02','02','2024-07-15',1500.25,'01'),"
             "  ('4000000002','01','100000000003','01','01','01','2024-02-01',88,'01'),"
             "  ('4000000003','02','100000000004','03','03','01','2024-03-01',17.125,'01');";
}

// The named columns of a grid's rows, joined by "|", the rows sorted: a
// server groups in no order of its own.
QStringList gridRows(const QAbstractItemModel* model, const QStringList& names)
{
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList values;
        for (const QString& name : names)
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->headerData(c, Qt::Horizontal).toString() == name)
                    values << model->index(r, c).data().toString();
        rows << values.join('|');
    }
    rows.sort();
    return rows;
}

std::string scratchRows(const std::filesystem::path& db, const std::string& table)
{
    std::string joined;
    for (const auto& row : queryRows(db, "SELECT ANLAGE FROM " + table + " ORDER BY ANLAGE"))
        joined += (joined.empty() ? "" : ",") + row.at(0);
    return joined;
}

// Of each line of a download, the fields that do not depend on how the codes
// are typed: the installation, the reading and the texts both codes join to;
// the records sorted, since the join gives them in no order of its own.
QStringList downloadedJoins(const std::string& file)
{
    QStringList lines;
    for (const QString& line : QString::fromStdString(file).split("\r\n", Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(';');
        lines << QStringList({fields.value(0), fields.value(1), fields.value(8), fields.value(9)}).join('|');
    }
    std::sort(lines.begin() + 1, lines.end());
    return lines;
}

void click(QWidget& form, QPushButton* button)
{
    form.show();
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class NumberCodesTest : public QObject {
    Q_OBJECT

private slots:
    void everyStepGivesTheRowsOfTextCodes_data()
    {
        QTest::addColumn<QString>("codeColumns");
        QTest::newRow("codes as text")
            << "ANLAGE varchar(10), SPARTE varchar(2), ABLBELNR varchar(12), ABLESTYP varchar(2), ABLESART varchar(2), ISTABLART varchar(2)";
        QTest::newRow("installation bigint, reading type integer")
            << "ANLAGE bigint, SPARTE varchar(2), ABLBELNR varchar(12), ABLESTYP integer, ABLESART varchar(2), ISTABLART varchar(2)";
        QTest::newRow("every code a number, installation numeric")
            << "ANLAGE numeric(12), SPARTE integer, ABLBELNR bigint, ABLESTYP smallint, ABLESART integer, ISTABLART smallint";
    }

    void everyStepGivesTheRowsOfTextCodes()
    {
        QFETCH(QString, codeColumns);
        ProgramFixture program(pellmor::test::miniatureSchemaSql() + codesTableSql(codeColumns));
        program.dir.write("konf1.txt", kKonf1);
        program.dir.write("konf2.txt", kKonf2);
        QVERIFY(program.start());
        const auto& db = program.database;

        TCheckAuditAction& check = *program.check;
        check.show();
        QListWidgetItem* table = check.ListBox2->findItems("ecodes", Qt::MatchExactly).value(0);
        QVERIFY(table);
        QTest::mouseClick(check.ListBox2->viewport(), Qt::LeftButton, {}, check.ListBox2->visualItemRect(table).center());
        click(check, check.ButtonCheck);
        QCOMPARE(check.CheckRowCount, 2);
        QCOMPARE(scratchRows(db, "TMP1"), std::string("4000000001,4000000002"));

        // A click on an installation's row, then its readings with the text of their type.
        const QAbstractItemModel* found = check.DBGrid2->model();
        const QModelIndex first = found->match(found->index(0, 0), Qt::DisplayRole, "4000000001").value(0);
        QVERIFY(first.isValid());
        QTest::mouseClick(check.DBGrid2->viewport(), Qt::LeftButton, {}, check.DBGrid2->visualRect(first).center());
        QCOMPARE(check.DBEditANLAGE->text(), QString("4000000001"));
        click(check, check.ButtonDetails);
        QCOMPARE(gridRows(check.DBGrid3->model(), {"ANLAGE", "ABLBELNR", "TEXT40"}),
                 QStringList({"4000000001|100000000001|Turnusablesung", "4000000001|100000000002|Zwischenablesung"}));

        TCrossTab& crossTab = *program.crossTab;
        click(crossTab, crossTab.ButtonShow);
        QCOMPARE(gridRows(crossTab.DBGridCross->model(), {"ANLAGE", "Total"}), QStringList({"4000000001|2", "4000000002|1"}));
        QCOMPARE(scratchRows(db, "TMP2"), std::string("4000000001,4000000002"));
        crossTab.hide();

        TFormCross2& cross2 = *program.cross2;
        click(cross2, cross2.ButtonShow);
        QCOMPARE(gridRows(cross2.DBGrid1->model(), {"ANLAGE", "Total"}), QStringList({"4000000001|2", "4000000002|1"}));
        cross2.hide();

        TFormRelData& download = *program.relData;
        click(download, download.ButtonShow);
        QCOMPARE(downloadedJoins(readFileBytes(program.dir.file("Downloads") / "eableablg_target_ecodes_red.csv")),
                 QStringList({"ANLAGE|ABLBELNR|TEXT40_ABLESTYP|TEXT40_ISTABLART",
                              "4000000001|100000000001|Turnusablesung|Ablesung durch Ableser",
                              "4000000001|100000000002|Zwischenablesung|Kundenselbstablesung",
                              "4000000002|100000000003|Turnusablesung|Ablesung durch Ableser"}));
        QCOMPARE(program.desktop.errors, QStringList());
    }
};

QTEST_MAIN(NumberCodesTest)
#include "test_number_codes.moc"
