// The controls every window builds the same way: buttons placed in pixels,
// labels, the red wait label, the separator line and the F1 action.
#pragma once

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace pellmor::ui {

// A button that Enter and Space click while it has the focus.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect place);
// A "Grid2Excel" button: the export of a grid, with a small picture.
QPushButton* makeExportButton(QWidget* parent, QRect place);
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, QPoint at);
// "Please, wait a moment ...", red and bold, hidden until a long step runs.
QLabel* makeWaitLabel(QWidget* parent, QPoint at);
// The 2-pixel line above a window's bottom row.
QFrame* makeSeparator(QWidget* parent, QRect place);
// The action of the key F1, for the whole window.
QAction* makeF1Action(QWidget* window);
void setBold(QLabel* label);

} // namespace pellmor::ui
