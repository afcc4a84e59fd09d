// The real desktop: Qt's message boxes and beep, exec() for modal forms, an
// immediate end of the process.
#include "ui/kit/Desktop.h"

#include "engines/IgnoredErrors.h"
#include "ui/kit/Form.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace pellmor::ui {
namespace {

class QtDesktop final : public Desktop {
public:
    void errorBox(const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, "Fehler", text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }

    void noticeBox(const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
    }

    void beep() override { QApplication::beep(); }

    int showModal(Form& form) override { return form.exec(); }

    [[noreturn]] void endProcess(int exitCode) override
    {
        std::fflush(nullptr);
        // The process ends at once: windows are not torn down one by one.
        ::_exit(exitCode);
    }

    QDateTime now() override { return QDateTime::currentDateTime(); }
};

QtDesktop qtDesktop;
QString title;
Desktop* current = &qtDesktop;
std::function<void()> atEnd;

} // namespace

Desktop& desktop() { return *current; }

void setApplicationTitle(const QString& text) { title = text; }
QString applicationTitle() { return title; }

void setAtProcessEnd(std::function<void()> lastStep) { atEnd = std::move(lastStep); }

void endProcess(int exitCode)
{
    if (atEnd) {
        // The process ends all the same; the log keeps why the step failed.
        data::ignoringErrors("the program's last step", atEnd);
    }
    current->endProcess(exitCode);
    std::abort(); // a desktop whose endProcess returned broke its promise
}

void setDesktop(Desktop* replacement) { current = replacement ? replacement : &qtDesktop; }

} // namespace pellmor::ui
