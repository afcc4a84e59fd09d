// The check dialog on real databases: its lists, its fatal exits and the
// button states its handlers leave.
#include "check/DataTables.h"
#include "config/StartupMessages.h"
#include "support/ButtonStates.h"
#include "support/ProgramFixture.h"
#include "support/TestDatabase.h"
#include "ui/CheckAuditAction.h"
#include "ui/DbAccess.h"
#include "ui/Pellmor.h"
#include "ui/kit/DBGrid.h"

#include <QtTest>

using pellmor::test::buttons;
using pellmor::test::ProgramFixture;

namespace {

QStringList items(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

void select(QListWidget* list, const QString& name)
{
    list->setCurrentItem(list->findItems(name, Qt::MatchExactly).value(0));
}

} // namespace

class CheckDialogTest : public QObject {
    Q_OBJECT

private slots:
    void offersTheTablesBeginningWithLowerCaseE()
    {
        const std::vector<std::string> all{"te614", "eableablg2", "EABL_EABLG_EANL", "Eabl", "eView", "eableablg1", "TMP1"};
        const std::vector<std::string> offered{"eableablg1", "eableablg2", "eView"};
        QCOMPARE(pellmor::check::checkableTables(all), offered);
    }

    void formShowFillsTheLists()
    {
        ProgramFixture program(pellmor::test::miniatureSchemaSql()
                               + "CREATE VIEW eview AS SELECT * FROM eableablg1;"
                                 "CREATE TABLE eableablg0 (ANLAGE text, ABLESTYP text);");
        QVERIFY(program.start());
        TCheckAuditAction& d = *program.check;
        d.FormShow();
        QCOMPARE(d.windowTitle(), QString("Count of Meter Reading => Turnusablesung"));
        QCOMPARE(items(d.ListBox2), QStringList({"eableablg0", "eableablg1", "eview"}));
        QCOMPARE(items(d.ListBox1),
                 QStringList({"te614", "te436", "eableablg1", "EABL_EABLG_EANL", "eview", "eableablg0"}));
        QCOMPARE(d.DBGrid1->model()->rowCount(), 3);
        QCOMPARE(d.DBGrid1->model()->index(0, 1).data().toString(), QString("Turnusablesung"));
        QCOMPARE(d.DBGrid1->columnWidth(0), 70);
        QCOMPARE(d.DBGrid1->columnWidth(1), 180);
        QCOMPARE(d.DBGrid3->columnWidth(5), 180);
        QCOMPARE(buttons(d), QString("O----"));
        QVERIFY(d.ButtonCross->isVisibleTo(&d));
        QVERIFY(d.LabelWarten->isHidden());
        QCOMPARE(d.Label12->text(), QString());
        QCOMPARE(d.Label3->text(), QString("./."));
        QCOMPARE(d.Label5->text(), QString("./."));
        QVERIFY(program.desktop.journal.isEmpty());
    }

    void captionWithoutConfiguredType()
    {
        ProgramFixture program(pellmor::test::miniatureSchemaSql());
        program.writeKonfIni(pellmor::test::konfDatabaseSections(program.database));
        QVERIFY(program.start());
        program.check->FormShow();
        QCOMPARE(program.check->windowTitle(), QString("Count of Meter Reading => No chosen Type of Meter Reading"));
    }

    void fatalExitsOfTheLists_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        const QString types = "CREATE TABLE te614 (ABLESART varchar(2), TEXT40 varchar(40));";
        QTest::newRow("te614 without rows") << types + "CREATE TABLE eableablg1 (ANLAGE text);"
                                            << pellmor::messages::kNoTypes;
        QTest::newRow("te614 missing") << "CREATE TABLE eableablg1 (ANLAGE text);" << pellmor::messages::kNoTypes;
        QTest::newRow("only upper-case candidates")
            << types + "INSERT INTO te614 VALUES ('01','x'); CREATE TABLE EABL_EABLG_EANL (ANLAGE text);"
            << pellmor::messages::kNoDataTables;
    }

