// What the auditor reads in a result grid: reals with at most 15 significant
// digits, values computed from dates as dates, columns wide enough for their
// text, row headings that stay while the pivot columns scroll, and dialogs
// that grow with the grid taking the room. Read over the accessibility
// interface, as a screen reader or the end-to-end tests read it.
#include "data/StatementRun.h"
#include "support/DialogDriving.h"
#include "support/ProgramFixture.h"
#include "support/PgServer.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"
#include "ui/CheckAuditAction.h"
#include "ui/Cross2.h"
#include "ui/CrossTab.h"
#include "ui/DbAccess.h"
#include "ui/kit/DBGrid.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QHeaderView>
#include <QListWidget>
#include <QScrollBar>
#include <QtTest>

using pellmor::test::ProgramFixture;
using pellmor::test::click;
using pellmor::test::showActive;

namespace {

// Twelve-digit document numbers, and two readings whose sum is not exact as
// a double (0.1 + 0.2).
const std::string kMoreReadings =
    "INSERT INTO eableablg1 VALUES ('4000000009','01','100000000011','01','01','01','2020-01-08',0.1,'01'),"
    "('4000000009','01','100000000012','01','01','01','2021-06-30',0.2,'01');";

struct Shown {
    explicit Shown(const char* konf1) : program(pellmor::test::miniatureSchemaSql() + kMoreReadings)
    {
        program.dir.write("konf1.txt", konf1);
        program.startOnTable("eableablg1");
        TCrossTab& d = dialog();
        d.show();
        QApplication::setActiveWindow(&d);
        if (!QTest::qWaitForWindowActive(&d))
            throw std::runtime_error("the cross tab did not come up");
        QTest::mouseClick(d.ButtonShow, Qt::LeftButton);
    }
    TCrossTab& dialog() { return *program.crossTab; }
    ProgramFixture program;
};

// The text of a cell as the accessibility interface gives it.
QString cellText(QWidget* grid, int row, int column)
{
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    if (!table || !table->tableInterface())
        return "(no table interface)";
    QAccessibleInterface* cell = table->tableInterface()->cellAt(row, column);
    return cell ? cell->text(QAccessible::Name) : "(no cell)";
}

// Every column of a filled grid is wider than the text of its first row and
// than its title, drawn bold as the titles are while a row is selected, up to
// the limit.
void verifyColumnsFitTheirText(const pellmor::data::DBGrid& grid)
{
    QVERIFY(grid.model()->rowCount() > 0);
    QFont bold = grid.horizontalHeader()->font();
    bold.setBold(true);
    for (int column = 0; column < grid.model()->columnCount(); ++column) {
        const QString text = grid.model()->index(0, column).data().toString();
        const QString title = grid.model()->headerData(column, Qt::Horizontal).toString();
        const int width = grid.columnWidth(column);
        QVERIFY2(width > grid.fontMetrics().horizontalAdvance(text) && width > QFontMetrics(bold).horizontalAdvance(title),
                 qPrintable(QString("column %1 is %2 pixels for \"%3\" under \"%4\"").arg(column).arg(width).arg(text, title)));
        QVERIFY(width <= pellmor::data::DBGrid::kFittedWidthLimit);
    }
}

int rowOf(const QAbstractItemModel* model, const QString& installation)
{
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == installation)
            return row;
    return -1;
}

} // namespace

class ResultViewTest : public QObject {
    Q_OBJECT

private slots:
    void realsAndDatesReadAsTheAuditorExpects()
    {
        Shown run("SELECT ANLAGE, Sum(V_ZWSTAND) AS Total, Min(ADAT) AS First, Max(ADAT) AS Latest, "
                  "DateAdd(\"m\", 1, Min(ADAT)) AS Due, IIf(Count(*) > 1, Max(ADAT), Null) AS Again\r\n"
                  "FROM # GROUP BY ANLAGE\r\n");
        pellmor::data::DBGrid* grid = run.dialog().DBGridCross;
        const int row = rowOf(grid->model(), "4000000009");
        QVERIFY(row >= 0);
        QCOMPARE(cellText(grid, row, 1), QString("0.3"));
        QCOMPARE(cellText(grid, row, 2), QString("08.01.2020"));
        QCOMPARE(cellText(grid, row, 3), QString("30.06.2021"));
        QCOMPARE(cellText(grid, row, 4), QString("08.02.2020"));
        QCOMPARE(cellText(grid, row, 5), QString("30.06.2021"));
    }

