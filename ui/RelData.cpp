/*
 * The related-data dialog's handlers. FormShow resets the scope to TMP2 and empties the
 * workspace's download rows. The download button runs the scope's download query for the selected
 * table through rerunOverOwnScratch, keeps up to the cut-off rows in the workspace, writes them to
 * a file in the download directory and records the step in the audit trail. While a step runs, its
 * buttons are disabled and the wait label is shown; they are restored on every path out of a step.
 */
#include "ui/RelData.h"

#include "data/QueryRun.h"
#include "engines/IgnoredErrors.h"
#include "export/Download.h"
#include "export/DownloadRows.h"
#include "export/UnwrittenDownload.h"
#include "ui/CrossTab.h"
#include "ui/DbAccess.h"
#include "ui/GridToExcel.h"
#include "ui/Pellmor.h"
#include "ui/ScratchReads.h"
#include "ui/StepFailure.h"
#include "ui/StepTrail.h"
#include "ui/kit/Anchors.h"
#include "ui/kit/Controls.h"
#include "ui/kit/DBGrid.h"
#include "ui/kit/Desktop.h"
#include "ui/kit/HandlerGuard.h"


// Set by the constructor; the destructor clears it only while it still points at this dialog.
TFormRelData* FormRelData = nullptr;

using pellmor::exporting::DownloadRows;
using pellmor::ui::desktop;
using pellmor::ui::guarded;
using pellmor::data::ignoringErrors;
using pellmor::ui::setEnabledNow;
using pellmor::ui::setVisibleNow;

TFormRelData::TFormRelData(pellmor::ui::Workspace& workspace, QWidget* parent)
    : Form("FormRelData", QSize(299, 119), parent), workspace_(workspace)
{
    FormRelData = this;
    setWindowTitle("Rel. Data");
    buildControls();
    // Each click runs inside guarded, so an exception from a handler does not leave the event
    // loop.
    connect(ButtonOK, &QPushButton::clicked, this, [this] { guarded([this] { ButtonOKClick(); }); });
    connect(ButtonShow, &QPushButton::clicked, this, [this] { guarded([this] { ButtonShowClick(); }); });
    connect(ButtonDown, &QPushButton::clicked, this, [this] { guarded([this] { ButtonDownClick(); }); });
}

TFormRelData::~TFormRelData()
{
    if (FormRelData == this)
        FormRelData = nullptr;
}

void TFormRelData::buildControls()
{
    Label1 = pellmor::ui::makeLabel(this, "Label1", "Download of Target Table:", {16, 8});
    ButtonShow = pellmor::ui::makeButton(this, "ButtonShow", "&Download", {16, 32, 75, 25});

    // Item 0 is all data (TMP1) and item 1 is the reduced scope (TMP2); ButtonShowClick maps the
    // checked item to these tables.
    RG1 = new QGroupBox("Scope:", this);
    RG1->setObjectName("RG1");
    RG1->setGeometry(152, 8, 129, 57);
    auto* group = new QButtonGroup(RG1);
    const char* items[2] = {"... all data   (TMP1)", "... reduced (TMP2)"};
    for (int i = 0; i < 2; ++i) {
        RG1Items[i] = new QRadioButton(items[i], RG1);
        RG1Items[i]->setObjectName(QString("RG1Item%1").arg(i));
        RG1Items[i]->setGeometry(8, 16 + i * 18, 117, 17);
        group->addButton(RG1Items[i], i);
    }

    // The export button starts hidden; its handler exports DBGrid1, the grid that is never shown.
    ButtonDown = pellmor::ui::makeExportButton(this, {192, 61, 89, 25});
    ButtonDown->hide();
    Panel1 = pellmor::ui::makeSeparator(this, {-73, 76, 993, 2});
    ButtonOK = pellmor::ui::makeButton(this, "ButtonOK", "&OK", {208, 85, 75, 25});
    LabelWarten = pellmor::ui::makeWaitLabel(this, {8, 95});
    using namespace pellmor::ui;
    anchor(RG1, AnchorTopRight);
    anchor(Panel1, AnchorLeft | AnchorRight | AnchorBottom);
    anchor(ButtonOK, AnchorBottomRight);
    anchor(LabelWarten, AnchorBottomLeft);

    // Bound to no data source and outside the window: never seen.
    DBGrid1 = new pellmor::data::DBGrid("DBGrid1", this);
    DBGrid1->setGeometry(16, 176, 801, 57);
    QStringList columns;
    // The grid's fixed columns are the download's field names, in the order DownloadRows gives
    // them.
    for (std::string_view field : DownloadRows::fieldNames())
        columns << QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
    DBGrid1->setFixedColumns(columns);
    DBGrid1->hide();

    setTabOrder(ButtonShow, RG1Items[0]);
    setTabOrder(RG1Items[0], RG1Items[1]);
    setTabOrder(RG1Items[1], ButtonOK);
}

