// The base of every window: a dialog without a close box that closes only
// through its own OK handler, centred on the desktop, whose show handler
// FormShow runs before the window appears. It opens at its design size and
// may be made larger (or maximised); its controls are anchored to its edges.
#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

namespace pellmor::ui {

class Form : public QDialog {
    Q_OBJECT

public:
    Form(const QString& name, QSize clientSize, QWidget* parent = nullptr);

    virtual void FormShow() {}

    // The button that Enter clicks when the focus is on a control that does
    // not use the key (a grid, a list). A focused button takes Enter itself.
    void setDefaultButton(QPushButton* button);
    QPushButton* defaultButton() const { return default_; }

    // A handler disables its buttons while it runs, the focused one included.
    // Qt then moves the focus on; the toolkit the dialogs were designed for
    // leaves it where it was, so that Enter after a click on "Check" clicks
    // "Check" again. The form notes the button and gives the focus back when
    // the button is enabled again, unless the focus was moved in between.
    void disablingFocused(QWidget* widget);
    void focusMovedOn();
    void enabled(QWidget* widget);

    // Escape and the window manager's close do not close a form.
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* default_ = nullptr;
    QPointer<QWidget> parkedFocus_;
    QPointer<QWidget> focusMovedTo_;
};

// Handlers change controls and repaint them at once, so that the wait label
// and the disabled buttons show while a long step runs.
void repaintNow(QWidget* widget);
void setEnabledNow(QWidget* widget, bool enabled);
void setVisibleNow(QWidget* widget, bool visible);
void setCaptionNow(QLabel* label, const QString& text);

} // namespace pellmor::ui
