// The program entry: the data module, the main window (which reads konf.ini
// and opens the database, or ends the process), the splash and wait windows,
// then the dialogs, then the message loop, whose first act runs the main
// window's show handler.
#include "app/Pellmor.h"
#include "app/ShowWait.h"
#include "app/SplashScreen.h"
#include "check/CheckAuditAction.h"
#include "crosstab/Cross2.h"
#include "crosstab/CrossTab.h"
#include "export/RelData.h"
#include "data/DbAccess.h"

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
    new TCheckAuditAction();
    new TCrossTab();
    new TFormRelData();
    new TFormCross2();

    QTimer::singleShot(0, Pellmor, [] { Pellmor->FormShow(); });
    return QApplication::exec();
}