    // Amounts imported from a CSV compare, sort, add up and group as numbers
    // in a cross tab's query and in the statement runner alike, on the
    // database file and on the server alike.
    void importedAmountsCompareAsNumbers_data()
    {
        QTest::addColumn<QString>("konf1");
        QTest::addColumn<QStringList>("rows"); // every column, joined by blanks
        QTest::newRow("comparison and order")
            << "SELECT ANLAGE, BETRAG, (SELECT Count(*) FROM betraege AS b WHERE b.BETRAG = betraege.BETRAG) AS Same "
               "FROM betraege WHERE BETRAG > 5 ORDER BY BETRAG DESC"
            << QStringList({"4000000003 1234.5 1", "4000000002 100.25 1", "4000000001 99.5 1"});
        QTest::newRow("least, greatest and sum")
            << "SELECT Min(ANLAGE) AS ANLAGE, Min(BETRAG) AS Least, Max(BETRAG) AS Greatest, Sum(BETRAG) AS Total "
               "FROM betraege"
            << QStringList({"4000000001 5 1234.5 1444.25"});
        QTest::newRow("groups")
            << "SELECT Min(ANLAGE) AS ANLAGE, BETRAG, Count(*) AS N FROM betraege GROUP BY BETRAG ORDER BY BETRAG"
            << QStringList({"4000000004 5 2", "4000000001 99.5 1", "4000000002 100.25 1", "4000000003 1234.5 1"});
    }

    void importedAmountsCompareAsNumbers()
    {
        QFETCH(QString, konf1);
        QFETCH(QStringList, rows);
        ProgramFixture program(pellmor::test::miniatureSchemaSql());
        program.dir.write("betraege.csv", "ANLAGE;BETRAG\r\n4000000001;99,5\r\n4000000002;100,25\r\n"
                                          "4000000003;1234,50\r\n4000000004;5,00\r\n4000000005;5\r\n");
        const std::string server = pellmor::test::serverDatabaseName(program.database);
        const std::string into = server.empty() ? program.database.string()
                                                : pellmor::test::PgServer::fromFixture().connectionString(server);
        const auto imported = pellmor::test::runToolProcess(
            PELLMOR_IMPORT_TOOL, {"csv", QString::fromStdString(program.dir.file("betraege.csv").string()), "--table",
                                  "betraege", "--into", QString::fromStdString(into), "--quiet"});
        QVERIFY2(imported.exitCode == 0, imported.err.constData());
        program.dir.write("konf1.txt", konf1.toStdString() + "\r\n");
        program.startOnTable("eableablg1");
        TCrossTab& d = *program.crossTab;
        d.show();
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTest::mouseClick(d.ButtonShow, Qt::LeftButton);
        QStringList shown;
        for (int row = 0; row < d.DBGridCross->model()->rowCount(); ++row) {
            QStringList values;
            for (int column = 0; column < d.DBGridCross->model()->columnCount(); ++column)
                values << cellText(d.DBGridCross, row, column);
            shown << values.join(' ');
        }
        QCOMPARE(shown, rows);

        const auto result =
            pellmor::data::runJetStatement(program.dbAccess->ADOConnection1.engine(), konf1.toStdString());
        QStringList run;
        for (int row = 0; row < result->rowCount(); ++row) {
            QStringList values;
            for (int column = 0; column < result->columnCount(); ++column)
                values << QString::fromStdString(result->text(row, column));
            run << values.join(' ');
        }
        QCOMPARE(run, rows);
    }

    void columnsAreWideEnoughForTheirText()
    {
        Shown run("SELECT ANLAGE, ABLBELNR, TEXT40 FROM # LEFT JOIN te614 ON #.ABLESTYP = te614.ABLESART\r\n");
        verifyColumnsFitTheirText(*run.dialog().DBGridCross);
    }

