/*
 * Runs the first cross tab. Opening empties AnlagenTMP2, loads konf1.txt into the hidden memo with
 * its placeholders filled, and binds the grid to ADODataSetObj2. Show reruns that text. When it
 * succeeds, runScratchStep copies the installations of the result into AnlagenTMP2 and into the
 * scratch table TMP2 through ADODataSetP3. Complete DS opens FormRelData and F1 opens FormCross2,
 * both through openFollowUp. CrossRowCount, set by Show, decides whether F1 does anything.
 */
#include "ui/CrossTab.h"

#include "crosstab/QueryTemplate.h"
#include "crosstab/ReplacePlaceholders.h"
#include "data/CutOffs.h"
#include "data/QueryRun.h"
#include "engines/IgnoredErrors.h"
#include "ui/Cross2.h"
#include "ui/DbAccess.h"
#include "ui/GridToExcel.h"
#include "ui/Pellmor.h"
#include "ui/RelData.h"
#include "ui/RowHeadings.h"
#include "ui/ScratchStep.h"
#include "ui/StepFailure.h"
#include "ui/StepTrail.h"
#include "ui/kit/Anchors.h"
#include "ui/kit/Controls.h"
#include "ui/kit/DBGrid.h"
#include "ui/kit/Desktop.h"
#include "ui/kit/HandlerGuard.h"
#include "ui/kit/ProgramDirectory.h"


// Set by the constructor and cleared by the destructor only while it still points at that
// instance. The second cross tab reads it to hide this dialog's wait label.
TCrossTab* CrossTab = nullptr;

using pellmor::ui::desktop;
using pellmor::ui::makeButton;
using pellmor::ui::guarded;
using pellmor::data::ignoringErrors;
using pellmor::ui::setEnabledNow;

namespace {
// The number of AnlagenTMP2 slots, from 1 up, that opening clears.
constexpr int kCutOff = pellmor::data::kInstallationCutOff.rows;
} // namespace

TCrossTab::TCrossTab(pellmor::ui::Workspace& workspace, QWidget* parent)
    : Form("CrossTab", QSize(439, 559), parent), workspace_(workspace)
{
    CrossTab = this;
    setWindowTitle("Cross Tab.");
    buildControls();
    connect(ButtonOK, &QPushButton::clicked, this, [this] { guarded([this] { ButtonOKClick(); }); });
    connect(ButtonShow, &QPushButton::clicked, this, [this] { guarded([this] { ButtonShowClick(); }); });
    connect(ButtonDown, &QPushButton::clicked, this, [this] { guarded([this] { ButtonDownClick(); }); });
    connect(ButtonAll, &QPushButton::clicked, this, [this] { guarded([this] { ButtonAllClick(); }); });
    connect(Action1, &QAction::triggered, this, [this] { guarded([this] { Action1Execute(); }); });
}

TCrossTab::~TCrossTab()
{
    if (CrossTab == this)
        CrossTab = nullptr;
}

void TCrossTab::buildControls()
{
    ButtonShow = makeButton(this, "ButtonShow", "&Show", {15, 8, 75, 25});
    LabelF1 = pellmor::ui::makeLabel(this, "LabelF1", "F1: Cross ISTABLART", {0, 14});
    LabelF1->setStyleSheet("color: #808080;");
    // Right-aligns the hint with the grid's right edge: 15 + 409 = 424, so a 120-pixel label
    // starts at x = 304.
    LabelF1->move(424 - LabelF1->width(), 14);

    DBGridCross = new pellmor::data::DBGrid("DBGridCross", this);
    DBGridCross->setAccessibleName("Cross tab result");
    DBGridCross->setGeometry(15, 40, 409, 473);

    Panel1 = pellmor::ui::makeSeparator(this, {0, 520, 439, 2});
    LabelWarten = pellmor::ui::makeWaitLabel(this, {15, 534});
    ButtonDown = pellmor::ui::makeExportButton(this, {170, 528, 89, 25});
    ButtonAll = makeButton(this, "ButtonAll", "&Complete DS", {266, 528, 75, 25});
    ButtonOK = makeButton(this, "ButtonOK", "&OK", {349, 528, 75, 25});
    setDefaultButton(ButtonOK);

    Memo1 = new pellmor::ui::HiddenMemo("Memo1", this);

    using namespace pellmor::ui;
    anchor(LabelF1, AnchorTopRight);
    anchor(DBGridCross, AnchorAll);
    anchor(Panel1, AnchorLeft | AnchorRight | AnchorBottom);
    anchor(LabelWarten, AnchorBottomLeft);
    for (QWidget* button : {ButtonDown, ButtonAll, ButtonOK})
        anchor(button, AnchorBottomRight);

    // The F1 key triggers Action1, which connects to Action1Execute.
    Action1 = pellmor::ui::makeF1Action(this);

    setTabOrder(ButtonShow, DBGridCross);
    setTabOrder(DBGridCross, ButtonDown);
    setTabOrder(ButtonDown, ButtonAll);
    setTabOrder(ButtonAll, ButtonOK);
}

