// The seam between the program and whatever leads out of the process or to a
// person: message boxes, the beep, modal dialogs, the end of the process and
// the clock. The program uses the Qt desktop; tests install a scripted one that
// records what was shown and answers for the user.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace pellmor::ui {

class Form;

// Thrown by a scripted desktop where the real one would end the process.
struct ProcessEnded {
    int exitCode;
};

class Desktop {
public:
    virtual ~Desktop() = default;
    // Modal, error icon, caption "Fehler", one "OK" button.
    virtual void errorBox(const QString& text) = 0;
    // Modal, captioned with the application title, one "OK" button.
    virtual void noticeBox(const QString& text) = 0;
    virtual void beep() = 0;
    // Shows the form modally (its show handler runs first) and returns its result.
    virtual int showModal(Form& form) = 0;
    [[noreturn]] virtual void endProcess(int exitCode) = 0;
    virtual QDateTime now() = 0;
};

Desktop& desktop();
// The application title: the caption of plain message boxes.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// Ends the process through the current desktop, after the program's own last
// step (the removal of what a run leaves in the temporary directory).
[[noreturn]] void endProcess(int exitCode);
void setAtProcessEnd(std::function<void()> lastStep);

// Installs another desktop (tests); nullptr restores the Qt desktop.
void setDesktop(Desktop* desktop);

} // namespace pellmor::ui