// Gives -1 when neither button is checked, which ButtonShowClick treats like item 0 (all data).
int TFormRelData::itemIndex() const { return RG1Items[0]->isChecked() ? 0 : RG1Items[1]->isChecked() ? 1 : -1; }

// No range check: index must be 0 or 1.
void TFormRelData::setItemIndex(int index) { RG1Items[index]->setChecked(true); }

void TFormRelData::setButtons(bool enabled)
{
    setEnabledNow(ButtonOK, enabled);
    setEnabledNow(ButtonDown, enabled);
    setEnabledNow(ButtonShow, enabled);
}

// Each showing starts over: reduced scope, no rows counted or kept, and export disabled. A
// download dataset left open by an earlier run is closed, with any error only logged.
void TFormRelData::FormShow()
{
    RelRowCount = 0;
    ScopeTag = "red";
    ScopeTable = "TMP2";
    setItemIndex(1);
    setWindowTitle("Rel. Data of " + workspace_.selectedTable);
    workspace_.RelDataRows.clear();
    setEnabledNow(ButtonShow, true);
    setEnabledNow(ButtonOK, true);
    setEnabledNow(ButtonDown, false);
    if (CrossTab)
        setVisibleNow(CrossTab->LabelWarten, false);
    setVisibleNow(LabelWarten, false);
    ignoringErrors("close the download", [] { DbAccess->ADODataSetP2.close(); });
}

