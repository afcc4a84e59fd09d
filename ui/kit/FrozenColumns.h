// The first columns of a grid kept in view while the others scroll sideways:
// a second view over the same model and selection, laid over the grid's left
// edge, showing only those columns and scrolling up and down with the grid.
// A wide cross tab keeps its row headings (the installation) beside every
// pivot column.
#pragma once

#include <QObject>

class QTableView;

namespace pellmor::data {

class FrozenColumns : public QObject {
    Q_OBJECT

public:
    explicit FrozenColumns(QTableView* grid);

    // 0 removes the overlay.
    void setCount(int count);
    int count() const { return count_; }
    QTableView* view() const { return frozen_; }
    // Lays the overlay over the grid again (after a resize or a new result).
    void place();
    // The width the frozen columns take at the grid's left edge.
    int frozenWidth() const;

private:
    void showColumns();
    // Sideways the grid stops only where a column begins at the frozen
    // columns' edge: a column half under them would hide its text.
    void snapToColumn(int value);

    QTableView* grid_;
    QTableView* frozen_;
    int count_ = 0;
    int lastValue_ = 0;
    bool snapping_ = false;
};

} // namespace pellmor::data
