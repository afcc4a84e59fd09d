// The spreadsheet application of this desktop: the export is written as a real
// .xlsx workbook with libxlsxwriter and handed, when the export lets go of it,
// to the desktop's spreadsheet application as a new, untitled document. The
// application is the command named by PELLMOR_SPREADSHEET (it gets the
// workbook's path as its one argument), else LibreOffice Calc, else the
// desktop's opener for .xlsx files.
#pragma once

#include "export/Spreadsheet.h"

#include <QString>
#include <QStringList>

namespace pellmor::exporting {

struct Launcher {
    QString program;
    QStringList arguments; // the workbook's path follows them
};

// The application the desktop offers now; throws SpreadsheetError when it offers none.
Launcher findSpreadsheetLauncher();

class XlsxConnector final : public SpreadsheetConnector {
public:
    std::unique_ptr<SpreadsheetApplication> attachOrStart() override;
};

} // namespace pellmor::exporting
