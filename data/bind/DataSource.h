// A data source connects one dataset to the controls bound to it; it can be
// pointed at another dataset, and the controls follow.
#pragma once

#include <QObject>
#include <QPointer>

namespace pellmor::data {

class Dataset;

class DataSource : public QObject {
    Q_OBJECT

public:
    explicit DataSource(QString name, Dataset* dataset = nullptr, QObject* parent = nullptr);

    Dataset* dataset() const { return dataset_; }
    void setDataset(Dataset* dataset);

signals:
    void datasetChanged(pellmor::data::Dataset* dataset);

private:
    QPointer<Dataset> dataset_;
};

} // namespace pellmor::data
