// Renders the pictures of docs/ with the program's own windows on Qt's
// offscreen platform: the wait window (its picture decoded through libjpeg)
// and the check dialog on a demo database after a check run.
//   render_docs DEMO_DIRECTORY OUTPUT_DIRECTORY
// DEMO_DIRECTORY holds konf.ini and the demo database (pellmor-demo-db --setup).
#include "ui/CheckAuditAction.h"
#include "ui/DbAccess.h"
#include "ui/Pellmor.h"
#include "ui/ShowWait.h"
#include "ui/kit/DBGrid.h"
#include "ui/kit/Desktop.h"
#include "ui/kit/ProgramDirectory.h"

#include <QApplication>
#include <QListWidget>

#include <cstdio>

namespace {
// Boxes are not shown while rendering; the clock is fixed so the picture is repeatable.
class QuietDesktop final : public pellmor::ui::Desktop {
public:
    void errorBox(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void noticeBox(const QString&) override {}
    void beep() override {}
    int showModal(pellmor::ui::Form& form) override { return form.exec(); }
    [[noreturn]] void endProcess(int code) override { std::exit(code == 0 ? 1 : code); }
    QDateTime now() override { return QDateTime(QDate(2026, 12, 12), QTime(9, 30, 0)); }
};
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: render_docs DEMO_DIRECTORY OUTPUT_DIRECTORY\n");
        return 2;
    }
    QuietDesktop desktop;
    pellmor::ui::setDesktop(&desktop);
    pellmor::ui::setProgramDirectory(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);

    TShowWait wait;
    if (!wait.grab().save(out + "/wait-window.png"))
        return 1;

    new TDbAccess();
    new TPellmor();
    auto* check = new TCheckAuditAction(Pellmor->workspace);
    check->show();
    QListWidget* list = check->ListBox2;
    list->setCurrentItem(list->findItems("eableablg1", Qt::MatchExactly).value(0));
    check->ButtonCheckClick();
    DbAccess->ADODataSetDyn1.moveTo(3);
    check->ButtonDetailsClick();
    if (!check->grab().save(out + "/check-dialog.png"))
        return 1;
    std::printf("wrote %s/wait-window.png and %s/check-dialog.png\n", qPrintable(out), qPrintable(out));
    return 0;
}
