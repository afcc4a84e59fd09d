/*
 * Keeps the first count_ columns of a grid in view with a second table view laid over the grid's
 * left edge. The second view shares the grid's model and selection model and shows only those
 * columns. Signals tie the two views together: the vertical scroll bars follow each other, a new
 * width for a frozen column is copied and the overlay placed again, and a model reset or an
 * inserted column reruns showColumns. Sideways scrolling passes through snapToColumn, and place
 * raises the scroll bar's maximum so the last column can reach the frozen edge.
 */
#include "ui/kit/FrozenColumns.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace pellmor::data {

FrozenColumns::FrozenColumns(QTableView* grid) : QObject(grid), grid_(grid), frozen_(new QTableView(grid))
{
    frozen_->setObjectName(grid->objectName() + "Frozen");
    frozen_->setAccessibleName(grid->accessibleName() + " (row headings)");
    frozen_->setModel(grid->model());
    // With the shared selection model, a row selected in either view shows as selected in both.
    frozen_->setSelectionModel(grid->selectionModel());
    frozen_->setSelectionBehavior(grid->selectionBehavior());
    frozen_->setSelectionMode(grid->selectionMode());
    // The overlay takes no focus and no edits, so keyboard input and editing stay with the grid.
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setStyleSheet("QTableView { border-right: 1px solid palette(mid); }");
    // The grid's viewport goes under the overlay so the overlay is drawn above the scrolling
    // cells; the overlay stays hidden until showColumns finds columns to freeze.
    grid->viewport()->stackUnder(frozen_);
    frozen_->hide();

    // Each bar's valueChanged sets the other; setValue with an unchanged value emits nothing, so
    // the pair does not loop.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, grid->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(grid->verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column < count_) {
            frozen_->setColumnWidth(column, size);
            place();
        }
    });
    connect(grid->horizontalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) { snapToColumn(value); });
    connect(grid->model(), &QAbstractItemModel::modelReset, this, [this] { showColumns(); });
    connect(grid->model(), &QAbstractItemModel::columnsInserted, this, [this] { showColumns(); });
}

void FrozenColumns::setCount(int count)
{
    count_ = count;
    showColumns();
}

void FrozenColumns::showColumns()
{
    const int columns = grid_->model()->columnCount();
    const int frozen = std::min(count_, columns);
    // All columns frozen would leave nothing to scroll: the grid alone does.
    if (frozen <= 0 || frozen >= columns) {
        frozen_->hide();
        return;
    }
    // The overlay hides every column past the frozen ones, so only those columns take its width.
    for (int column = 0; column < columns; ++column) {
        frozen_->setColumnHidden(column, column >= frozen);
        if (column < frozen)
            frozen_->setColumnWidth(column, grid_->columnWidth(column));
    }
    frozen_->show();
    place();
}

int FrozenColumns::frozenWidth() const
{
    int width = 0;
    const int frozen = std::min(count_, grid_->model()->columnCount());
    for (int column = 0; column < frozen; ++column)
        width += grid_->columnWidth(column);
    return width;
}

void FrozenColumns::snapToColumn(int value)
{
    // While a snap's own setValue runs, or with no overlay, the value is only noted as the
    // reference for the direction of the next step.
    if (snapping_ || frozen_->isHidden()) {
        lastValue_ = value;
        return;
    }
    // The scroll positions where column c begins at the frozen edge.
    const int edge = frozenWidth();
    // Example: an overlay 100 wide with unfrozen columns 80 and 120 wide gives stops 0 and 80.
    std::vector<int> stops;
    int x = edge;
    for (int column = count_; column < grid_->model()->columnCount(); ++column) {
        stops.push_back(x - edge);
        x += grid_->columnWidth(column);
    }
    if (stops.empty())
        return;
    // Onward to the next stop, back to the one before: one step of the
    // scroll bar moves one column either way.
    int target = value >= lastValue_ ? stops.back() : stops.front();
    if (value >= lastValue_) {
        for (const int stop : stops)
            if (stop >= value) {
                target = stop;
                break;
            }
    } else {
        for (const int stop : stops)
            if (stop <= value)
                target = stop;
    }
    lastValue_ = target;
    if (target != value) {
        // snapping_ stops the valueChanged emitted by this setValue from snapping again.
        snapping_ = true;
        grid_->horizontalScrollBar()->setValue(target);
        snapping_ = false;
    }
}

void FrozenColumns::place()
{
    if (frozen_->isHidden())
        return;
    const int frozen = std::min(count_, grid_->model()->columnCount());
    for (int column = 0; column < frozen; ++column)
        frozen_->setColumnWidth(column, grid_->columnWidth(column));
    const int width = frozenWidth();
    // As far as the last column standing at the frozen edge, as a
    // spreadsheet with frozen panes scrolls.
    const int columns = grid_->model()->columnCount();
    QScrollBar* sideways = grid_->horizontalScrollBar();
    // The last column's viewport position plus the current scroll value is its offset from the
    // grid's start; less the overlay's width, it is the scroll value at which that column begins
    // at the frozen edge.
    const int lastStop = grid_->columnViewportPosition(columns - 1) + sideways->value() - width;
    if (lastStop > sideways->maximum())
        sideways->setMaximum(lastStop);
    frozen_->horizontalHeader()->setFixedHeight(grid_->horizontalHeader()->height());
    // The overlay starts right of the vertical header inside the frame and covers the header and
    // viewport heights, so its header lines up with the grid's.
    frozen_->setGeometry(grid_->verticalHeader()->width() + grid_->frameWidth(), grid_->frameWidth(), width,
                         grid_->viewport()->height() + grid_->horizontalHeader()->height());
    frozen_->verticalScrollBar()->setValue(grid_->verticalScrollBar()->value());
}

} // namespace pellmor::data
