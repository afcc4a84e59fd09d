// The grid export of the check dialog, which every dialog's "Grid2Excel" calls,
// and the export of the details grid.
#include "check/CheckAuditAction.h"

#include "kit/Desktop.h"
#include "data/DBGrid.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/IgnoredErrors.h"
#include "export/GridExport.h"

#include <QLocale>

using pellmor::ui::desktop;
using pellmor::ui::setEnabledNow;

void TCheckAuditAction::DBGridToExcel(pellmor::data::DBGrid* Grid, int FirstColumn, int FirstRow)
{
    if (!Grid || !Grid->dataSource() || !Grid->dataSource()->dataset() || !Grid->dataSource()->dataset()->isActive())
        return;
    std::vector<std::string> fields;
    for (const QString& name : Grid->fieldNames())
        fields.push_back(name.toStdString());
    pellmor::exporting::exportDataset(*Grid->dataSource()->dataset(), fields, FirstColumn, FirstRow, spreadsheet_,
                                      QLocale::system().name().toStdString());
}

void TCheckAuditAction::exportForButton(pellmor::data::DBGrid* grid, QLabel* waitLabel, bool repaintBeforeReport)
{
    bool failed = false;
    try {
        DBGridToExcel(grid, 1, 1);
    } catch (const std::exception& e) {
        // The user is told in the box below; the cause goes to the log.
        pellmor::data::logIgnoredError("the grid export", e);
        failed = true;
    }
    if (repaintBeforeReport)
        pellmor::ui::repaintNow(grid);
    if (failed) {
        pellmor::ui::setVisibleNow(waitLabel, false);
        desktop().errorBox("Download to Excel not possible !\n\r");
    }
    if (!repaintBeforeReport)
        pellmor::ui::repaintNow(grid);
}

void TCheckAuditAction::ButtonDownClick()
{
    disableFiveButtons();
    showWaitLabel(true);
    exportForButton(DBGrid3, LabelWarten, true);
    releaseButtons();
}
