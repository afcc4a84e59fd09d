/*
 * Keeps the text of one named field in the current row of a data source's dataset. It follows
 * dataset swaps, opening and closing, and row moves, and emits changed only when that text
 * differs.
 */
#include "data/bind/FieldLink.h"

#include "data/Dataset.h"
#include "data/bind/DataSource.h"

namespace pellmor::data {

FieldLink::FieldLink(DataSource& source, std::string fieldName, QObject* parent)
    : QObject(parent), source_(source), fieldName_(std::move(fieldName))
{
    connect(&source, &DataSource::datasetChanged, this, [this](Dataset* d) { attach(d); });
    attach(source.dataset());
}

void FieldLink::attach(Dataset* dataset)
{
    for (const auto& link : links_)
        disconnect(link);
    links_.clear();
    dataset_ = dataset;
    if (dataset) {
        links_ << connect(dataset, &Dataset::activeChanged, this, [this] { update(); });
        links_ << connect(dataset, &Dataset::currentRowChanged, this, [this] { update(); });
    }
    update();
}

void FieldLink::update()
{
    QString now;
    if (dataset_ && dataset_->snapshot() && dataset_->currentRow() >= 0) {
        const int column = dataset_->snapshot()->columnIndex(fieldName_);
        if (column >= 0)
            now = QString::fromStdString(dataset_->snapshot()->text(dataset_->currentRow(), column));
    }
    // The text is empty when there is no dataset, snapshot, current row or field of that name.
    if (now == text_)
        return;
    text_ = now;
    emit changed(text_);
}

} // namespace pellmor::data
