// The grid export of the check dialog, which every dialog's "Grid2Excel" calls,
// and the export of the details grid.
#include "check/CheckAuditAction.h"

#include "kit/Desktop.h"
#include "app/Pellmor.h"
#include "app/StepTrail.h"
#include "data/DBGrid.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/IgnoredErrors.h"
#include "data/ResultDigest.h"
#include "export/GridExport.h"

#include <QLocale>

using pellmor::ui::desktop;
using pellmor::ui::setEnabledNow;

namespace {

// Every dialog's grid shows a query over the table selected here with the
// configured reading type; the dialog is named by its caption, which says
// what it counted or crossed.
pellmor::exporting::WorkbookProvenance provenanceOf(const pellmor::data::DBGrid& grid,
                                                    const pellmor::data::Dataset& dataset, const QLabel& table)
{
    pellmor::exporting::WorkbookProvenance provenance;
    provenance.dialog = grid.window()->windowTitle().toStdString();
    provenance.table = table.text().toStdString();
    provenance.typeCode = Pellmor->CheckTypeCode.toStdString();
    provenance.typeText = Pellmor->CheckTypeText.toStdString();
    provenance.query = dataset.commandText();
    pellmor::exporting::stampFromSystem(provenance, desktop().now());
    return provenance;
}

} // namespace

void TCheckAuditAction::DBGridToExcel(pellmor::data::DBGrid* Grid, int FirstColumn, int FirstRow)
{
    if (!Grid || !Grid->dataSource() || !Grid->dataSource()->dataset() || !Grid->dataSource()->dataset()->isActive())
        return;
    std::vector<std::string> fields;
    for (const QString& name : Grid->fieldNames())
        fields.push_back(name.toStdString());
    const auto started = std::chrono::steady_clock::now();
    pellmor::data::Dataset& dataset = *Grid->dataSource()->dataset();
    const std::string file =
        pellmor::exporting::exportDataset(dataset, fields, FirstColumn, FirstRow, spreadsheet_,
                                          QLocale::system().name().toStdString(), provenanceOf(*Grid, dataset, *Label12));
    const long long rows = dataset.snapshot() ? dataset.snapshot()->rowCount() : 0;
    pellmor::data::HistoryEntry step =
        pellmor::ui::stepEntry("Grid2Excel", Label12->text(), dataset.commandText(), dataset, rows, false, started);
    // The workbook is small beside the rows it came from: read once more for its digest.
    pellmor::data::ignoringErrors("take the workbook's digest",
                                  [&] { step.recordFile(file, pellmor::data::digestOfFile(file)); });
    pellmor::ui::recordStep(step);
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
