#include "app/Form.h"

#include "app/HandlerGuard.h"

#include <QCloseEvent>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>

namespace pellmor::ui {

Form::Form(const QString& name, QSize clientSize, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(name);
    setFixedSize(clientSize);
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
    widget->setEnabled(enabled);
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
