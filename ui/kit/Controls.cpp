/*
 * Makes the controls the windows share, each a child of the given parent, placed in pixels and
 * given an object name to be found by. Buttons are clicked by Enter as well as Space while
 * focused, and the export button adds a standard style icon. Labels size themselves to their
 * caption, and the wait label starts hidden, red and bold. The F1 action is added to the window
 * with a window-wide shortcut, so the key works wherever the focus is inside it.
 */
#include "ui/kit/Controls.h"

#include <QStyle>

namespace pellmor::ui {

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect place)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    // Enter on a focused button clicks that button, as Space does.
    button->setAutoDefault(true);
    return button;
}

QPushButton* makeExportButton(QWidget* parent, QRect place)
{
    QPushButton* button = makeButton(parent, "ButtonDown", "&Grid2Excel", place);
    button->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    return button;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, QPoint at)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->move(at);
    // Sized to the caption, since no width is given.
    label->adjustSize();
    return label;
}

void setBold(QLabel* label)
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // Bold text is wider, so the label is sized again after the font changes.
    label->adjustSize();
}

QLabel* makeWaitLabel(QWidget* parent, QPoint at)
{
    QLabel* label = makeLabel(parent, "LabelWarten", "Please, wait a moment ...", at);
    label->setStyleSheet("color: #ff0000;");
    setBold(label);
    label->hide();
    return label;
}

QFrame* makeSeparator(QWidget* parent, QRect place)
{
    auto* line = new QFrame(parent);
    line->setObjectName("Panel1");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(place);
    return line;
}

QAction* makeF1Action(QWidget* window)
{
    auto* action = new QAction("F1", window);
    action->setObjectName("Action1");
    action->setShortcut(Qt::Key_F1);
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    return action;
}

} // namespace pellmor::ui
