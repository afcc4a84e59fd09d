// "Grid2Excel" of every dialog: the rows of a grid's dataset into a new
// workbook of the spreadsheet application, with a second sheet naming the
// grid's dialog, the selected table, the reading type and the query; the step
// leaves its entry in the audit trail.
#pragma once

class QLabel;

namespace pellmor::data {
class DBGrid;
}

namespace pellmor::ui {

struct Workspace;

// The grid from FirstColumn and FirstRow on. Does nothing when the grid shows
// no open dataset; throws when the export fails.
void exportGrid(Workspace& workspace, data::DBGrid* Grid, int FirstColumn, int FirstRow);

// The export of a dialog's button: the grid from column A and row 1 on; a
// failure hides the dialog's wait label and is reported in an error box. The
// grid is repainted before or after that report.
void exportGridForButton(Workspace& workspace, data::DBGrid* grid, QLabel* waitLabel, bool repaintBeforeReport);

} // namespace pellmor::ui
