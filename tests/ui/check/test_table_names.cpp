// Data tables whose names are not plain identifiers, as imported Access tables
// are named ("eabl 2023", "e Strom/Gas"): the check, the details, the cross tab
// through its "#" placeholder and the download all work on them, and the
// download's file lands in the download directory.
#include "support/ProgramFixture.h"
#include "support/TestDatabase.h"
#include "ui/CheckAuditAction.h"
#include "ui/CrossTab.h"
#include "ui/DbAccess.h"
#include "ui/RelData.h"
#include "ui/kit/DBGrid.h"

#include <QtTest>

using pellmor::test::ProgramFixture;
using pellmor::test::queryRows;

namespace {

// Copies every reading of eableablg1 into a new table under the given name, with the same columns
// in the same order, so that only the name differs from the plain schema.
std::string tableSql(const std::string& name)
{
    // The name goes in double quotes, so blanks, slashes, umlauts and minus signs stay part of one
    // identifier.
    const std::string quoted = "\"" + name + "\"";
    return "CREATE TABLE " + quoted + " (ANLAGE varchar(10), SPARTE varchar(2), ABLBELNR varchar(12),"
           " ABLESTYP varchar(2), ABLESART varchar(2), ISTABLART varchar(2), ADAT date, V_ZWSTAND decimal(17,3),"
           " MASSREAD varchar(2)); INSERT INTO " + quoted + " SELECT * FROM eableablg1;";
}

} // namespace

class TableNamesTest : public QObject {
    Q_OBJECT

private slots:
    void theWholeDayOnAnImportedTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("fileName");
        // The expected file name is derived from the table's: the blank is dropped, a slash
        // becomes an underscore, and umlauts and minus signs stay as they are.
        QTest::newRow("blank") << "eabl 2023" << "eableablg_target_eabl2023_all.csv";
        QTest::newRow("slash") << "e Strom/Gas" << "eableablg_target_eStrom_Gas_all.csv";
        QTest::newRow("umlaut and minus") << "eStröme-2024" << "eableablg_target_eStröme-2024_all.csv";
    }

    void theWholeDayOnAnImportedTable()
    {
        QFETCH(QString, table);
        QFETCH(QString, fileName);
        ProgramFixture program(pellmor::test::miniatureSchemaSql() + tableSql(table.toStdString()));
        program.dir.write("konf1.txt", "SELECT #.ANLAGE, #.SPARTE, #.ABLESTYP FROM # WHERE #.ABLESTYP = '01'\r\n");
        program.startOnTable(table.toStdString());
        TCheckAuditAction& d = *program.check;
        // The label shows the name exactly as the table has it, unquoted.
        QCOMPARE(d.Label12->text(), table);

        // The "#" of konf1.txt stands for the table, so each run here goes through its quoted
        // name.
        d.ButtonCheckClick();
        QCOMPARE(d.CheckRowCount, 2);
        QCOMPARE(queryRows(program.database, "SELECT group_concat(ANLAGE) FROM TMP1").at(0).at(0),
                 std::string("4000000001,4000000002"));

        d.ButtonDetailsClick();
        QCOMPARE(d.DBGrid3->model()->rowCount(), 1);
        QCOMPARE(d.DBEditANLAGE1->text(), QString("4000000002"));

        TCrossTab& cross = *program.crossTab;
        cross.FormShow();
        // The window title carries the raw name, not the quoted one.
        QCOMPARE(cross.windowTitle(), "Cross Tab. of " + table);
        cross.ButtonShowClick();
        QCOMPARE(cross.CrossRowCount, 2);
        QCOMPARE(queryRows(program.database, "SELECT count(*) FROM TMP2").at(0).at(0), std::string("2"));

        TFormRelData& rel = *program.relData;
        rel.FormShow();
        // The first choice, whose file ends in "_all".
        rel.RG1Items[0]->setChecked(true);
        rel.ButtonShowClick();
        QVERIFY2(program.desktop.errors.isEmpty(), qPrintable(program.desktop.errors.join('|')));
        const std::filesystem::path downloads = program.dir.file("Downloads");
        const std::filesystem::path file = downloads / fileName.toStdString();
        QVERIFY2(std::filesystem::exists(file), file.c_str());
        // Exactly one entry in the directory, so no other file or directory was made from the raw
        // name.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(downloads), std::filesystem::directory_iterator()), 1);
        const std::string text = pellmor::test::readFileBytes(file);
        // Fields are split by ';' and dates written as day.month.year; the leading CRLF places
        // this reading after the header line.
        QVERIFY(text.find("\r\n4000000001;100000000001;15.01.2024;") != std::string::npos);
        QCOMPARE(std::count(text.begin(), text.end(), '\n'), 4L); // header and three readings
    }
};

QTEST_MAIN(TableNamesTest)
#include "test_table_names.moc"