void TFormRelData::ButtonShowClick()
{
    const auto started = std::chrono::steady_clock::now();
    QString warning;
    const std::string table = workspace_.selectedTable.toStdString();
    // For example, itemIndex 1 gives tag "red" and table TMP2; both 0 and -1 give "all" and TMP1.
    if (itemIndex() == 1) {
        ScopeTag = "red";
        ScopeTable = "TMP2";
    } else {
        ScopeTag = "all";
        ScopeTable = "TMP1";
    }
    const std::filesystem::path directory = pellmor::exporting::downloadDirectory();
    // The file name is built from the selected table and the scope tag, so the two scopes of one
    // table write different files.
    const std::filesystem::path target =
        directory / pellmor::exporting::downloadFileName(table, ScopeTag.toStdString());

    setVisibleNow(LabelWarten, true);
    setButtons(false);
    if (CrossTab)
        setVisibleNow(CrossTab->LabelWarten, false);

    auto& download = DbAccess->ADODataSetP2;
    // Rows beyond the cut-off are counted, not kept.
    download.setRowLimit(DownloadRows::kCutOff);
    const std::string query = pellmor::exporting::downloadQuery(ScopeTable.toStdString(), table);
    // The installations are those this copy's check or cross tab wrote, not
    // another run's that rewrote the scratch table since.
    const pellmor::ui::ScratchQueryRun read = pellmor::ui::rerunOverOwnScratch(workspace_, download, query, [this] {
        // The rows of an earlier download go before the next are fetched:
        // the program never holds two downloads at once.
        workspace_.RelDataRows.clear();
    });
    const pellmor::data::QueryRun& run = read.run;
    RelRowCount = run.count;
    // On failure the kept rows are cleared and no file is written. A failed entry with the
    // unwritten-file note goes to the trail, then the label is hidden, the beep plays, the error
    // is reported and the buttons come back.
    if (run.failed()) {
        workspace_.RelDataRows.clear();
        // No file is written: the previous download stays as it was.
        const std::string failure = run.failure + "\n" + pellmor::exporting::unwrittenDownloadNote(target);
        pellmor::ui::recordStep(pellmor::ui::failedStepEntry("download", workspace_, query, failure, started));
        setVisibleNow(LabelWarten, false);
        Pellmor->PlaySound();
        pellmor::ui::reportFailedStep(pellmor::ui::kDownloadFailed, failure);
        setButtons(true);
        return;
    }
    // Moves to the first row only when rows were counted; an error here is only logged.
    if (RelRowCount > 0)
        ignoringErrors("first download row", [&] { download.first(); });

    // n is the number of rows kept. For example, a count of kCutOff + 5 gives n = kCutOff; the
    // entry is then marked as cut, and the cut-off warning is added to the completion notice.
    int n = RelRowCount;
    if (n > DownloadRows::kCutOff) {
        n = DownloadRows::kCutOff;
        warning = pellmor::data::kDownloadCutOff.warning;
    }
    pellmor::data::HistoryEntry step = pellmor::ui::stepEntry("download", workspace_, query,
                                                              download, RelRowCount, RelRowCount > n, started);
    // The scratch digests taken by rerunOverOwnScratch go into the entry, so the trail states
    // which rows of TMP1 or TMP2 were read.
    step.scratchDigest = read.digests;
    DownloadRows& rows = workspace_.RelDataRows;
    // The rows are copied from the dataset's snapshot before the dataset is closed on the next
    // line.
    rows.fill(download.sharedSnapshot(), n);
    ignoringErrors("close the download", [&] { download.close(); });

    std::string failure;
    // With zero rows no file is written. The step is still recorded, and no notice is shown.
    if (n > 0) {
        try {
            step.recordFile(target.string(), pellmor::exporting::writeDownloadFile(target, rows));
        } catch (const pellmor::exporting::DownloadError& e) {
            failure = std::string(e.what()) + "\n" + pellmor::exporting::unwrittenDownloadNote(target);
            step.fail(failure);
            pellmor::data::logIgnoredError("the download file", e);
        }
    }
    step.duration = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    // A failed entry is only recorded. A successful one goes through recordShownStep, which
    // returns a reason when the trail refuses it.
    if (step.failed()) {
        pellmor::ui::recordStep(step);
    } else if (const std::optional<std::string> refusal = pellmor::ui::recordShownStep(step)) {
        // A file the trail does not know of is not left for the auditor.
        failure = *refusal;
        // The note is added only when the removal succeeded; a failed removal is logged and the
        // refusal is reported alone.
        if (n > 0 && ignoringErrors("remove the unrecorded download", [&] { std::filesystem::remove(target); }))
            failure += "\nThe file " + target.filename().string() + " was removed: the trail does not record it.";
    }
    setVisibleNow(LabelWarten, false);
    Pellmor->PlaySound();
    // Either the failure is reported, or, when rows were written, the notice names the directory.
    if (!failure.empty())
        pellmor::ui::reportFailedStep(pellmor::ui::kDownloadFailed, failure);
    else if (n > 0)
        desktop().noticeBox("Download completed, have a look to " + QString::fromStdString(directory.string()) + "/ . "
                            + warning);
    setButtons(true);
}

// All three buttons are disabled before the dialog closes as accepted, so no further click is
// taken during the close.
void TFormRelData::ButtonOKClick()
{
    setEnabledNow(ButtonOK, false);
    setEnabledNow(ButtonDown, false);
    setEnabledNow(ButtonShow, false);
    done(QDialog::Accepted);
}

void TFormRelData::ButtonDownClick()
{
    setButtons(false);
    setVisibleNow(LabelWarten, true);
    // exportGridForButton reports its own failure and hides the label; false asks for the grid to
    // be repainted after that report.
    pellmor::ui::exportGridForButton(workspace_, DBGrid1, LabelWarten, false);
    setButtons(true);
    setVisibleNow(LabelWarten, false);
}
