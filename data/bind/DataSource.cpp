/*
 * Holds the dataset a data source points at and emits datasetChanged only when a different dataset
 * is set.
 */
#include "data/bind/DataSource.h"

#include "data/Dataset.h"

namespace pellmor::data {

DataSource::DataSource(QString name, Dataset* dataset, QObject* parent)
    : QObject(parent), dataset_(dataset)
{
    setObjectName(name);
}

void DataSource::setDataset(Dataset* dataset)
{
    if (dataset_ == dataset)
        return;
    dataset_ = dataset;
    emit datasetChanged(dataset);
}

} // namespace pellmor::data