    void fatalExitsOfTheLists()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        ProgramFixture program(sql.toStdString());
        QVERIFY(program.start());
        TCheckAuditAction& d = *program.check;
        QVERIFY_THROWS_EXCEPTION(pellmor::ui::ProcessEnded, d.FormShow());
        QCOMPARE(program.desktop.journal, QStringList({"error:" + message, "exit:0"}));
        QVERIFY(!d.ButtonOK->isEnabled());
        QVERIFY(!d.ButtonCheck->isEnabled());
        QVERIFY(!DbAccess->ADOConnection1.isConnected());
    }

    void handlersLeaveTheirButtonStates()
    {
        ProgramFixture program(pellmor::test::miniatureSchemaSql() + "CREATE TABLE eableablg2 (ANLAGE text, ABLESTYP text);");
        QVERIFY(program.start());
        TCheckAuditAction& d = *program.check;
        d.FormShow();

        // Selecting a table with no result grid open: Check on, the rest unchanged.
        select(d.ListBox2, "eableablg1");
        QCOMPARE(d.Label12->text(), QString("eableablg1"));
        QCOMPARE(buttons(d), QString("OK---"));

        // A current installation in the check result turns Details and Cross on.
        auto& result = DbAccess->ADODataSetDyn1;
        result.setCommandText("SELECT DISTINCT ANLAGE FROM eableablg1 ORDER BY ANLAGE");
        result.open();
        QCOMPARE(d.DBEditANLAGE->text(), QString("4000000001"));
        QCOMPARE(buttons(d), QString("OKDC-"));
        d.ButtonDown->setEnabled(true);
        result.next(); // every move runs the change handler, which turns Grid2Excel off
        QCOMPARE(buttons(d), QString("OKDC-"));

        // Selecting another table closes the open result: the row buttons go off.
        select(d.ListBox2, "eableablg2");
        QCOMPARE(d.Label12->text(), QString("eableablg2"));
        QVERIFY(!result.isActive());
        QCOMPARE(d.DBEditANLAGE->text(), QString());
        QCOMPARE(buttons(d), QString("OK---"));

        // F1 without its dialog: the buttons of its table, the wait label
        // hidden; without a current installation Details and Cross Tab. stay off.
        d.Action1->trigger();
        QCOMPARE(buttons(d), QString("OK---"));
        QVERIFY(d.LabelWarten->isHidden());

        // Clearing the selection leaves no table and Check off.
        d.ListBox2->clearSelection();
        d.ListBox2Click();
        QCOMPARE(d.Label12->text(), QString());
        QVERIFY(!d.ButtonCheck->isEnabled());
        d.Action1->trigger();
        QCOMPARE(buttons(d), QString("O----"));

        // OK closes the dialog with every button off and the times reset.
        d.Label8->setText("15.03.2024 14:05:09");
        d.ButtonOK->click();
        QCOMPARE(buttons(d), QString("-----"));
        QCOMPARE(d.Label8->text(), QString("./."));
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void everyControlCarriesItsName()
    {
        ProgramFixture program(pellmor::test::miniatureSchemaSql());
        QVERIFY(program.start());
        TCheckAuditAction& d = *program.check;
        for (const char* name : {"PanelMassnahmenpflegenundanzeigen", "Label1", "DBGrid1", "Label13", "ListBox2",
                                 "ListBox1", "Label14", "Label12", "Label10", "Label2", "Label3", "Label4", "Label5",
                                 "Label11", "Label6", "Label8", "Label7", "Label9", "ButtonCheck", "DBEditANLAGE",
                                 "ButtonCross", "ButtonDetails", "DBEditANLAGE1", "DBGrid2", "DBGrid3", "Panel1",
                                 "LabelWarten", "ButtonDown", "ButtonOK"})
            QVERIFY2(d.findChild<QWidget*>(name), name);
        QCOMPARE(d.findChild<QWidget*>("ButtonCheck")->geometry(), QRect(8, 152, 75, 25));
        QCOMPARE(d.DBGrid3->geometry(), QRect(112, 184, 649, 345));
        QCOMPARE(d.ListBox2->accessibleName(), QString("Data tables"));
        QCOMPARE(d.Action1->shortcut(), QKeySequence(Qt::Key_F1));
        QVERIFY(d.ButtonOK->isDefault());
    }

    // The table list with real mouse and key events: a selected table cannot
    // be unselected by a click, and every click on a line runs the list's
    // click handler, the click on the line already selected included.
    void theTableListKeepsItsSelection()
    {
        ProgramFixture program(pellmor::test::miniatureSchemaSql() + "CREATE TABLE eableablg2 AS SELECT * FROM eableablg1;");
        QVERIFY(program.start());
        TCheckAuditAction& d = *program.check;
        d.show();
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QListWidget* list = d.ListBox2;
        const auto clickAt = [&](const QPoint& at, Qt::KeyboardModifiers keys = {}) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, at);
        };
        const QPoint first = list->visualItemRect(list->item(0)).center();
        const QPoint blank(first.x(), list->viewport()->height() - 3);
        QVERIFY(!list->itemAt(blank));
        const auto checked = [&] {
            d.ButtonCheckClick();
            d.DBGrid2CellClick();
            d.ButtonDetailsClick();
            QVERIFY(DbAccess->ADODataSetDyn1.isActive() && DbAccess->ADODataSetDyn2.isActive());
        };

        // A click on the blank part with nothing selected selects nothing.
        clickAt(blank);
        QCOMPARE(d.Label12->text(), QString());
        QVERIFY(!d.ButtonCheck->isEnabled());

        clickAt(first);
        QCOMPARE(d.Label12->text(), QString("eableablg1"));
        checked();

        // Neither the blank part nor Ctrl+click takes the selection away.
        clickAt(blank);
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(d.Label12->text(), QString("eableablg1"));
        QVERIFY(DbAccess->ADODataSetDyn1.isActive());
        clickAt(first, Qt::ControlModifier);
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(d.Label12->text(), QString("eableablg1"));
        // ... and the click on the selected line ran the handler again.
        QVERIFY(!DbAccess->ADODataSetDyn1.isActive() && !DbAccess->ADODataSetDyn2.isActive());
        QCOMPARE(buttons(d), QString("OK---"));

        checked();
        clickAt(first);
        QCOMPARE(d.Label12->text(), QString("eableablg1"));
        QVERIFY(!DbAccess->ADODataSetDyn1.isActive() && !DbAccess->ADODataSetDyn2.isActive());
        QCOMPARE(buttons(d), QString("OK---"));

        // A keyboard step selects the next table through the same handler.
        checked();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(d.Label12->text(), QString("eableablg2"));
        QVERIFY(!DbAccess->ADODataSetDyn1.isActive());
        QCOMPARE(buttons(d), QString("OK---"));
    }
};

QTEST_MAIN(CheckDialogTest)
#include "test_check_dialog.moc"
