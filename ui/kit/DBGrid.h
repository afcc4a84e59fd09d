// A grid bound to a data source: it shows the dataset's snapshot through a
// lazy model, and its current row and the dataset's cursor follow each other.
#pragma once

#include "data/bind/DatasetModel.h"

#include <QTableView>

#include <initializer_list>

namespace pellmor::data {

class DataSource;
class Dataset;
class FrozenColumns;

class DBGrid : public QTableView {
    Q_OBJECT

public:
    explicit DBGrid(const QString& name, QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return model_.dataSource(); }
    Dataset* dataset() const { return model_.dataset(); }
    DatasetModel& gridModel() { return model_; }
    // The fields the grid shows, in its column order.
    QStringList fieldNames() const { return model_.fieldNames(); }
    void setFixedColumns(QStringList names) { model_.setFixedColumns(std::move(names)); }
    void setColumnWidths(std::initializer_list<int> widths);
    // Widens each column to its title and the text of the rows on screen, up
    // to kFittedWidthLimit; a column never gets narrower than it was. Runs
    // whenever the grid is filled; measuring only the rows on screen keeps a
    // million-row grid as fast as a small one.
    void fitColumnsToContent();
    static constexpr int kFittedWidthLimit = 320;
    // Keeps the first columns in view while the others scroll sideways (the
    // row headings of a cross tab); 0 lets every column scroll.
    void setFrozenColumns(int count);
    int frozenColumns() const;
    QTableView* frozenView() const;

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

signals:
    // A click into a cell, after the cursor has moved to its row.
    void cellClicked();

private:
    void follow(Dataset* dataset);
    void showCursor(int row);

    DatasetModel model_;
    FrozenColumns* frozen_ = nullptr;
    QMetaObject::Connection cursorLink_;
    bool syncing_ = false;
};

} // namespace pellmor::data
