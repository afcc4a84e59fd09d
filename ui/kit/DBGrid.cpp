#include "ui/kit/DBGrid.h"

#include "data/Dataset.h"
#include "data/bind/DataSource.h"
#include "engines/IgnoredErrors.h"

#include <QHeaderView>

namespace pellmor::data {

DBGrid::DBGrid(const QString& name, QWidget* parent)
    : QTableView(parent)
{
    setObjectName(name);
    setModel(&model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(12);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                Dataset* d = dataset();
                if (syncing_ || !d || !d->isActive() || !current.isValid() || current.row() == d->currentRow())
                    return;
                ignoringErrors("move " + d->objectName().toStdString() + " to the clicked row",
                               [&] { d->moveTo(current.row()); });
            });
    connect(this, &QTableView::clicked, this, [this] { emit cellClicked(); });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        if (Dataset* d = dataset())
            showCursor(d->currentRow());
    });
}

void DBGrid::setDataSource(DataSource* source)
{
    if (DataSource* old = dataSource())
        disconnect(old, nullptr, this, nullptr);
    model_.setDataSource(source);
    if (source)
        connect(source, &DataSource::datasetChanged, this, [this](Dataset* d) { follow(d); });
    follow(source ? source->dataset() : nullptr);
}

void DBGrid::follow(Dataset* dataset)
{
    disconnect(cursorLink_);
    if (dataset) {
        cursorLink_ = connect(dataset, &Dataset::currentRowChanged, this, [this](int row) { showCursor(row); });
        showCursor(dataset->currentRow());
    }
}

void DBGrid::showCursor(int row)
{
    if (row < 0 || row >= model_.rowCount())
        return;
    syncing_ = true;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(model_.index(row, column));
    syncing_ = false;
}

void DBGrid::setColumnWidths(std::initializer_list<int> widths)
{
    int column = 0;
    for (int width : widths) {
        if (column >= model_.columnCount())
            break;
        setColumnWidth(column++, width);
    }
}

} // namespace pellmor::data
