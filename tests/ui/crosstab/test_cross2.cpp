// The second related cross tab on real konf2.txt files, and the way on from
// the cross tab: Complete DS and F1 with the protocol around the modal call.
#include "support/ButtonStates.h"
#include "support/ProgramFixture.h"
#include "support/TestDatabase.h"
#include "ui/CheckAuditAction.h"
#include "ui/Cross2.h"
#include "ui/CrossTab.h"
#include "ui/DbAccess.h"
#include "ui/RelData.h"
#include "ui/kit/DBGrid.h"

#include <QtTest>

using pellmor::test::buttons;
using pellmor::test::ProgramFixture;

namespace {

// Opened builds the program on the miniature schema plus extraSql, writes konf2.txt only when
// konf2 is given, so nullptr leaves it absent, and always writes konf1.txt. It shows the cross tab
// and both wait labels before cross2's FormShow, so a test can see that opening the second cross
// tab hides them. The journal is cleared last, so each test sees only its own steps.
struct Opened {
    Opened(const char* konf2, const std::string& extraSql = {}, const char* konf1 = "SELECT * FROM #\r\n")
        : program(pellmor::test::miniatureSchemaSql() + extraSql)
    {
        if (konf2)
            program.dir.write("konf2.txt", konf2);
        program.dir.write("konf1.txt", konf1);
        program.startOnTable("eableablg1");
        program.crossTab->FormShow();
        program.check->LabelWarten->show();
        program.crossTab->LabelWarten->show();
        cross2().FormShow();
        program.desktop.journal.clear();
    }
    TFormCross2& cross2() { return *program.cross2; }
    ProgramFixture program;
};

// The # stands for the current table, as the Memo1 check below shows. The query counts the rows of
// the table whose ANLAGE is in TMP2, one row for each ISTABLART.
const char* kKonf2 = "SELECT #.ISTABLART, COUNT(*) AS N FROM TMP2 INNER JOIN # ON TMP2.ANLAGE = #.ANLAGE GROUP BY #.ISTABLART\r\n";

} // namespace

class Cross2Test : public QObject {
    Q_OBJECT

private slots:
    // Every # becomes eableablg1, and the template's closing \r\n reads back in Memo1 as a single
    // \r. Before any Show, the third button is off and the row count is zero.
    void opensWithItsCaptionAndHidesTheWaitLabelsBeneath()
    {
        Opened run(kKonf2);
        TFormCross2& d = run.cross2();
        QCOMPARE(d.windowTitle(), QString("Show 2. Rel. Cross Tab. of eableablg1"));
        QCOMPARE(d.Memo1->text(), std::string("SELECT eableablg1.ISTABLART, COUNT(*) AS N FROM TMP2 INNER JOIN eableablg1 ON "
                                              "TMP2.ANLAGE = eableablg1.ANLAGE GROUP BY eableablg1.ISTABLART\r"));
        QVERIFY(run.program.check->LabelWarten->isHidden());
        QVERIFY(run.program.crossTab->LabelWarten->isHidden());
        QCOMPARE(buttons(d), QString("SO-"));
        QCOMPARE(d.Cross2RowCount, 0);
    }

    // TMP2 holds two installations, and grouping their joined rows by ISTABLART gives two rows.
    // Show beeps, announces completion and turns the third button on.
    void rowsAreShownAndExportable()
    {
        Opened run(kKonf2, "CREATE TABLE TMP2 (ANLAGE varchar(20)); INSERT INTO TMP2 VALUES ('4000000001'), ('4000000003');");
        TFormCross2& d = run.cross2();
        d.ButtonShowClick();
        QCOMPARE(d.Cross2RowCount, 2);
        QCOMPARE(d.DBGrid1->model()->rowCount(), 2);
        QCOMPARE(run.program.desktop.journal, QStringList({"beep", "notice:Cross Tab. completed. "}));
        QCOMPARE(buttons(d), QString("SOG"));
        // OK turns every button off, but the result set stays open, as the next check proves.
        d.ButtonOKClick();
        QCOMPARE(buttons(d), QString("---"));
        QVERIFY(DbAccess->ADODataSet2Cross.isActive()); // OK leaves the result open
        d.FormShow();
        QVERIFY(!DbAccess->ADODataSet2Cross.isActive()); // until the next opening
    }

