// The check run of the check dialog: which installations of the selected table
// have readings of the configured type, copied into AnlagenTMP1 and the
// scratch table TMP1.
#include "ui/CheckAuditAction.h"

#include "check/CheckQueries.h"
#include "data/QueryRun.h"
#include "engines/IgnoredErrors.h"
#include "ui/DbAccess.h"
#include "ui/Pellmor.h"
#include "ui/ScratchStep.h"
#include "ui/StepFailure.h"
#include "ui/StepTrail.h"
#include "ui/kit/DBGrid.h"
#include "ui/kit/Desktop.h"
#include "ui/kit/HandlerGuard.h"
#include "ui/kit/TimeStamp.h"

using pellmor::ui::desktop;
using pellmor::ui::setCaptionNow;
using pellmor::ui::setEnabledNow;

void TCheckAuditAction::ButtonCheckClick()
{
    const auto started = std::chrono::steady_clock::now();
    CheckRowCount = 0;
    disableFiveButtons();
    showWaitLabel(true);
    setCaptionNow(Label3, pellmor::ui::timeStampNow());
    for (QLabel* label : {Label5, Label8, Label9})
        setCaptionNow(label, "");

    auto& result = DbAccess->ADODataSetDyn1;
    const std::string query =
        pellmor::check::checkQuery(workspace_.selectedTable.toStdString(), workspace_.CheckTypeCode.toStdString());
    const pellmor::data::QueryRun run = pellmor::data::rerunQuery(result, query, [] {
        pellmor::data::ignoringErrors("close the details", [] { DbAccess->ADODataSetDyn2.close(); });
    });
    CheckRowCount = run.count;

    pellmor::ui::repaintNow(DBGrid2);
    setEnabledNow(ButtonOK, true);
    setEnabledNow(ButtonCheck, tableSelected());
    setEnabledNow(ButtonDown, false);
    setEnabledNow(ButtonDetails, false);
    setEnabledNow(ButtonCross, false);
    showWaitLabel(false);

    if (run.failed()) {
        // Nothing of the earlier run is replaced: TMP1 keeps what it held.
        pellmor::ui::recordStep(pellmor::ui::failedStepEntry("check", workspace_, query, run.failure, started));
        setCaptionNow(Label5, pellmor::ui::timeStampNow());
        Pellmor->PlaySound();
        pellmor::ui::reportFailedStep(pellmor::ui::kCheckFailed, run.failure);
        return;
    }

    AnlagenTMP1.clear(1, kInstallationCutOff);
    AnlagenTMP2.clear(1, kInstallationCutOff);
    const pellmor::ui::ScratchStep step = pellmor::ui::runScratchStep(
        {"check", workspace_, query, started, result, CheckRowCount, AnlagenTMP1, DbAccess->ADODataSetP1, "TMP1"});
    if (step.trailRefusal) {
        // An unrecorded result is not shown: the grid empties as after a
        // failed run, and no row button is left on.
        pellmor::data::ignoringErrors("close the unrecorded check", [&result] { result.close(); });
        CheckRowCount = 0;
        pellmor::ui::repaintNow(DBGrid2);
        disableFiveButtons();
        setEnabledNow(ButtonOK, true);
        setEnabledNow(ButtonCheck, tableSelected());
        setCaptionNow(Label5, pellmor::ui::timeStampNow());
        Pellmor->PlaySound();
        pellmor::ui::reportFailedStep(pellmor::ui::kCheckFailed, *step.trailRefusal);
        return;
    }
    // The copy moved the cursor of the shown result; the hidden edit followed,
    // and its change handler sets the row buttons from the row it ended on.
    if (step.walk.changedOnTheWay && !step.walk.endsOnOtherText)
        DBEditANLAGEChange();

    setCaptionNow(Label5, pellmor::ui::timeStampNow());
    Pellmor->PlaySound();
    if (!step.unwrittenReport.isEmpty())
        desktop().errorBox(step.unwrittenReport);
    if (step.cutOff)
        desktop().noticeBox(pellmor::data::kInstallationCutOff.warning);
}
