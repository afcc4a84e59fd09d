#include "ui/kit/Form.h"

#include "ui/kit/HandlerGuard.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>

namespace pellmor::ui {

Form::Form(const QString& name, QSize clientSize, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint)
{
    setObjectName(name);
    // The design size is the smallest: every control keeps its place there,
    // and the grids take what the auditor adds (ui/kit/Anchors.h).
    resize(clientSize);
    setMinimumSize(clientSize);
    setSizeGripEnabled(true);
    setModal(true);
    // The windows are laid out in pixels for a small dialog font (8 points at
    // 96 dpi, 11 pixels): the platform's font family at that size keeps every
    // caption inside its place.
    QFont small = font();
    small.setPixelSize(11);
    small.setStretch(QFont::SemiCondensed);
    setFont(small);
}

void Form::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        guarded([this] { FormShow(); });
    }
    QDialog::showEvent(event);
}

void Form::setDefaultButton(QPushButton* button)
{
    default_ = button;
    button->setDefault(true);
}

void Form::disablingFocused(QWidget* widget)
{
    // When the focus only went on from the noted button (several buttons go
    // off in turn), the noted one stays the one to return to.
    if (!parkedFocus_ || focusWidget() != focusMovedTo_)
        parkedFocus_ = widget;
}

void Form::focusMovedOn() { focusMovedTo_ = focusWidget(); }

void Form::enabled(QWidget* widget)
{
    if (widget != parkedFocus_)
        return;
    if (focusWidget() == focusMovedTo_)
        widget->setFocus(Qt::OtherFocusReason);
    parkedFocus_ = nullptr;
    focusMovedTo_ = nullptr;
}

void Form::keyPressEvent(QKeyEvent* event)
{
    // Reaches the form only when the focused control left the key alone; a
    // focused button has clicked itself already. Qt would otherwise click
    // whichever button it last made default, or pick one for a form that has
    // none.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (default_ && default_->isVisible() && default_->isEnabled())
            default_->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Form::closeEvent(QCloseEvent* event)
{
    // Only done() (the OK handler) closes a form; the window manager cannot.
    if (isVisible() && result() == 0)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void repaintNow(QWidget* widget)
{
    if (widget && widget->isVisible())
        widget->repaint();
}

void setEnabledNow(QWidget* widget, bool enabled)
{
    auto* form = qobject_cast<Form*>(widget->window());
    if (form && !enabled && widget->isEnabled() && form->focusWidget() == widget) {
        form->disablingFocused(widget);
        widget->setEnabled(false);
        form->focusMovedOn();
    } else {
        widget->setEnabled(enabled);
        if (form && enabled)
            form->enabled(widget);
    }
    repaintNow(widget);
}

void setVisibleNow(QWidget* widget, bool visible)
{
    widget->setVisible(visible);
    if (widget->parentWidget())
        repaintNow(widget->parentWidget());
}

void setCaptionNow(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();
    repaintNow(label);
}

} // namespace pellmor::ui
