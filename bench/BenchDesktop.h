// A desktop for benchmarks: boxes and beeps are counted, not shown, so a run
// is timed without waiting for anyone.
#pragma once

#include "ui/kit/Desktop.h"
#include "ui/kit/Form.h"

#include <cstdio>
#include <cstdlib>

namespace pellmor::bench {

class BenchDesktop final : public ui::Desktop {
public:
    BenchDesktop() { ui::setDesktop(this); }
    ~BenchDesktop() override { ui::setDesktop(nullptr); }

    void errorBox(const QString& text) override { std::printf("  [error box] %s\n", qPrintable(text.trimmed())); }
    void noticeBox(const QString& text) override { std::printf("  [notice] %s\n", qPrintable(text.trimmed())); }
    void beep() override {}
    int showModal(ui::Form& form) override
    {
        form.FormShow();
        return 0;
    }
    [[noreturn]] void endProcess(int exitCode) override
    {
        std::printf("  the program ended with %d\n", exitCode);
        std::exit(1);
    }
    QDateTime now() override { return QDateTime::currentDateTime(); }
};

} // namespace pellmor::bench
