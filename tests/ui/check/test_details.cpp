// The readings of one installation and the row buttons of the check dialog,
// on a real SQLite file.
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

// Collects the display text of column c, top to bottom. An empty model gives an empty list.
QStringList column(const QAbstractItemModel* model, int c)
{
    QStringList values;
    for (int r = 0; r < model->rowCount(); ++r)
        values << model->index(r, c).data().toString();
    return values;
}

// Adds installation O'Brien with readings of type 01 and 09, and a reading of type 02 whose ANLAGE
// is empty text.
const std::string kExtraReadings =
    "INSERT INTO eableablg1 VALUES ('O''Brien','01','200000000001','01','01','01','2024-05-01',1,'01'),"
    "('O''Brien','01','200000000002','09','01','01','2024-06-01',2,'01'),"
    "('','01','200000000003','02','01','01','2024-06-01',2,'01');";

// Runs one check on construction and clears the journal, so each test sees only the messages of
// its own steps.
struct Checked {
    Checked()
        : program(pellmor::test::miniatureSchemaSql() + kExtraReadings)
    {
        program.startOnTable("eableablg1");
        d().ButtonCheckClick();
        program.desktop.journal.clear();
    }
    TCheckAuditAction& d() { return *program.check; }
    // Walks the check result from its first row and stops with the cursor on the matching
    // installation. That cursor row is what Details then uses. The method throws if the
    // installation is not found.
    void moveTo(const QString& installation)
    {
        auto& result = DbAccess->ADODataSetDyn1;
        for (result.first(); !result.eof(); result.next())
            if (QString::fromStdString(result.fieldText("ANLAGE")) == installation)
                return;
        throw std::runtime_error("installation not in the check result");
    }
    ProgramFixture program;
};

} // namespace

class DetailsTest : public QObject {
    Q_OBJECT

private slots:
    void detailsListEveryReadingWithItsTypeText()
    {
        Checked run;
        TCheckAuditAction& d = run.d();
        run.moveTo("4000000001");
        d.ButtonDetailsClick();
        const QAbstractItemModel* grid = d.DBGrid3->model();
        // Follows the details query's column order: column 2 is ABLBELNR and column 5 is TEXT40.
        QCOMPARE(column(grid, 2), QStringList({"100000000001", "100000000002"}));
        QCOMPARE(column(grid, 5), QStringList({"Turnusablesung", "Zwischenablesung"}));
        QCOMPARE(d.Label8->text(), QString("15.03.2024 14:05:09"));
        QCOMPARE(d.Label9->text(), QString("15.03.2024 14:05:09"));
        // After Details, Cross Tab is off and Grid2Excel stays off until the details grid is
        // clicked.
        QCOMPARE(buttons(d), QString("OKD--"));
        QVERIFY(d.LabelWarten->isHidden());
        QVERIFY(run.program.desktop.journal.isEmpty());
    }

    void anInstallationWithAQuoteFindsItsReadings()
    {
        Checked run;
        TCheckAuditAction& d = run.d();
        run.moveTo("O'Brien");
        d.ButtonDetailsClick();
        // Column 3 is ABLESTYP. Type 09 has no row in te614, so the LEFT JOIN gives an empty text.
        QCOMPARE(column(d.DBGrid3->model(), 3), QStringList({"01", "09"}));
        QCOMPARE(column(d.DBGrid3->model(), 5), QStringList({"Turnusablesung", ""})); // 09 has no text
    }

    void grid2ExcelFollowsClicksIntoTheDetails()
    {
        Checked run;
        TCheckAuditAction& d = run.d();
        run.moveTo("4000000001");
        d.ButtonDetailsClick();
        emit d.DBGrid3->cellClicked();
        QCOMPARE(buttons(d), QString("OKD-G"));
        // Moving between readings of the same installation leaves the hidden edit unchanged.
        d.DBGrid3->setCurrentIndex(d.DBGrid3->model()->index(1, 0));
        // The details cursor is now on the second reading, counted from 0.
        QCOMPARE(DbAccess->ADODataSetDyn2.currentRow(), 1);
        QCOMPARE(buttons(d), QString("OKD-G"));
        // Closing the details changes it: the change handler turns Grid2Excel off.
        DbAccess->ADODataSetDyn2.close();
        QCOMPARE(buttons(d), QString("OKDC-"));
        emit d.DBGrid3->cellClicked();
        QCOMPARE(buttons(d), QString("OKDC-"));
    }

    void anEmptyDetailsResultNeverEnablesGrid2Excel()
    {
        Checked run;
        TCheckAuditAction& d = run.d();
        // With the check result closed, no installation is current, so Details queries the
        // installation whose ANLAGE is empty text.
        DbAccess->ADODataSetDyn1.close();
        d.ButtonDetailsClick(); // the empty installation: the readings whose ANLAGE is empty text
        QCOMPARE(d.DBGrid3->model()->rowCount(), 1);
        // A second Details click and a click into the grid both leave the fifth button off.
        d.ButtonDetailsClick();
        QCOMPARE(buttons(d), QString("OKD--"));
        emit d.DBGrid3->cellClicked();
        QCOMPARE(buttons(d), QString("OKD--"));
    }

    void withoutATableTheQueryFailsAndSaysSo()
    {
        Checked run;
        TCheckAuditAction& d = run.d();
        d.ListBox2->clearSelection();
        // Calls the click handler directly after clearing the selection, so the dialog has no
        // table when Details runs.
        d.ListBox2Click();
        d.ButtonDetailsClick();
        QCOMPARE(d.DBGrid3->model()->rowCount(), 0);
        // Label9 is still stamped when the query fails.
        QCOMPARE(d.Label9->text(), QString("15.03.2024 14:05:09"));
        QCOMPARE(buttons(d), QString("O-D--"));
        QCOMPARE(run.program.desktop.journal.size(), 1);
        QVERIFY2(run.program.desktop.journal[0].startsWith("error:Details not possible !\n"),
                 qPrintable(run.program.desktop.journal[0]));
    }

    void clicksIntoTheCheckResult()
    {
        Checked run;
        TCheckAuditAction& d = run.d();
        emit d.DBGrid2->cellClicked();
        QCOMPARE(buttons(d), QString("OKDC-"));
        // Only the count changes. The result rows and the cursor stay as the check left them.
        d.CheckRowCount = 0; // Details needs a counted check result
        emit d.DBGrid2->cellClicked();
        QCOMPARE(buttons(d), QString("OK-C-"));
    }
};

QTEST_MAIN(DetailsTest)
#include "test_details.moc"
