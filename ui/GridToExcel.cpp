#include "ui/GridToExcel.h"

#include "data/Dataset.h"
#include "data/bind/DataSource.h"
#include "digest/ResultDigest.h"
#include "engines/IgnoredErrors.h"
#include "export/GridExport.h"
#include "ui/StepFailure.h"
#include "ui/StepTrail.h"
#include "ui/Workspace.h"
#include "ui/kit/DBGrid.h"
#include "ui/kit/Desktop.h"
#include "ui/kit/Form.h"

#include <QLabel>
#include <QLocale>

#include <optional>
#include <stdexcept>

using pellmor::ui::desktop;

namespace {

// Every dialog's grid shows a query over the table selected here with the
// configured reading type; the dialog is named by its caption, which says
// what it counted or crossed.
pellmor::exporting::WorkbookProvenance provenanceOf(const pellmor::data::DBGrid& grid,
                                                    const pellmor::data::Dataset& dataset,
                                                    const pellmor::ui::Workspace& workspace)
{
    pellmor::exporting::WorkbookProvenance provenance;
    provenance.dialog = grid.window()->windowTitle().toStdString();
    provenance.table = workspace.selectedTable.toStdString();
    provenance.typeCode = workspace.CheckTypeCode.toStdString();
    provenance.typeText = workspace.CheckTypeText.toStdString();
    provenance.query = dataset.commandText();
    pellmor::exporting::stampFromSystem(provenance, desktop().now());
    return provenance;
}

} // namespace

namespace pellmor::ui {

void exportGrid(Workspace& workspace, data::DBGrid* Grid, int FirstColumn, int FirstRow)
{
    if (!Grid || !Grid->dataSource() || !Grid->dataSource()->dataset() || !Grid->dataSource()->dataset()->isActive())
        return;
    std::vector<std::string> fields;
    for (const QString& name : Grid->fieldNames())
        fields.push_back(name.toStdString());
    const auto started = std::chrono::steady_clock::now();
    pellmor::data::Dataset& dataset = *Grid->dataSource()->dataset();
    std::string file;
    try {
        file = pellmor::exporting::exportDataset(dataset, fields, FirstColumn, FirstRow, workspace.spreadsheet,
                                                 QLocale::system().name().toStdString(),
                                                 provenanceOf(*Grid, dataset, workspace));
    } catch (const std::exception& e) {
        pellmor::ui::recordStep(
            pellmor::ui::failedStepEntry("Grid2Excel", workspace, dataset.commandText(), e.what(), started));
        throw;
    }
    const long long rows = dataset.snapshot() ? dataset.snapshot()->rowCount() : 0;
    pellmor::data::HistoryEntry step =
        pellmor::ui::stepEntry("Grid2Excel", workspace, dataset.commandText(), dataset, rows, false, started);
    // The workbook is small beside the rows it came from: read once more for its digest.
    pellmor::data::ignoringErrors("take the workbook's digest",
                                  [&] { step.recordFile(file, pellmor::data::digestOfFile(file)); });
    // The spreadsheet application has the workbook open by now; what is left
    // is to say that the trail does not record it.
    if (const std::optional<std::string> refusal = pellmor::ui::recordShownStep(step))
        throw std::runtime_error(*refusal);
}

void exportGridForButton(Workspace& workspace, data::DBGrid* grid, QLabel* waitLabel, bool repaintBeforeReport)
{
    std::optional<std::string> failure;
    try {
        exportGrid(workspace, grid, 1, 1);
    } catch (const std::exception& e) {
        pellmor::data::logIgnoredError("the grid export", e);
        failure = e.what();
    }
    if (repaintBeforeReport)
        pellmor::ui::repaintNow(grid);
    if (failure) {
        pellmor::ui::setVisibleNow(waitLabel, false);
        reportFailedStep(kGridExportFailed, *failure);
    }
    if (!repaintBeforeReport)
        pellmor::ui::repaintNow(grid);
}

} // namespace pellmor::ui
