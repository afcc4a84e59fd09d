/*
 * Shows the second related cross tab. Opening loads the query template konf2.txt from the program
 * directory into the hidden memo and fills its placeholders with the reading type's text and the
 * selected table. Show runs that text over ADODataSet2Cross through rerunOverOwnScratch and
 * records the step in the trail together with the scratch digests. Export passes the grid to
 * exportGridForButton. Each handler first disables the buttons and turns them back on at its end,
 * with Export on only after a Show that returned rows. A failed, refused or empty Show closes the
 * dialog through ButtonOKClick.
 */
#include "ui/Cross2.h"

#include "crosstab/QueryTemplate.h"
#include "crosstab/ReplacePlaceholders.h"
#include "data/QueryRun.h"
#include "engines/IgnoredErrors.h"
#include "ui/CheckAuditAction.h"
#include "ui/CrossTab.h"
#include "ui/DbAccess.h"
#include "ui/GridToExcel.h"
#include "ui/Pellmor.h"
#include "ui/RowHeadings.h"
#include "ui/ScratchReads.h"
#include "ui/StepFailure.h"
#include "ui/StepTrail.h"
#include "ui/kit/Anchors.h"
#include "ui/kit/Controls.h"
#include "ui/kit/DBGrid.h"
#include "ui/kit/Desktop.h"
#include "ui/kit/HandlerGuard.h"
#include "ui/kit/ProgramDirectory.h"


// Set by the constructor and cleared by the destructor only while it still points at that
// instance. The cross tab's F1 opens this dialog through this pointer.
TFormCross2* FormCross2 = nullptr;

using pellmor::ui::desktop;
using pellmor::ui::makeButton;
using pellmor::ui::guarded;
using pellmor::data::ignoringErrors;
using pellmor::ui::setEnabledNow;
using pellmor::ui::setVisibleNow;

TFormCross2::TFormCross2(pellmor::ui::Workspace& workspace, QWidget* parent)
    : Form("FormCross2", QSize(918, 450), parent), workspace_(workspace)
{
    FormCross2 = this;
    setWindowTitle("Show 2. Rel. Cross Tab.");
    buildControls();
    connect(ButtonOK, &QPushButton::clicked, this, [this] { guarded([this] { ButtonOKClick(); }); });
    connect(ButtonShow, &QPushButton::clicked, this, [this] { guarded([this] { ButtonShowClick(); }); });
    connect(ButtonDown, &QPushButton::clicked, this, [this] { guarded([this] { ButtonDownClick(); }); });
}

TFormCross2::~TFormCross2()
{
    if (FormCross2 == this)
        FormCross2 = nullptr;
}

void TFormCross2::buildControls()
{
    ButtonShow = makeButton(this, "ButtonShow", "&Show", {10, 8, 75, 25});
    Memo1 = new pellmor::ui::HiddenMemo("Memo1", this);
    DBGrid1 = new pellmor::data::DBGrid("DBGrid1", this);
    DBGrid1->setAccessibleName("Second cross tab result");
    DBGrid1->setGeometry(10, 40, 897, 345);
    // The grid is bound once, here; FormShow and Show close and rerun the dataset behind
    // DataSource2Cross instead of binding it again.
    DBGrid1->setDataSource(&DbAccess->DataSource2Cross);

    Panel1 = pellmor::ui::makeSeparator(this, {0, 400, 918, 2});
    LabelWarten = pellmor::ui::makeWaitLabel(this, {10, 418});
    ButtonDown = pellmor::ui::makeExportButton(this, {414, 412, 89, 25});
    ButtonOK = makeButton(this, "ButtonOK", "&OK", {832, 412, 75, 25});
    // Enter closes the dialog.
    setDefaultButton(ButtonOK);

    using namespace pellmor::ui;
    // The grid grows with the window, while the separator, the wait label and the buttons stay
    // along the bottom edge.
    anchor(DBGrid1, AnchorAll);
    anchor(Panel1, AnchorLeft | AnchorRight | AnchorBottom);
    anchor(LabelWarten, AnchorBottomLeft);
    anchor(ButtonDown, AnchorBottom);
    anchor(ButtonOK, AnchorBottomRight);

    setTabOrder(ButtonShow, DBGrid1);
    setTabOrder(DBGrid1, ButtonDown);
    setTabOrder(ButtonDown, ButtonOK);
}

