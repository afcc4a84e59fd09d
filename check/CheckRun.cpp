// The check run of the check dialog: which installations of the selected table
// have readings of the configured type, copied into AnlagenTMP1 and the
// scratch table TMP1.
#include "check/CheckAuditAction.h"

#include "kit/Desktop.h"
#include "kit/HandlerGuard.h"
#include "app/Pellmor.h"
#include "app/StepTrail.h"
#include "kit/TimeStamp.h"
#include "check/CheckQueries.h"
#include "check/FieldWalk.h"
#include "data/DBGrid.h"
#include "data/DbAccess.h"
#include "data/IgnoredErrors.h"
#include "data/QueryRun.h"
#include "data/ScratchTable.h"

using pellmor::ui::desktop;
using pellmor::ui::setCaptionNow;
using pellmor::ui::setEnabledNow;

void TCheckAuditAction::ButtonCheckClick()
{
    const auto started = std::chrono::steady_clock::now();
    QString pending;
    CheckRowCount = 0;
    disableFiveButtons();
    showWaitLabel(true);
    setCaptionNow(Label3, pellmor::ui::timeStampNow());
    for (QLabel* label : {Label5, Label8, Label9})
        setCaptionNow(label, "");

    auto& result = DbAccess->ADODataSetDyn1;
    const std::string query =
        pellmor::check::checkQuery(Label12->text().toStdString(), Pellmor->CheckTypeCode.toStdString());
    // The callback closes the details dataset, and a failure to close it does not stop the run.
    // The count taken here is the full record count, which is later compared with the cut-off.
    CheckRowCount = pellmor::data::rerunQuery(result, query,
                                              [] {
                                                  pellmor::data::ignoringErrors("close the details", [] {
                                                      DbAccess->ADODataSetDyn2.close();
                                                  });
                                              })
                        .count;

    pellmor::ui::repaintNow(DBGrid2);
    setEnabledNow(ButtonOK, true);
    // The check can run again only while a table is selected in the list.
    setEnabledNow(ButtonCheck, tableSelected());
    // The row buttons start off; the edit's change handler, run during the copy below, is what can
    // turn them back on.
    setEnabledNow(ButtonDown, false);
    setEnabledNow(ButtonDetails, false);
    setEnabledNow(ButtonCross, false);
    showWaitLabel(false);

    int count = CheckRowCount;
    // If the cut-off were 1000 and the query found 1005 installations, only 1000 are copied and
    // written. The warning waits in pending until the trail entry is recorded and the sound has
    // played.
    if (count > kInstallationCutOff) {
        count = kInstallationCutOff;
        pending = pellmor::data::kInstallationCutOff.warning;
    }
    // Both stores are emptied, so the cross tab's staging list carries nothing over from an
    // earlier run. Clearing clamps to the held slots, and emptying the tail frees its memory.
    AnlagenTMP1.clear(1, kInstallationCutOff);
    AnlagenTMP2.clear(1, kInstallationCutOff);

    // The copy moves the cursor of the shown result; the hidden edit follows,
    // and its change handler sets the row buttons from the row it ends on.
    const pellmor::check::FieldWalk walk = pellmor::check::walkFieldIntoSlots(result, "ANLAGE", AnlagenTMP1, count);
    // A row-by-row walk would have fired the edit's change handler at each change. The single move
    // fires it only when the final text differs. When the text changed and came back, the handler
    // is called here once instead.
    if (walk.changedOnTheWay && !walk.endsOnOtherText)
        DBEditANLAGEChange();

    // TMP1 receives slots 1..count of AnlagenTMP1. Rows that fail are counted with their reasons
    // rather than aborting the write.
    const pellmor::data::ScratchWrite written = pellmor::data::rewriteScratchTable(
        DbAccess->ADODataSetP1, "TMP1", count, [this](int i) -> const std::string& { return AnlagenTMP1.at(i); });

    setCaptionNow(Label5, pellmor::ui::timeStampNow());
    // The entry keeps the uncapped count and whether it passed the cut-off, next to the scratch
    // table's written and failed rows.
    pellmor::data::HistoryEntry step = pellmor::ui::stepEntry("check", Label12->text(), query, result, CheckRowCount,
                                                              CheckRowCount > kInstallationCutOff, started);
    step.scratchWritten = written.rowsWritten;
    step.scratchFailed = written.rowsFailed;
    pellmor::ui::recordStep(step);
    Pellmor->PlaySound();
    // The boxes come after the entry is recorded, so a user closing them late does not change what
    // the trail stores.
    if (written.rowsFailed > 0)
        reportUnwrittenRows("TMP1", written.rowsFailed, count, written.reasons);
    if (!pending.isEmpty()) {
        desktop().noticeBox(pending);
        pending.clear();
    }
}

// The message reads like "3 of 1000 installations could not be written to TMP1." followed by the
// collected reasons on the next line.
void TCheckAuditAction::reportUnwrittenRows(const char* table, int failed, int total, const std::string& reason)
{
    desktop().errorBox(QString("%1 of %2 installations could not be written to %3.\n%4")
                           .arg(failed)
                           .arg(total)
                           .arg(table)
                           .arg(QString::fromStdString(reason)));
}
