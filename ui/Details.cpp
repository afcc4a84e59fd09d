// The readings of one installation, and the way from the check dialog to the
// cross tab: the details query, the clicks into the result grids, and the
// cross-tab button.
#include "ui/CheckAuditAction.h"

#include "check/CheckQueries.h"
#include "data/QueryRun.h"
#include "engines/IgnoredErrors.h"
#include "ui/CrossTab.h"
#include "ui/DbAccess.h"
#include "ui/StepFailure.h"
#include "ui/StepTrail.h"
#include "ui/kit/DBGrid.h"
#include "ui/kit/Desktop.h"
#include "ui/kit/HandlerGuard.h"
#include "ui/kit/TimeStamp.h"

using pellmor::ui::desktop;
using pellmor::ui::setCaptionNow;
using pellmor::ui::setEnabledNow;

void TCheckAuditAction::ButtonDetailsClick()
{
    const auto started = std::chrono::steady_clock::now();
    setCaptionNow(Label8, pellmor::ui::timeStampNow());
    setCaptionNow(Label9, "");
    disableFiveButtons();
    const std::string query =
        pellmor::check::detailsQuery(workspace_.selectedTable.toStdString(), DBEditANLAGE->text().toStdString());
    const pellmor::data::QueryRun run = pellmor::data::rerunQuery(DbAccess->ADODataSetDyn2, query, [this] {
        pellmor::ui::repaintNow(DBGrid3);
        showWaitLabel(true);
    });
    // Opening ran the change handler, which may have turned Details and Cross on.
    disableFiveButtons();
    pellmor::ui::repaintNow(DBGrid3);
    setEnabledNow(ButtonOK, true);
    setEnabledNow(ButtonCheck, tableSelected());
    setEnabledNow(ButtonDetails, true);
    setEnabledNow(ButtonCross, false);
    setEnabledNow(ButtonDown, false);
    showWaitLabel(false);
    setCaptionNow(Label9, pellmor::ui::timeStampNow());
    if (run.failed()) {
        pellmor::ui::recordStep(pellmor::ui::failedStepEntry("details", workspace_, query, run.failure, started));
        pellmor::ui::reportFailedStep(pellmor::ui::kDetailsFailed, run.failure);
        return;
    }
    const std::optional<std::string> refusal = pellmor::ui::recordShownStep(
        pellmor::ui::stepEntry("details", workspace_, query, DbAccess->ADODataSetDyn2, run.count, false, started));
    if (refusal) {
        // An unrecorded result is not shown.
        pellmor::data::ignoringErrors("close the unrecorded details", [] { DbAccess->ADODataSetDyn2.close(); });
        pellmor::ui::repaintNow(DBGrid3);
        pellmor::ui::reportFailedStep(pellmor::ui::kDetailsFailed, *refusal);
    }
}

void TCheckAuditAction::DBGrid3CellClick()
{
    setEnabledNow(ButtonDown, false);
    if (!DBEditANLAGE1->text().isEmpty())
        setEnabledNow(ButtonDown, true);
}

void TCheckAuditAction::ButtonCrossClick()
{
    disableFiveButtons();
    showWaitLabel(false);
    if (CrossTab)
        desktop().showModal(*CrossTab);
    releaseButtons();
}
