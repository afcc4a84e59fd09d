// The keys of every dialog, sent as real key and mouse events to the widget
// that has the focus: Enter on a focused button clicks that button, Enter on a
// grid or a list goes to the dialog's default button, Space clicks the
// focused button, Escape closes nothing.
#include "support/DialogDriving.h"
#include "support/ProgramFixture.h"
#include "support/TestDatabase.h"
#include "ui/CheckAuditAction.h"
#include "ui/Cross2.h"
#include "ui/CrossTab.h"
#include "ui/RelData.h"
#include "ui/kit/DBGrid.h"

#include <QtTest>

using pellmor::test::ProgramFixture;

using pellmor::test::showActive;

namespace {

// Which buttons of the form a key or a click clicked, by object name.
class ClickRecorder {
public:
    explicit ClickRecorder(QWidget& form)
    {
        for (QPushButton* button : form.findChildren<QPushButton*>())
            QObject::connect(button, &QPushButton::clicked, &context_,
                             [this, button] { clicked_ << button->objectName(); });
    }
    QStringList take() { return std::exchange(clicked_, {}); }

private:
    QObject context_;
    QStringList clicked_;
};

// A key pressed as the user presses it: it goes to the widget with the focus.
void press(Qt::Key key)
{
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, key);
}

void focus(QWidget* widget)
{
    widget->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), widget);
}

