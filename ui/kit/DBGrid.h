// A grid bound to a data source: it shows the dataset's snapshot through a
// lazy model, and its current row and the dataset's cursor follow each other.
#pragma once

#include "data/bind/DatasetModel.h"

#include <QTableView>

#include <initializer_list>

namespace pellmor::data {

class DataSource;
class Dataset;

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

signals:
    // A click into a cell, after the cursor has moved to its row.
    void cellClicked();

private:
    void follow(Dataset* dataset);
    void showCursor(int row);

    DatasetModel model_;
    QMetaObject::Connection cursorLink_;
    bool syncing_ = false;
};

} // namespace pellmor::data
