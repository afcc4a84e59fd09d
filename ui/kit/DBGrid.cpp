/*
 * Shows a dataset in a read-only table that selects one whole row, and keeps the grid's current
 * row and the dataset's cursor in step both ways. Clicking a row moves the cursor, and the
 * cursor's currentRowChanged, followed for the source's present dataset, moves the grid's current
 * index. syncing_ stops the second direction from feeding back into the first. Each model reset
 * widens the columns for the rows then on screen and shows the cursor again. Frozen columns live
 * in a helper view that is placed again whenever the grid's size or geometry changes.
 */
#include "ui/kit/DBGrid.h"

#include "data/Dataset.h"
#include "data/bind/DataSource.h"
#include "engines/IgnoredErrors.h"
#include "ui/kit/FrozenColumns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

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
    // Every row is the font's height plus 4 pixels and cannot be resized, which is what lets
    // fitColumnsToContent count the rows on screen by division.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(12);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                Dataset* d = dataset();
                // Skipped while showCursor moves the index itself, for an inactive dataset, and
                // when the row is already the cursor's, so no move is made twice.
                if (syncing_ || !d || !d->isActive() || !current.isValid() || current.row() == d->currentRow())
                    return;
                ignoringErrors("move " + d->objectName().toStdString() + " to the clicked row",
                               [&] { d->moveTo(current.row()); });
            });
    connect(this, &QTableView::clicked, this, [this] { emit cellClicked(); });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        fitColumnsToContent();
        if (Dataset* d = dataset())
            showCursor(d->currentRow());
    });
}

void DBGrid::setDataSource(DataSource* source)
{
    // The old source's datasetChanged must no longer re-point the grid.
    if (DataSource* old = dataSource())
        disconnect(old, nullptr, this, nullptr);
    model_.setDataSource(source);
    if (source)
        connect(source, &DataSource::datasetChanged, this, [this](Dataset* d) { follow(d); });
    follow(source ? source->dataset() : nullptr);
}

void DBGrid::follow(Dataset* dataset)
{
    // Only the latest dataset's cursor is followed; the link to the previous one goes first.
    disconnect(cursorLink_);
    if (dataset) {
        cursorLink_ = connect(dataset, &Dataset::currentRowChanged, this, [this](int row) { showCursor(row); });
        showCursor(dataset->currentRow());
    }
}

void DBGrid::showCursor(int row)
{
    // A cursor outside the model's rows, such as -1 on an empty dataset, leaves the selection as
    // it is.
    if (row < 0 || row >= model_.rowCount())
        return;
    syncing_ = true;
    // Keeps the column the user was in; column 0 when there is none yet.
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(model_.index(row, column));
    syncing_ = false;
}

void DBGrid::setColumnWidths(std::initializer_list<int> widths)
{
    // Widths beyond the column count are ignored, and columns past the list keep their width.
    int column = 0;
    for (int width : widths) {
        if (column >= model_.columnCount())
            break;
        setColumnWidth(column++, width);
    }
}

void DBGrid::fitColumnsToContent()
{
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    // Before the grid is shown its viewport has no height yet: its own does.
    const int onScreen = std::max(viewport()->height(), height()) / rowHeight + 1;
    // rowAt gives -1 when no row lies at the top, as in an empty grid, so the scan starts at 0.
    const int first = std::max(0, rowAt(0));
    const int last = std::min(model_.rowCount(), first + onScreen);
    const QFontMetrics metrics(font());
    // A title is drawn bold while its section is highlighted, and a selected
    // row highlights every column's: measured bold, it is never cut.
    QFont headerFont = horizontalHeader()->font();
    headerFont.setBold(headerFont.bold() || horizontalHeader()->highlightSections());
    const QFontMetrics headerMetrics(headerFont);
    const int headerMargin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    // The cell's own margins, as the item delegate draws them.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    for (int column = 0; column < model_.columnCount(); ++column) {
        int wanted = headerMetrics.horizontalAdvance(model_.headerData(column, Qt::Horizontal).toString())
                     + 2 * headerMargin + 2;
        for (int row = first; row < last; ++row)
            wanted = std::max(wanted, metrics.horizontalAdvance(model_.index(row, column).data().toString()) + margin);
        // A 500-pixel text is capped at 320; a column already wider than that keeps its width.
        wanted = std::min(wanted, kFittedWidthLimit);
        if (wanted > columnWidth(column))
            setColumnWidth(column, wanted);
    }
}

void DBGrid::setFrozenColumns(int count)
{
    // A count of 0 or less with no helper yet makes nothing. The first positive count makes the
    // helper, passes its clicks on as cellClicked, and switches to per-pixel scrolling, so the
    // scroll bar's value is a pixel offset for the correction in scrollTo.
    if (!frozen_) {
        if (count <= 0)
            return;
        frozen_ = new FrozenColumns(this);
        connect(frozen_->view(), &QTableView::clicked, this, [this] { emit cellClicked(); });
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    frozen_->setCount(count);
}

int DBGrid::frozenColumns() const { return frozen_ ? frozen_->count() : 0; }

QTableView* DBGrid::frozenView() const { return frozen_ ? frozen_->view() : nullptr; }

void DBGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    // No correction when no columns are frozen, the frozen view is hidden, or the cell is itself a
    // frozen column.
    if (!frozen_ || frozen_->view()->isHidden() || index.column() < frozen_->count())
        return;
    // A cell that came to lie under the frozen columns moves out from under them.
    const int frozenWidth = frozen_->frozenWidth();
    const int left = visualRect(index).left();
    // Frozen width 150, cell's left edge at 90: the value drops by 60, and the cell then starts at
    // 150, just right of the frozen columns.
    if (left < frozenWidth)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - frozenWidth);
}

void DBGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The frozen view is placed again after each change of the grid's size.
    if (frozen_)
        frozen_->place();
}

void DBGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // Header and scroll-bar changes also move the columns, so the frozen view is placed again here
    // too.
    if (frozen_)
        frozen_->place();
}

} // namespace pellmor::data
