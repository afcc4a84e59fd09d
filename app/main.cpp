// The program entry: the data module, the main window (which reads konf.ini
// and opens the database, or ends the process), the splash and wait windows,
// then the dialogs, then the message loop, whose first act runs the main
// window's show handler.
#include "ui/CheckAuditAction.h"
#include "ui/Cross2.h"
#include "ui/CrossTab.h"
#include "ui/DbAccess.h"
#include "ui/Pellmor.h"
#include "ui/RelData.h"
#include "ui/ShowWait.h"
#include "ui/SplashScreen.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("pellmor");

    new TDbAccess(&app);
    new TPellmor();
    new TSplashScreen();
    new TShowWait();
    new TCheckAuditAction(Pellmor->workspace);
    new TCrossTab(Pellmor->workspace);
    new TFormRelData(Pellmor->workspace);
    new TFormCross2(Pellmor->workspace);

    QTimer::singleShot(0, Pellmor, [] { Pellmor->FormShow(); });
    return QApplication::exec();
}
