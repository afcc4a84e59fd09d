// What the dialogs share, owned by the main window and handed to each dialog
// when it is made: the data table picked in the check dialog (its label only
// shows it), the reading type of konf.ini, the installations of the last check
// run and of the cross tab, the records of the last download and the way to
// the spreadsheet application. A dialog reads the selected table here, never
// from another dialog's widgets:
//
//   workspace.selectedTable  "eableablg1" once picked, empty before
//   workspace.CheckTypeCode  "02", the code the check looks for
#pragma once

#include "check/TextSlots.h"
#include "data/CutOffs.h"
#include "export/DownloadRows.h"
#include "export/XlsxSpreadsheet.h"
#include "trail/ScratchStamp.h"

#include <QString>

#include <optional>
#include <string>

namespace pellmor::ui {

struct Workspace {
    static constexpr int kInstallationSlots = data::kInstallationCutOff.rows + 1;

    QString selectedTable;
    // The reading type: its text ("Turnusablesung") and its code ("02").
    QString CheckTypeText;
    QString CheckTypeCode;

    // The installations of the last check run, written into TMP1.
    check::TextSlots AnlagenTMP1{kInstallationSlots};
    // The cross tab's staging list of installations for TMP2.
    check::TextSlots AnlagenTMP2{kInstallationSlots};
    // The notes this copy of the program wrote with TMP1 and TMP2 when it
    // last rewrote them; none before it has. A step that reads a scratch
    // table compares the table's note with its own.
    std::optional<data::ScratchStamp> TMP1Stamp;
    std::optional<data::ScratchStamp> TMP2Stamp;
    std::optional<data::ScratchStamp>& scratchStamp(const std::string& table)
    {
        return table == "TMP1" ? TMP1Stamp : TMP2Stamp;
    }
    // The records of the last related-data download.
    exporting::DownloadRows RelDataRows;

    exporting::XlsxConnector spreadsheet;
};

} // namespace pellmor::ui
