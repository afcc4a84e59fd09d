// The table model behind a data-bound grid. It reports the snapshot's size and
// reads only the cells a view asks for, so a grid over a million rows costs
// nothing until it paints.
#pragma once

#include <QAbstractTableModel>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

#include "data/Dataset.h"
#include "data/bind/DataSource.h"

namespace pellmor::data {

class DataSource;
class Dataset;

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit DatasetModel(QObject* parent = nullptr);

    // Binds the model to a data source (or none); it follows the source's
    // dataset as it is swapped, opened and closed.
    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    Dataset* dataset() const;
    // The fields shown, in column order: the names of the result's columns,
    // or the fixed list set here.
    void setFixedColumns(QStringList names);
    QStringList fieldNames() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void attach(Dataset* dataset);
    void refresh();
    int snapshotColumn(int column) const;

    QPointer<DataSource> source_;
    QPointer<Dataset> dataset_;
    QStringList fixed_;
    QVector<int> columnMap_;
    QStringList columnNames_;
    QMetaObject::Connection sourceLink_;
    QList<QMetaObject::Connection> datasetLinks_;
};

} // namespace pellmor::data