void TFormCross2::FormShow()
{
    // Zeroed so Export stays off after opening until a Show returns rows.
    Cross2RowCount = 0;
    Memo1->clear();
    // The dialogs beneath this one keep no wait label showing while it is up.
    if (CrossTab)
        setVisibleNow(CrossTab->LabelWarten, false);
    setVisibleNow(CheckAuditAction->LabelWarten, false);
    setVisibleNow(LabelWarten, false);
    setEnabledNow(ButtonShow, true);
    setEnabledNow(ButtonOK, true);
    setEnabledNow(ButtonDown, false);
    setWindowTitle("Show 2. Rel. Cross Tab. of " + workspace_.selectedTable);
    Memo1->clear();
    Memo1->setText(pellmor::crosstab::loadQueryTemplate(pellmor::ui::programDirectory() / "konf2.txt"));
    // The placeholders take the reading type's text, not its code, and the selected table's name.
    Memo1->setText(pellmor::crosstab::ReplacePlaceholders(Memo1->text(), workspace_.CheckTypeText.toStdString(),
                                                          workspace_.selectedTable.toStdString()));
    // The grid shows nothing from an earlier opening until Show. A failing close goes to
    // ignoringErrors and does not stop the opening.
    ignoringErrors("close the second cross tab", [] { DbAccess->ADODataSet2Cross.close(); });
}

void TFormCross2::ButtonShowClick()
{
    const auto started = std::chrono::steady_clock::now();
    setEnabledNow(ButtonShow, false);
    setEnabledNow(ButtonOK, false);
    setEnabledNow(ButtonDown, false);
    setVisibleNow(LabelWarten, true);

    // The query is the memo text that FormShow prepared.
    const std::string query = Memo1->text();
    // The installations of TMP2 are those this copy's cross tab wrote, not
    // another run's that rewrote the table since.
    const pellmor::ui::ScratchQueryRun read =
        pellmor::ui::rerunOverOwnScratch(workspace_, DbAccess->ADODataSet2Cross, query);
    const pellmor::data::QueryRun& run = read.run;
    pellmor::ui::keepRowHeadingsInView(*DBGrid1, query);
    pellmor::ui::repaintNow(DBGrid1);
    Cross2RowCount = run.count;
    // Kept as a copy, so that a refusal from the trail can take its place and reach the report
    // below.
    std::string failure = run.failure;
    pellmor::data::HistoryEntry entry =
        run.failed() ? pellmor::ui::failedStepEntry("second cross tab", workspace_, query, failure, started)
                     : pellmor::ui::stepEntry("second cross tab", workspace_, query, DbAccess->ADODataSet2Cross,
                                              run.count, false, started);
    // Failed and successful entries both carry the digests of the scratch rows the query read.
    entry.scratchDigest = read.digests;
    // A failed run is only recorded. A successful one must be accepted by recordShownStep before
    // its rows may stay in the grid.
    if (run.failed()) {
        pellmor::ui::recordStep(entry);
    } else if (const std::optional<std::string> refusal = pellmor::ui::recordShownStep(entry)) {
        // An unrecorded result is not shown.
        failure = *refusal;
        ignoringErrors("close the unrecorded second cross tab", [] { DbAccess->ADODataSet2Cross.close(); });
        pellmor::ui::repaintNow(DBGrid1);
        Cross2RowCount = 0;
    }

    setVisibleNow(LabelWarten, false);
    Pellmor->PlaySound();
    // Failure is tested first: a refused result also has a count of 0, and it must be reported as
    // a failure rather than as "TMP2 is empty".
    if (!failure.empty()) {
        // Not "TMP2 is empty": the query never ran, or its result is not
        // shown. The dialog closes as after an empty result.
        pellmor::ui::reportFailedStep(pellmor::ui::kSecondCrossTabFailed, failure);
        ButtonOKClick();
    } else if (Cross2RowCount > 0) {
        desktop().noticeBox("Cross Tab. completed. ");
    } else if (Cross2RowCount == 0) {
        desktop().noticeBox("TMP2 is empty. Start Cross Tab. to show reduced Analytics.");
        ButtonOKClick(); // the dialog closes as soon as this handler ends
    }
    // Export comes back on only when the last Show left rows in the grid.
    setEnabledNow(ButtonShow, true);
    setEnabledNow(ButtonOK, true);
    setEnabledNow(ButtonDown, Cross2RowCount > 0);
}

void TFormCross2::ButtonDownClick()
{
    setEnabledNow(ButtonShow, false);
    setEnabledNow(ButtonOK, false);
    setEnabledNow(ButtonDown, false);
    setVisibleNow(LabelWarten, true);
    // Passing false reports a failed export before the grid is repainted. exportGridForButton
    // catches the export's errors and hides the wait label when it fails.
    pellmor::ui::exportGridForButton(workspace_, DBGrid1, LabelWarten, false);
    setEnabledNow(ButtonShow, true);
    setEnabledNow(ButtonOK, true);
    setEnabledNow(ButtonDown, Cross2RowCount > 0);
    setVisibleNow(LabelWarten, false);
}

void TFormCross2::ButtonOKClick()
{
    setEnabledNow(ButtonOK, false);
    setEnabledNow(ButtonShow, false);
    setEnabledNow(ButtonDown, false);
    setVisibleNow(LabelWarten, false);
    // Also reached from ButtonShowClick after a failed, refused or empty Show. It ends the modal
    // showing.
    done(QDialog::Accepted);
}
