// Plays the hidden data-bound edit: it shows one field of the current row of
// the dataset behind a data source and reports every change of that text,
// whether the cursor moved or the dataset was opened or closed.
#pragma once

#include <QObject>
#include <QPointer>

#include <string>

namespace pellmor::data {

class DataSource;
class Dataset;

class FieldLink : public QObject {
    Q_OBJECT

public:
    FieldLink(DataSource& source, std::string fieldName, QObject* parent = nullptr);

    // Empty while the dataset is closed, empty, past its end or lacks the field.
    const QString& text() const { return text_; }

signals:
    void changed(const QString& text);

private:
    void attach(Dataset* dataset);
    void update();

    DataSource& source_;
    std::string fieldName_;
    QPointer<Dataset> dataset_;
    QList<QMetaObject::Connection> links_;
    QString text_;
};

} // namespace pellmor::data
