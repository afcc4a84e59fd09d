// The base of every window: a dialog with a fixed border and no title-bar
// buttons that closes only through its own OK handler, centred on the desktop,
// whose show handler FormShow runs before the window appears.
#pragma once

#include <QDialog>

class QLabel;

namespace pellmor::ui {

class Form : public QDialog {
    Q_OBJECT

public:
    Form(const QString& name, QSize clientSize, QWidget* parent = nullptr);

    virtual void FormShow() {}

    // Escape and the window manager's close do not close a form.
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

// Handlers change controls and repaint them at once, so that the wait label
// and the disabled buttons show while a long step runs.
void repaintNow(QWidget* widget);
void setEnabledNow(QWidget* widget, bool enabled);
void setVisibleNow(QWidget* widget, bool visible);
void setCaptionNow(QLabel* label, const QString& text);

} // namespace pellmor::ui