    // Each row pairs the extra SQL with the start of the box text that Show must raise.
    void anEmptyOrFailingQueryClosesTheDialog_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("box");
        QTest::newRow("empty TMP2") << "CREATE TABLE TMP2 (ANLAGE varchar(20));"
                                    << "notice:TMP2 is empty. Start Cross Tab. to show reduced Analytics.";
        // A failure is not an empty TMP2: the box says what failed.
        QTest::newRow("no TMP2: the query fails") << "" << "error:2. Rel. Cross Tab. not possible !\n";
    }

    // The result is reset to 0 first, so Accepted can only come from Show clicking OK itself. The
    // journal holds exactly a beep and the box, and the buttons stay as they were on opening.
    void anEmptyOrFailingQueryClosesTheDialog()
    {
        QFETCH(QString, sql);
        QFETCH(QString, box);
        Opened run(kKonf2, sql.toStdString());
        TFormCross2& d = run.cross2();
        d.setResult(0);
        d.ButtonShowClick();
        QCOMPARE(run.program.desktop.journal.size(), 2);
        QCOMPARE(run.program.desktop.journal[0], QString("beep"));
        QVERIFY2(run.program.desktop.journal[1].startsWith(box), qPrintable(run.program.desktop.journal[1]));
        QCOMPARE(d.result(), int(QDialog::Accepted)); // OK was clicked on the user's behalf
        QCOMPARE(buttons(d), QString("SO-"));
    }

    // Without konf2.txt, the second cross tab lists te614 and gets its three rows, as the cross
    // tab does without konf1.txt.
    void aMissingTemplateListsTe614()
    {
        Opened run(nullptr);
        TFormCross2& d = run.cross2();
        d.ButtonShowClick();
        QCOMPARE(d.DBGrid1->model()->rowCount(), 3);
        QCOMPARE(run.program.desktop.journal, QStringList({"beep", "notice:Cross Tab. completed. "}));
    }

    // Before a Show, triggering F1 (Action1) opens nothing and leaves the buttons alone. After a
    // Show with rows, Action1Execute opens FormCross2, and the cross tab's buttons all come back
    // on.
    void f1OfTheCrossTabNeedsAShowWithRows()
    {
        Opened run(kKonf2);
        TCrossTab& crossTab = *run.program.crossTab;
        crossTab.FormShow();
        crossTab.Action1->trigger();
        QVERIFY(run.program.desktop.journal.isEmpty()); // nothing before a Show with rows
        QCOMPARE(buttons(crossTab), QString("SO--"));

        crossTab.ButtonShowClick();
        run.program.desktop.journal.clear();
        crossTab.Action1Execute();
        QCOMPARE(run.program.desktop.journal.first(), QString("show:FormCross2"));
        QCOMPARE(buttons(crossTab), QString("SOGA"));
        QVERIFY(crossTab.LabelWarten->isHidden());
    }

    void theWayOnAfterAnUnwritableTMP2()
    {
        // Five rows whose TMP2 cannot be written: Grid2Excel and Complete DS stay off,
        // but F1 still opens the second cross tab and both come back on afterwards.
        Opened run(kKonf2, "CREATE VIEW TMP2 AS SELECT 1 AS X;"
                           "INSERT INTO eableablg1 VALUES ('4000000004','01','9','01','01','01','2024-01-01',1,'01');");
        TCrossTab& crossTab = *run.program.crossTab;
        crossTab.FormShow();
        crossTab.ButtonShowClick();
        // The four rows of the miniature table plus the fifth one inserted above give five. The
        // last two buttons stay off because TMP2 refused them.
        QCOMPARE(crossTab.CrossRowCount, 5);
        QCOMPARE(buttons(crossTab), QString("SO--"));
        run.program.desktop.journal.clear();
        crossTab.Action1Execute();
        QCOMPARE(run.program.desktop.journal.first(), QString("show:FormCross2"));
        QCOMPARE(buttons(crossTab), QString("SOGA"));
    }

    // Complete DS shows FormRelData inside its call, and the script runs there. During that call
    // every cross tab button is off; the script then clicks OK in the user's place.
    void completeDsOpensTheDownload()
    {
        Opened run(kKonf2);
        TCrossTab& crossTab = *run.program.crossTab;
        crossTab.FormShow();
        run.program.desktop.scripts["FormRelData"] = [&](pellmor::ui::Form& form) {
            QVERIFY(crossTab.LabelWarten->isHidden()); // the download hides it when shown
            QCOMPARE(buttons(crossTab), QString("----"));
            static_cast<TFormRelData&>(form).ButtonOKClick();
        };
        crossTab.ButtonAllClick();
        QCOMPARE(run.program.desktop.journal, QStringList({"show:FormRelData"}));
        // No Show has run, yet after the download the fourth button is on and the third is off.
        QCOMPARE(buttons(crossTab), QString("SO-A")); // Complete DS on even after an empty start
        QVERIFY(crossTab.LabelWarten->isHidden());
    }

    // With a table selected, F1 in the check dialog opens the second cross tab. After the
    // selection is cleared and ListBox2Click has updated the dialog, F1 opens nothing.
    void f1OfTheCheckDialogNeedsATable()
    {
        Opened run(kKonf2);
        TCheckAuditAction& check = *run.program.check;
        check.Action1Execute();
        QCOMPARE(run.program.desktop.journal, QStringList({"show:FormCross2"}));
        run.program.desktop.journal.clear();
        check.ListBox2->clearSelection();
        check.ListBox2Click();
        check.Action1Execute();
        QVERIFY(run.program.desktop.journal.isEmpty());
    }
};

QTEST_MAIN(Cross2Test)
#include "test_cross2.moc"
