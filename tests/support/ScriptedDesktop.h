// A desktop for tests: it records every box, beep and modal show, answers
// boxes at once, runs a script in place of the user while a form is shown
// modally, and turns the end of the process into a ProcessEnded exception.
#pragma once

#include "ui/kit/Desktop.h"
#include "ui/kit/Form.h"

#include <QStringList>

#include <functional>
#include <map>

namespace pellmor::test {

class ScriptedDesktop final : public ui::Desktop {
public:
    ScriptedDesktop() { ui::setDesktop(this); }
    ~ScriptedDesktop() override { ui::setDesktop(nullptr); }

    QStringList errors;
    QStringList notices;
    int beeps = 0;
    QStringList modalShows;
    // What the user does while the form of that object name is shown modally.
    std::map<QString, std::function<void(ui::Form&)>> scripts;
    QDateTime clock = QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9));
    // Runs while an error box is up (to look at the state the box is shown in).
    std::function<void()> whileErrorShown;
    // Actions in the order they happened: "error:...", "notice:...", "beep", "show:...", "exit:0".
    QStringList journal;

    void errorBox(const QString& text) override
    {
        errors << text;
        journal << "error:" + text;
        if (whileErrorShown)
            whileErrorShown();
    }
    void noticeBox(const QString& text) override
    {
        notices << text;
        journal << "notice:" + text;
    }
    void beep() override
    {
        ++beeps;
        journal << "beep";
    }
    int showModal(ui::Form& form) override
    {
        modalShows << form.objectName();
        journal << "show:" + form.objectName();
        form.setResult(0);
        form.FormShow();
        if (auto it = scripts.find(form.objectName()); it != scripts.end())
            it->second(form);
        return form.result();
    }
    [[noreturn]] void endProcess(int exitCode) override
    {
        journal << "exit:" + QString::number(exitCode);
        throw ui::ProcessEnded{exitCode};
    }
    QDateTime now() override { return clock; }
};

} // namespace pellmor::test
