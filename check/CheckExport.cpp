// The grid export of the check dialog, which every dialog's "Grid2Excel" calls,
// and the export of the details grid.
#include "check/CheckAuditAction.h"

#include "app/Desktop.h"
#include "data/DBGrid.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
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

void TCheckAuditAction::ButtonDownClick()
{
    disableFiveButtons();
    showWaitLabel(true);
    bool failed = false;
    try {
        DBGridToExcel(DBGrid3, 1, 1);
    } catch (const std::exception&) {
        failed = true;
    }
    pellmor::ui::repaintNow(DBGrid3);
    if (failed) {
        showWaitLabel(false);
        desktop().errorBox("Download to Excel not possible !\n\r");
    }
    setEnabledNow(ButtonOK, true);
    setEnabledNow(ButtonCheck, tableSelected());
    setEnabledNow(ButtonDetails, true);
    setEnabledNow(ButtonCross, true);
    setEnabledNow(ButtonDown, false);
    showWaitLabel(false);
}