void TCrossTab::showWaitLabel(bool shown) { pellmor::ui::setVisibleNow(LabelWarten, shown); }

void TCrossTab::FormShow()
{
    CrossRowCount = 0;
    Memo1->clear();
    // Clears the slots of an earlier opening, so the follow-up dialogs find no stale installations
    // before the first Show.
    workspace_.AnlagenTMP2.clear(1, kCutOff);
    Memo1->clear();
    Memo1->setText(pellmor::crosstab::loadQueryTemplate(pellmor::ui::programDirectory() / "konf1.txt"));
    Memo1->setText(pellmor::crosstab::ReplacePlaceholders(Memo1->text(), workspace_.CheckTypeText.toStdString(),
                                                          workspace_.selectedTable.toStdString()));
    setEnabledNow(ButtonOK, true);
    // Complete DS and Export stay off until a Show returns rows.
    setEnabledNow(ButtonAll, false);
    setWindowTitle("Cross Tab. of " + workspace_.selectedTable);
    showWaitLabel(false);
    setEnabledNow(ButtonShow, true);
    setEnabledNow(ButtonDown, false);
    // The grid and its source are bound to ADODataSetObj2 on each opening, and the dataset is
    // closed so the grid starts empty.
    DBGridCross->setDataSource(&DbAccess->DataSourceObj2);
    DbAccess->DataSourceObj2.setDataset(&DbAccess->ADODataSetObj2);
    ignoringErrors("close the cross tab", [] { DbAccess->ADODataSetObj2.close(); });
}

void TCrossTab::ButtonShowClick()
{
    const auto started = std::chrono::steady_clock::now();
    QString warning;
    for (QPushButton* button : {ButtonShow, ButtonOK, ButtonDown, ButtonAll})
        setEnabledNow(button, false);
    showWaitLabel(true);

    auto& result = DbAccess->ADODataSetObj2;
    const std::string query = Memo1->text();
    const pellmor::data::QueryRun run =
        pellmor::data::rerunQuery(result, query, [this] { pellmor::ui::repaintNow(DBGridCross); });
    // A local copy, so that a failed scratch write can zero it for the buttons without changing
    // CrossRowCount.
    int count = run.count;

    // As many of the first three columns as the result has.
    for (int column = 0; column < 3 && column < DBGridCross->model()->columnCount(); ++column)
        DBGridCross->setColumnWidth(column, 120);
    DBGridCross->fitColumnsToContent();
    pellmor::ui::keepRowHeadingsInView(*DBGridCross, query);
    pellmor::ui::repaintNow(DBGridCross);

    // For example, 250 rows set CrossRowCount to 250. If TMP2 then cannot be written, count drops
    // to 0, so Export and Complete DS stay off while F1 still opens the second cross tab.
    CrossRowCount = count;
    if (run.failed()) {
        // TMP2 keeps what the last good Show wrote.
        pellmor::ui::recordStep(pellmor::ui::failedStepEntry("cross tab", workspace_, query, run.failure, started));
        showWaitLabel(false);
        Pellmor->PlaySound();
        pellmor::ui::reportFailedStep(pellmor::ui::kCrossTabFailed, run.failure);
        // Export and Complete DS stay off from the start of this handler.
        setEnabledNow(ButtonShow, true);
        setEnabledNow(ButtonOK, true);
        return;
    }
    // Cleared only after a successful run, so that a shorter result leaves none of the previous
    // Show's installations behind.
    workspace_.AnlagenTMP2.clearAll();
    auto& scratch = DbAccess->ADODataSetP3;
    const pellmor::ui::ScratchStep step = pellmor::ui::runScratchStep(
        {"cross tab", workspace_, query, started, result, count, workspace_.AnlagenTMP2, scratch, "TMP2"});
    if (step.trailRefusal) {
        // An unrecorded result is not shown.
        pellmor::data::ignoringErrors("close the unrecorded cross tab", [&result] { result.close(); });
        // With the count at 0, F1 does nothing and Export stays off, as after an empty result.
        CrossRowCount = 0;
        pellmor::ui::repaintNow(DBGridCross);
        showWaitLabel(false);
        Pellmor->PlaySound();
        pellmor::ui::reportFailedStep(pellmor::ui::kCrossTabFailed, *step.trailRefusal);
        setEnabledNow(ButtonShow, true);
        setEnabledNow(ButtonOK, true);
        return;
    }
    if (step.cutOff)
        warning = pellmor::data::kInstallationCutOff.warning;
    if (!step.unwrittenReport.isEmpty()) {
        // One report for the whole run, not one box per row.
        Pellmor->PlaySound();
        // Zeroing the count drops the completion notice and leaves Export and Complete DS off.
        count = 0;
        // An inactive scratch dataset means TMP2 could not be opened at all, so that is reported
        // in place of the step's report.
        if (!scratch.isActive())
            desktop().noticeBox("TMP2 does not exist.");
        else
            desktop().errorBox(step.unwrittenReport);
    }

    showWaitLabel(false);
    Pellmor->PlaySound();
    if (count > 0)
        desktop().noticeBox("Cross Tab. completed. " + warning);
    setEnabledNow(ButtonShow, true);
    setEnabledNow(ButtonOK, true);
    setEnabledNow(ButtonDown, count > 0);
    setEnabledNow(ButtonAll, count > 0);
}

