#include "ui/kit/ListBox.h"

#include <QMouseEvent>

namespace pellmor::ui {

ListBox::ListBox(const char* name, QWidget* parent)
    : QListWidget(parent)
{
    setObjectName(name);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!selectedItems().isEmpty())
            emit Click();
    });
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    if (event && event->type() == QEvent::MouseButtonRelease)
        return QItemSelectionModel::NoUpdate;
    // Ctrl selects like a plain click: the one selected line cannot be toggled off.
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

void ListBox::mousePressEvent(QMouseEvent* event)
{
    const QListWidgetItem* pressed = itemAt(event->position().toPoint());
    const bool alreadySelected = pressed && pressed->isSelected();
    QListWidget::mousePressEvent(event);
    // The selection did not change, so no selection signal reports this click.
    if (alreadySelected && event->button() == Qt::LeftButton)
        emit Click();
}

} // namespace pellmor::ui
