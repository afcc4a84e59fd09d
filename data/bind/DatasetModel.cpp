/*
 * Presents a dataset's snapshot as a read-only Qt table model. setDataSource follows a DataSource,
 * attach rewires the signals to its current dataset, and refresh rebuilds the column names and
 * columnMap_. columnMap_ maps each shown column to a snapshot column, or to -1. Counts and cells
 * are read from the snapshot on every call, so they show it as it is now.
 */
#include "data/bind/DatasetModel.h"

#include "data/Dataset.h"
#include "data/bind/DataSource.h"

namespace pellmor::data {

DatasetModel::DatasetModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void DatasetModel::setDataSource(DataSource* source)
{
    // The old source's link goes first, so a dataset swap on a source no longer bound cannot reach
    // this model.
    disconnect(sourceLink_);
    source_ = source;
    if (source)
        sourceLink_ = connect(source, &DataSource::datasetChanged, this, [this](Dataset* d) { attach(d); });
    attach(source ? source->dataset() : nullptr);
}

Dataset* DatasetModel::dataset() const { return dataset_; }

void DatasetModel::setFixedColumns(QStringList names)
{
    fixed_ = std::move(names);
    refresh();
}

void DatasetModel::attach(Dataset* dataset)
{
    // Drops every link to the previous dataset, so its signals no longer reset or grow this model.
    for (const auto& link : datasetLinks_)
        disconnect(link);
    datasetLinks_.clear();
    dataset_ = dataset;
    if (dataset) {
        datasetLinks_ << connect(dataset, &Dataset::activeChanged, this, [this] { refresh(); });
        // Appended rows are announced as an insert of rows first to last under the root index,
        // with no model reset.
        datasetLinks_ << connect(dataset, &Dataset::rowsAppended, this, [this](int first, int last) {
            beginInsertRows({}, first, last);
            endInsertRows();
        });
        // When the dataset is destroyed, the model detaches and resets to no dataset.
        datasetLinks_ << connect(dataset, &QObject::destroyed, this, [this] { attach(nullptr); });
    }
    refresh();
}

void DatasetModel::refresh()
{
    beginResetModel();
    columnMap_.clear();
    columnNames_.clear();
    const Snapshot* snapshot = dataset_ ? dataset_->snapshot() : nullptr;
    // Each fixed name is looked up in the snapshot; a missing name, or no snapshot at all, maps to
    // -1 and shows empty cells. For example, fixed {"A","X"} over a snapshot with A at index 2
    // gives the map {2,-1}.
    if (!fixed_.isEmpty()) {
        for (const QString& name : fixed_) {
            columnNames_ << name;
            columnMap_ << (snapshot ? snapshot->columnIndex(name.toStdString()) : -1);
        }
    } else if (snapshot) {
        for (int c = 0; c < snapshot->columnCount(); ++c) {
            columnNames_ << QString::fromStdString(snapshot->columns()[c].name);
            columnMap_ << c;
        }
    }
    endResetModel();
}

QStringList DatasetModel::fieldNames() const { return columnNames_; }

int DatasetModel::snapshotColumn(int column) const
{
    return column >= 0 && column < columnMap_.size() ? columnMap_[column] : -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !dataset_ || !dataset_->snapshot())
        return 0;
    return dataset_->snapshot()->rowCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columnNames_.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Snapshot* snapshot = dataset_ ? dataset_->snapshot() : nullptr;
    const int column = snapshotColumn(index.column());
    // An unmapped column or a row past the snapshot gives an empty string rather than an invalid
    // QVariant.
    if (!snapshot || column < 0 || index.row() >= snapshot->rowCount())
        return QString();
    return QString::fromStdString(snapshot->text(index.row(), column));
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < columnNames_.size() ? columnNames_[section] : QVariant();
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    // No grid writes: a grid shows the audited data and never changes it.
    return QAbstractTableModel::flags(index) & ~Qt::ItemIsEditable;
}

} // namespace pellmor::data
