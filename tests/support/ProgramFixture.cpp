/*
 * Builds a program directory, database and konf.ini for one test, points the program's directory,
 * download folder and trail-gap file at it, and creates the program's objects as its entry would.
 * start must run before the dialogs are used; startOnTable adds the check dialog's show handler
 * and the choice of a table. The destructor drops the objects in reverse order and resets the
 * global paths, so no test sees another's.
 */
#include "support/ProgramFixture.h"

#include "export/Download.h"
#include "export/WorkbookFolder.h"
#include "support/TestDatabase.h"
#include "trail/TrailGap.h"
#include "ui/CheckAuditAction.h"
#include "ui/Cross2.h"
#include "ui/CrossTab.h"
#include "ui/DbAccess.h"
#include "ui/Pellmor.h"
#include "ui/RelData.h"
#include "ui/kit/ProgramDirectory.h"

#include <QListWidget>

#include <stdexcept>

namespace pellmor::test {

ProgramFixture::ProgramFixture(const std::string& schemaSql)
{
    // The database comes first because konfIni names it.
    database = newTestDatabase(dir.file("audit.db"));
    if (!schemaSql.empty())
        runSql(database, schemaSql);
    // The default konf.ini; a test may replace it with writeKonfIni before start.
    writeKonfIni(konfIni());
    ui::setProgramDirectory(dir.path());
    exporting::setDownloadDirectory(dir.file("Downloads"));
    data::setTrailGapFile(dir.file("trail-gap"));
}

ProgramFixture::~ProgramFixture()
{
    // Reverse order of creation: the dialogs made on pellmor's workspace go before pellmor, the
    // data module last.
    cross2.reset();
    relData.reset();
    crossTab.reset();
    check.reset();
    pellmor.reset();
    dbAccess.reset();
    ui::setProgramDirectory({});
    exporting::setDownloadDirectory({});
    data::setTrailGapFile({});
    // What the end of the program removes, the end of the test does.
    exporting::removeWorkbookFolder();
}

std::string ProgramFixture::konfIni(const std::string& extra) const
{
    return "[Check]\nCheck=Turnusablesung\nCheck1=01\n" + konfDatabaseSections(database) + extra;
}

void ProgramFixture::writeKonfIni(const std::string& text) { dir.write("konf.ini", text); }

bool ProgramFixture::start()
{
    dbAccess = std::make_unique<TDbAccess>();
    try {
        // A start-up that ends the process surfaces as ProcessEnded; its code is kept, pellmor
        // stays null and no dialog is made.
        pellmor = std::make_unique<TPellmor>();
    } catch (const ui::ProcessEnded& ended) {
        exitCode = ended.exitCode;
        return false;
    }
    check = std::make_unique<TCheckAuditAction>(pellmor->workspace);
    crossTab = std::make_unique<TCrossTab>(pellmor->workspace);
    relData = std::make_unique<TFormRelData>(pellmor->workspace);
    cross2 = std::make_unique<TFormCross2>(pellmor->workspace);
    return true;
}

void ProgramFixture::startOnTable(const std::string& table)
{
    if (!start())
        throw std::runtime_error("the start-up ended the process");
    check->FormShow();
    QListWidget* list = check->ListBox2;
    // A table not in the list gives a null item, so nothing is selected.
    list->setCurrentItem(list->findItems(QString::fromStdString(table), Qt::MatchExactly).value(0));
}

} // namespace pellmor::test
