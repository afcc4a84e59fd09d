// The data-aware layer: a grid's model follows its data source's dataset as it
// opens, closes and is swapped; the grid's current row and the cursor follow
// each other; a field link reports each change of its text.
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/bind/DataSource.h"
#include "data/bind/FieldLink.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "ui/kit/DBGrid.h"

#include <QSignalSpy>
#include <QtTest>

using namespace pellmor::data;

// Every test shares one SQLite connection, opened once on a temporary copy of the miniature
// schema. Each slot builds and drops its own datasets.
class DataAwareTest : public QObject {
    Q_OBJECT

    pellmor::test::TempDir dir;
    // This member only becomes usable after initTestCase, which QtTest runs before every other
    // slot.
    Connection connection;

private slots:
    void initTestCase()
    {
        const auto db = dir.file("audit.db");
        pellmor::test::runSql(db, pellmor::test::miniatureSchemaSql());
        // The provider and connection string must both be set before open().
        connection.setProvider("Provider=SQLite");
        connection.setConnectionString("Data Source=" + db.string());
        connection.open();
    }

    // With the dataset closed, the model has no rows. Opening fills it, closing empties it again,
    // and swapping the dataset switches the model to the new fields. ORDER BY puts 4000000003 in
    // row 2.
    void modelFollowsOpenCloseAndSwap()
    {
        Dataset anlagen(connection, "a", "SELECT DISTINCT ANLAGE FROM eableablg1 ORDER BY ANLAGE");
        Dataset types(connection, "t", "SELECT ABLESART, TEXT40 FROM te614 ORDER BY ABLESART");
        DataSource source("source", &anlagen);
        DatasetModel model;
        model.setDataSource(&source);
        QCOMPARE(model.rowCount(), 0);
        anlagen.open();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("ANLAGE"));
        QCOMPARE(model.index(2, 0).data().toString(), QString("4000000003"));
        anlagen.close();
        QCOMPARE(model.rowCount(), 0);

        types.open();
        // types is opened before the swap, so the model shows its three rows as soon as the source
        // points at it.
        source.setDataset(&types);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.fieldNames(), QStringList({"ABLESART", "TEXT40"}));
        QCOMPARE(model.index(1, 1).data().toString(), QString("Zwischenablesung"));
    }

    // Fixed columns keep a column count of 2 while the dataset is closed.
    void fixedColumnsStayWhileClosed()
    {
        Dataset details(connection, "d", "SELECT TEXT40, ABLESART FROM te614");
        DataSource source("source", &details);
        DatasetModel model;
        model.setFixedColumns({"ABLESART", "TEXT40"});
        model.setDataSource(&source);
        QCOMPARE(model.columnCount(), 2);
        details.open();
        // ABLESART appears in column 0 although the query lists it second, because fixed columns
        // are matched to fields by name.
        QCOMPARE(model.index(0, 0).data().toString(), QString("01")); // by name, not by position
    }

    // The grid's current row follows next() on the dataset. Setting the grid's index moves the
    // dataset's cursor and its field values.
    void gridAndCursorFollowEachOther()
    {
        Dataset anlagen(connection, "a", "SELECT DISTINCT ANLAGE FROM eableablg1 ORDER BY ANLAGE");
        DataSource source("source", &anlagen);
        DBGrid grid("grid");
        grid.setDataSource(&source);
        anlagen.open();
        QCOMPARE(grid.currentIndex().row(), 0);
        anlagen.next();
        anlagen.next();
        QCOMPARE(grid.currentIndex().row(), 2);
        grid.setCurrentIndex(grid.model()->index(1, 0)); // a click or a key in the grid
        QCOMPARE(anlagen.currentRow(), 1);
        QCOMPARE(anlagen.fieldText("ANLAGE"), std::string("4000000002"));
    }

    // changed fires only when the text differs. Opening gives 4000000001, the repeated row and the
    // step past the end give nothing, first() gives 4000000001 again, and close() gives an empty
    // text.
    void fieldLinkReportsEveryChangeOfItsText()
    {
        Dataset readings(connection, "r", "SELECT ANLAGE FROM eableablg1 ORDER BY ABLBELNR");
        DataSource source("source", &readings);
        FieldLink link(source, "ANLAGE");
        QSignalSpy changes(&link, &FieldLink::changed);
        readings.open(); // 4000000001, 4000000001, 4000000002, 4000000003
        QCOMPARE(link.text(), QString("4000000001"));
        readings.next(); // same installation: no change
        readings.next();
        readings.next();
        readings.next(); // past the end: the last row stays shown
        readings.first();
        readings.close();
        const QStringList seen{"4000000001", "4000000002", "4000000003", "4000000001", ""};
        QStringList got;
        for (const auto& args : changes)
            got << args.at(0).toString();
        QCOMPARE(got, seen);
    }
};

// QTEST_MAIN runs initTestCase first, so the connection is open before any dataset is built.
QTEST_MAIN(DataAwareTest)
#include "test_data_aware.moc"
