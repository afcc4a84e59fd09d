// A single-selection list box as the dialogs were designed for: once a line
// is selected, no click empties the selection (neither a click on the blank
// part nor Ctrl+click on the selected line), and every click on a line is
// reported, the click on the line that is already selected included.
#pragma once

#include <QListWidget>

namespace pellmor::ui {

class ListBox : public QListWidget {
    Q_OBJECT

public:
    ListBox(const char* name, QWidget* parent);

signals:
    // A click or a keyboard step that selected a line, or a click on the
    // line that was selected already (which changes no selection).
    void Click();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace pellmor::ui