void clickItem(QListWidget* list, const QString& name)
{
    QListWidgetItem* item = list->findItems(name, Qt::MatchExactly).value(0);
    QVERIFY(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

struct Program {
    Program()
        : program(pellmor::test::miniatureSchemaSql()
                  + "CREATE TABLE eableablg2 AS SELECT * FROM eableablg1;")
    {
        program.dir.write("konf1.txt", "SELECT ANLAGE, SPARTE, ABLESTYP FROM # ORDER BY ANLAGE\r\n");
        program.dir.write("konf2.txt", "SELECT ABLESART, TEXT40, 1 AS N FROM te614\r\n");
        if (!program.start())
            throw std::runtime_error("the start-up ended the process");
    }
    TCheckAuditAction& check() { return *program.check; }
    // The table chosen by a click in the list of the check dialog.
    void chooseTable()
    {
        check().FormShow();
        clickItem(check().ListBox2, "eableablg1");
    }
    // The check dialog on screen after a click on the table and one on Check.
    void checkedOnScreen()
    {
        QVERIFY(showActive(check()));
        clickItem(check().ListBox2, "eableablg1");
        QTest::mouseClick(check().ButtonCheck, Qt::LeftButton);
        QCOMPARE(check().CheckRowCount, 2);
    }
    ProgramFixture program;
};

// Escape closes nothing; Enter on a grid goes to the default button OK, which
// closes the dialog.
void escapeStaysEnterOnTheGridCloses(QWidget& form, QWidget* grid, ClickRecorder& clicks)
{
    press(Qt::Key_Escape);
    QCOMPARE(clicks.take(), QStringList());
    QVERIFY(form.isVisible());
    focus(grid);
    press(Qt::Key_Return);
    QCOMPARE(clicks.take(), QStringList({"ButtonOK"}));
    QVERIFY(!form.isVisible());
}

} // namespace

class DialogKeysTest : public QObject {
    Q_OBJECT

private slots:
    void enterAfterCheckClicksCheckAgain()
    {
        Program run;
        TCheckAuditAction& d = run.check();
        ClickRecorder clicks(d);
        run.checkedOnScreen();
        QCOMPARE(clicks.take(), QStringList({"ButtonCheck"}));
        // The run disabled the focused button for a while; the focus is back.
        QCOMPARE(QApplication::focusWidget(), d.ButtonCheck);

        press(Qt::Key_Return);
        QCOMPARE(clicks.take(), QStringList({"ButtonCheck"}));
        press(Qt::Key_Enter);
        QCOMPARE(clicks.take(), QStringList({"ButtonCheck"}));
        press(Qt::Key_Space);
        QCOMPARE(clicks.take(), QStringList({"ButtonCheck"}));
        press(Qt::Key_Escape);
        QCOMPARE(clicks.take(), QStringList());
        QVERIFY(d.isVisible());
        QCOMPARE(run.program.exitCode, -1);
    }

    void enterOnEachFocusedButtonClicksThatButton()
    {
        Program run;
        TCheckAuditAction& d = run.check();
        run.checkedOnScreen();
        ClickRecorder clicks(d);

        focus(d.ButtonCross);
        press(Qt::Key_Return);
        QCOMPARE(clicks.take(), QStringList({"ButtonCross"}));
        QCOMPARE(run.program.desktop.modalShows, QStringList({"CrossTab"}));

        focus(d.ButtonDetails);
        press(Qt::Key_Return);
        QCOMPARE(clicks.take(), QStringList({"ButtonDetails"}));
        QCOMPARE(d.DBGrid3->model()->rowCount(), 1);

        // A click into the details turns Grid2Excel on; Space on it exports.
        QTest::mouseClick(d.DBGrid3->viewport(), Qt::LeftButton, {}, d.DBGrid3->visualRect(d.DBGrid3->model()->index(0, 0)).center());
        QVERIFY(d.ButtonDown->isEnabled());
        focus(d.ButtonDown);
        qputenv("PELLMOR_SPREADSHEET", "true");
        press(Qt::Key_Space);
        QCOMPARE(clicks.take(), QStringList({"ButtonDown"}));
        QVERIFY(d.isVisible());

        focus(d.ButtonOK);
        press(Qt::Key_Return);
        QCOMPARE(clicks.take(), QStringList({"ButtonOK"}));
        QVERIFY(!d.isVisible());
    }

    void enterOnAGridOrTheListGoesToOK_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("table list") << "ListBox2";
        QTest::newRow("check result") << "DBGrid2";
        QTest::newRow("types") << "DBGrid1";
    }

    void enterOnAGridOrTheListGoesToOK()
    {
        QFETCH(QString, control);
        Program run;
        TCheckAuditAction& d = run.check();
        run.checkedOnScreen();
        ClickRecorder clicks(d);
        focus(d.findChild<QWidget*>(control));
        press(Qt::Key_Return);
        QCOMPARE(clicks.take(), QStringList({"ButtonOK"}));
        QVERIFY(!d.isVisible());
    }

    void crossTabKeys()
    {
        Program run;
        run.chooseTable();
        TCrossTab& d = *run.program.crossTab;
        QVERIFY(showActive(d));
        ClickRecorder clicks(d);

        focus(d.ButtonShow);
        press(Qt::Key_Return);
        QCOMPARE(clicks.take(), QStringList({"ButtonShow"}));
        QCOMPARE(d.CrossRowCount, 4);
        QCOMPARE(QApplication::focusWidget(), d.ButtonShow);
        press(Qt::Key_Space);
        QCOMPARE(clicks.take(), QStringList({"ButtonShow"}));

        focus(d.ButtonAll);
        press(Qt::Key_Return);
        QCOMPARE(clicks.take(), QStringList({"ButtonAll"}));
        QVERIFY(run.program.desktop.modalShows.contains("FormRelData"));
        escapeStaysEnterOnTheGridCloses(d, d.DBGridCross, clicks);
    }

    void secondCrossTabKeys()
    {
        Program run;
        run.chooseTable();
        TFormCross2& d = *run.program.cross2;
        QVERIFY(showActive(d));
        ClickRecorder clicks(d);

        focus(d.ButtonShow);
        press(Qt::Key_Enter);
        QCOMPARE(clicks.take(), QStringList({"ButtonShow"}));
        QCOMPARE(d.Cross2RowCount, 3);
        escapeStaysEnterOnTheGridCloses(d, d.DBGrid1, clicks);
    }

    void relatedDataKeys()
    {
        Program run;
        run.chooseTable();
        run.check().ButtonCheckClick();
        TFormRelData& d = *run.program.relData;
        QVERIFY(showActive(d));
        ClickRecorder clicks(d);

        // The dialog has no default button: Enter on the scope changes nothing.
        QTest::mouseClick(d.RG1Items[0], Qt::LeftButton);
        QVERIFY(d.RG1Items[0]->isChecked());
        QCOMPARE(QApplication::focusWidget(), d.RG1Items[0]);
        press(Qt::Key_Return);
        QCOMPARE(clicks.take(), QStringList());
        QVERIFY(d.isVisible());

        focus(d.ButtonShow);
        press(Qt::Key_Return);
        QCOMPARE(clicks.take(), QStringList({"ButtonShow"}));
        QCOMPARE(run.program.desktop.notices.size(), 1);
        QVERIFY(run.program.desktop.notices.first().startsWith("Download completed"));
        press(Qt::Key_Escape);
        QVERIFY(d.isVisible());

        focus(d.ButtonOK);
        press(Qt::Key_Space);
        QCOMPARE(clicks.take(), QStringList({"ButtonOK"}));
        QVERIFY(!d.isVisible());
    }

    // The details show the audited billing data: no key or click edits them.
    void theDetailsGridTakesNoEdit()
    {
        Program run;
        TCheckAuditAction& d = run.check();
        run.checkedOnScreen();
        QTest::mouseClick(d.ButtonDetails, Qt::LeftButton);
        QCOMPARE(d.DBGrid3->model()->rowCount(), 1);
        const QPoint cell = d.DBGrid3->visualRect(d.DBGrid3->model()->index(0, 2)).center();
        QTest::mouseDClick(d.DBGrid3->viewport(), Qt::LeftButton, {}, cell);
        QTest::keyClick(d.DBGrid3, Qt::Key_F2);
        QTest::keyClicks(d.DBGrid3, "999");
        QVERIFY(!d.DBGrid3->findChild<QLineEdit*>());
        QCOMPARE(d.DBGrid3->model()->index(0, 2).data().toString(), QString("100000000003"));
        QVERIFY(!(d.DBGrid3->model()->flags(d.DBGrid3->model()->index(0, 2)) & Qt::ItemIsEditable));
        QCOMPARE(pellmor::test::queryRows(run.program.database, "SELECT count(*) FROM eableablg1 WHERE ABLBELNR = '100000000003'")
                     .at(0).at(0),
                 std::string("1"));
    }
};

QTEST_MAIN(DialogKeysTest)
#include "test_dialog_keys.moc"