    // The details grid is designed with 70 pixels a column, too narrow for a
    // twelve-digit document number.
    void theDetailsShowWholeDocumentNumbers()
    {
        ProgramFixture program(pellmor::test::miniatureSchemaSql());
        program.startOnTable("eableablg1");
        TCheckAuditAction& d = *program.check;
        QVERIFY(showActive(d));
        QListWidget* list = d.ListBox2;
        QListWidgetItem* item = list->findItems("eableablg1", Qt::MatchExactly).value(0);
        QVERIFY(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        click(d.ButtonCheck);
        click(d.ButtonDetails);
        QCOMPARE(d.DBGrid3->model()->headerData(2, Qt::Horizontal).toString(), QString("ABLBELNR"));
        QCOMPARE(cellText(d.DBGrid3, 0, 2).size(), 12);
        verifyColumnsFitTheirText(*d.DBGrid3);
    }

    void theRowHeadingsStayWhenThePivotColumnsScroll_data()
    {
        QTest::addColumn<bool>("second");
        QTest::newRow("cross tab") << false;
        QTest::newRow("second cross tab") << true;
    }

    void theRowHeadingsStayWhenThePivotColumnsScroll()
    {
        QFETCH(bool, second);
        Shown run(second ? "SELECT ANLAGE FROM #\r\n"
                         : "TRANSFORM Count(*) AS N SELECT ANLAGE FROM # GROUP BY ANLAGE PIVOT ABLBELNR\r\n");
        pellmor::data::DBGrid* grid = run.dialog().DBGridCross;
        if (second) {
            // The second window is wider: its pivot headings are long enough to need the room.
            run.program.dir.write("konf2.txt", "TRANSFORM Count(*) AS N SELECT TMP2.ANLAGE FROM TMP2 INNER JOIN eableablg1 "
                                               "ON TMP2.ANLAGE = eableablg1.ANLAGE GROUP BY TMP2.ANLAGE "
                                               "PIVOT 'Ablesebeleg Nummer ' & eableablg1.ABLBELNR\r\n");
            TFormCross2& d = *run.program.cross2;
            QVERIFY(showActive(d));
            click(d.ButtonShow);
            grid = d.DBGrid1;
        }
        QCOMPARE(grid->frozenColumns(), 1);
        verifyColumnsFitTheirText(*grid); // the pivot headings read whole
        QScrollBar* sideways = grid->horizontalScrollBar();
        QVERIFY2(sideways->maximum() > 0, "the pivot columns must be wider than the grid");
        sideways->setValue(sideways->maximum());
        QCoreApplication::processEvents();

        // The grid's own first column has scrolled away ...
        QVERIFY(grid->visualRect(grid->model()->index(0, 0)).right() < 0);
        // ... and the row headings still stand at its left edge.
        QTableView* headings = grid->frozenView();
        QVERIFY(headings && headings->isVisible());
        QCOMPARE(headings->mapTo(grid, QPoint(0, 0)).x(), grid->frameWidth() + grid->verticalHeader()->width());
        const QRect cell = headings->visualRect(grid->model()->index(0, 0));
        QVERIFY(headings->viewport()->rect().contains(cell));
        QCOMPARE(cellText(headings, 0, 0), grid->model()->index(0, 0).data().toString());
        QVERIFY(headings->isColumnHidden(1));
        // A pivot column begins right at the row headings' edge: none is half hidden under them.
        bool aligned = false;
        for (int column = 1; column < grid->model()->columnCount(); ++column)
            aligned = aligned || grid->columnViewportPosition(column) == grid->columnWidth(0);
        QVERIFY(aligned);
        // One step back moves one column back, onto the same kind of edge.
        sideways->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCoreApplication::processEvents();
        aligned = false;
        for (int column = 1; column < grid->model()->columnCount(); ++column)
            aligned = aligned || grid->columnViewportPosition(column) == grid->columnWidth(0);
        QVERIFY(aligned);
    }

    void aLargerDialogGivesTheGridTheRoom()
    {
        Shown run("SELECT ANLAGE FROM #\r\n");
        TCrossTab& d = run.dialog();
        const QSize design = d.size();
        const QRect grid = d.DBGridCross->geometry();
        const QRect ok = d.ButtonOK->geometry();
        const QRect show = d.ButtonShow->geometry();
        d.resize(design + QSize(300, 200));
        QCoreApplication::processEvents();
        QCOMPARE(d.DBGridCross->geometry(), grid.adjusted(0, 0, 300, 200));
        QCOMPARE(d.ButtonOK->geometry(), ok.translated(300, 200));
        QCOMPARE(d.ButtonShow->geometry(), show);
        QCOMPARE(d.minimumSize(), design); // never smaller than designed
        // The window manager may offer to maximise it; there is still no close box.
        QVERIFY(d.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!d.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    }

    void theCheckDialogGrowsToo()
    {
        ProgramFixture program(pellmor::test::miniatureSchemaSql());
        QVERIFY(program.start());
        TCheckAuditAction& d = *program.check;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QRect details = d.DBGrid3->geometry();
        const QRect installations = d.DBGrid2->geometry();
        const QRect ok = d.ButtonOK->geometry();
        d.resize(d.size() + QSize(200, 100));
        QCoreApplication::processEvents();
        QCOMPARE(d.DBGrid3->geometry(), details.adjusted(0, 0, 200, 100));
        QCOMPARE(d.DBGrid2->geometry(), installations.adjusted(0, 0, 0, 100));
        QCOMPARE(d.ButtonOK->geometry(), ok.translated(200, 100));
    }
};

QTEST_MAIN(ResultViewTest)
#include "test_result_view.moc"