void TCrossTab::ButtonDownClick()
{
    for (QPushButton* button : {ButtonShow, ButtonOK, ButtonDown, ButtonAll})
        setEnabledNow(button, false);
    showWaitLabel(true);
    // Passing false reports a failed export before the grid is repainted.
    pellmor::ui::exportGridForButton(workspace_, DBGridCross, LabelWarten, false);
    setEnabledNow(ButtonShow, true);
    setEnabledNow(ButtonOK, true);
    setEnabledNow(ButtonDown, CrossRowCount > 0);
    setEnabledNow(ButtonAll, true);
    showWaitLabel(false);
}

void TCrossTab::ButtonOKClick()
{
    for (QPushButton* button : {ButtonShow, ButtonOK, ButtonDown, ButtonAll})
        setEnabledNow(button, false);
    showWaitLabel(false);
    // Closed so the next opening starts with an empty grid.
    ignoringErrors("close the cross tab", [] { DbAccess->ADODataSetObj2.close(); });
    done(QDialog::Accepted);
}

// Keeps all four buttons off and the wait label showing while the modal dialog is up. With no
// dialog, only the buttons change.
void TCrossTab::openFollowUp(pellmor::ui::Form* dialog, bool repaintGrid)
{
    setEnabledNow(ButtonShow, false);
    setEnabledNow(ButtonOK, false);
    setEnabledNow(ButtonDown, false);
    showWaitLabel(true);
    setEnabledNow(ButtonAll, false);
    try {
        if (dialog)
            desktop().showModal(*dialog);
    } catch (const std::exception& e) {
        // An exception from the modal dialog is logged under that dialog's object name and not
        // rethrown, so the buttons below still come back on.
        pellmor::data::logIgnoredError(dialog->objectName().toStdString(), e);
        showWaitLabel(false);
    }
    if (repaintGrid)
        pellmor::ui::repaintNow(DBGridCross);
    setEnabledNow(ButtonShow, true);
    setEnabledNow(ButtonOK, true);
    // Export comes back on only with rows, while Complete DS always comes back on.
    setEnabledNow(ButtonDown, CrossRowCount > 0);
    showWaitLabel(false);
    setEnabledNow(ButtonAll, true);
}

// The grid is repainted after the related-data dialog closes. F1 does not ask for this repaint.
void TCrossTab::ButtonAllClick() { openFollowUp(FormRelData, true); }

void TCrossTab::Action1Execute()
{
    // F1 has no effect before a Show that returned rows.
    if (CrossRowCount <= 0)
        return;
    // FormCross2 may be null here, in which case only the buttons are toggled.
    openFollowUp(FormCross2, false);
}
