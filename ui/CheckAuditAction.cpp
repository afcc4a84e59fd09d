/*
 * Builds the dialog that checks a selected data table by type of meter reading and decides which
 * of its five buttons may be pressed. The constructor lays out grids bound to DbAccess data
 * sources and wires each handler through guarded; FormShow clears the workspace's scratch tables
 * and rows, reruns the query of types and fills the table lists, ending the process when either is
 * empty. The selected table, the installation copied into the hidden edits by the field links, and
 * CheckRowCount decide which buttons are enabled; longer actions disable all five first and
 * release them afterwards. The global CheckAuditAction points at the live form.
 */
#include "ui/CheckAuditAction.h"

#include "ui/GridToExcel.h"

#include "check/DataTables.h"
#include "config/StartupMessages.h"
#include "data/QueryRun.h"
#include "data/bind/FieldLink.h"
#include "engines/IgnoredErrors.h"
#include "ui/Cross2.h"
#include "ui/DbAccess.h"
#include "ui/Pellmor.h"
#include "ui/kit/Anchors.h"
#include "ui/kit/Controls.h"
#include "ui/kit/DBGrid.h"
#include "ui/kit/Desktop.h"
#include "ui/kit/HandlerGuard.h"


// Cleared by the destructor only while it still points at that form, so destroying an older form
// leaves a newer one registered.
TCheckAuditAction* CheckAuditAction = nullptr;

using namespace pellmor::ui;
using pellmor::ui::desktop;
using pellmor::ui::guarded;
using pellmor::data::ignoringErrors;
using pellmor::ui::setCaptionNow;
using pellmor::ui::setEnabledNow;

namespace {

void colour(QLabel* label, const char* css) { label->setStyleSheet(css); }

// adjustSize after the font change makes the label fit the underlined text.
void underline(QLabel* label)
{
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->adjustSize();
}

} // namespace

// buildControls must run before connectHandlers, which connects to the widgets and field links it
// creates.
TCheckAuditAction::TCheckAuditAction(pellmor::ui::Workspace& workspace, QWidget* parent)
    : Form("CheckAuditAction", QSize(786, 588), parent),
      AnlagenTMP1(workspace.AnlagenTMP1),
      AnlagenTMP2(workspace.AnlagenTMP2),
      RelDataRows(workspace.RelDataRows),
      workspace_(workspace)
{
    CheckAuditAction = this;
    setWindowTitle("Check Type of Meter Reading (ABLESTYP)");
    buildControls();
    connectHandlers();
}

TCheckAuditAction::~TCheckAuditAction()
{
    if (CheckAuditAction == this)
        CheckAuditAction = nullptr;
}

void TCheckAuditAction::buildControls()
{
    auto* panel = new QFrame(this);
    PanelMassnahmenpflegenundanzeigen = panel;
    panel->setObjectName("PanelMassnahmenpflegenundanzeigen");
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setGeometry(8, 8, 769, 577);

    const char* maroon = "color: #800000;";
    Label1 = makeLabel(panel, "Label1", "Type of Meter Reading:", {8, 8});
    colour(Label1, maroon);
    DBGrid1 = new pellmor::data::DBGrid("DBGrid1", panel);
    DBGrid1->setGeometry(8, 24, 320, 120);
    DBGrid1->setAccessibleName("Types of meter reading");
    DBGrid1->setFixedColumns({"ABLESART", "TEXT40"});
    // DbAccess must exist before the form is built, since the grids and field links take its data
    // sources.
    DBGrid1->setDataSource(&DbAccess->DataSourceMassnahmen);

    Label13 = makeLabel(panel, "Label13", "Data Tables => select one:", {336, 8});
    colour(Label13, maroon);
    ListBox2 = new pellmor::ui::ListBox("ListBox2", panel);
    ListBox2->setAccessibleName("Data tables");
    ListBox2->setGeometry(336, 24, 201, 105);
    // The hidden ListBox1 holds every table name; ListBox2 offers only the subset that
    // checkableTables returns.
    ListBox1 = new QListWidget(panel);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setAccessibleName("All tables");
    ListBox1->setGeometry(696, 8, 33, 25);
    ListBox1->hide();

    Label14 = makeLabel(panel, "Label14", "Selected Table:", {336, 132});
    Label12 = makeLabel(panel, "Label12", "", {416, 132});
    Label12->setAccessibleDescription("Selected table");
    colour(Label12, "color: #008000;");
    setBold(Label12);

    Label10 = makeLabel(panel, "Label10", "Raw Table:", {552, 24});
    underline(Label10);
    Label2 = makeLabel(panel, "Label2", "Start:", {552, 40});
    Label3 = makeLabel(panel, "Label3", ":/.", {592, 40});
    Label3->setAccessibleDescription("Start of check");
    Label4 = makeLabel(panel, "Label4", "Stop:", {552, 56});
    Label5 = makeLabel(panel, "Label5", "./.", {592, 56});
    Label5->setAccessibleDescription("Stop of check");
    Label11 = makeLabel(panel, "Label11", "Details Table:", {552, 80});
    underline(Label11);
    Label6 = makeLabel(panel, "Label6", "Start Details:", {552, 96});
    Label8 = makeLabel(panel, "Label8", ":/.", {616, 96});
    Label8->setAccessibleDescription("Start of details");
    Label7 = makeLabel(panel, "Label7", "Stop Details:", {552, 112});
    Label9 = makeLabel(panel, "Label9", "./.", {616, 112});
    Label9->setAccessibleDescription("Stop of details");

    ButtonCheck = makeButton(panel, "ButtonCheck", "&Check", {8, 152, 75, 25});
    // Hidden and read-only, it holds the ANLAGE of DataSourceDyn1's current row; its text is what
    // enables Details and the cross tab.
    DBEditANLAGE = new QLineEdit(panel);
    DBEditANLAGE->setObjectName("DBEditANLAGE");
    DBEditANLAGE->setAccessibleName("Current installation");
    DBEditANLAGE->setGeometry(88, 152, 81, 21);
    DBEditANLAGE->setReadOnly(true);
    DBEditANLAGE->hide();
    ButtonCross = makeButton(panel, "ButtonCross", "&Cross Tab.", {590, 152, 75, 25});
    ButtonDetails = makeButton(panel, "ButtonDetails", "&Details", {688, 152, 75, 25});
    // The same mirror for DataSourceDyn2, filled by anlageDetailsLink_.
    DBEditANLAGE1 = new QLineEdit(panel);
    DBEditANLAGE1->setObjectName("DBEditANLAGE1");
    DBEditANLAGE1->setAccessibleName("Current installation of the details");
    DBEditANLAGE1->setGeometry(648, 128, 81, 21);
    DBEditANLAGE1->setReadOnly(true);
    DBEditANLAGE1->hide();

    DBGrid2 = new pellmor::data::DBGrid("DBGrid2", panel);
    DBGrid2->setGeometry(8, 184, 97, 345);
    DBGrid2->setAccessibleName("Installations found");
    DBGrid2->setFixedColumns({"ANLAGE"});
    DBGrid2->setDataSource(&DbAccess->DataSourceDyn1);
    DBGrid3 = new pellmor::data::DBGrid("DBGrid3", panel);
    DBGrid3->setGeometry(112, 184, 649, 345);
    DBGrid3->setAccessibleName("Readings of the installation");
    DBGrid3->setFixedColumns({"ANLAGE", "SPARTE", "ABLBELNR", "ABLESTYP", "ISTABLART", "TEXT40"});
    DBGrid3->setDataSource(&DbAccess->DataSourceDyn2);

    Panel1 = makeSeparator(panel, {0, 536, 993, 2});
    LabelWarten = makeWaitLabel(panel, {8, 552});
    ButtonDown = makeExportButton(panel, {344, 544, 89, 25});
    ButtonOK = makeButton(panel, "ButtonOK", "&OK", {688, 544, 73, 25});
    setDefaultButton(ButtonOK);

    using namespace pellmor::ui;
    // The panel and DBGrid3 stretch with the form; the grid of installations grows only in height,
    // and the buttons at the bottom keep their edges.
    anchor(panel, AnchorAll);
    for (QWidget* button : {ButtonCross, ButtonDetails})
        anchor(button, AnchorTopRight);
    anchor(DBGrid2, AnchorLeft | AnchorTop | AnchorBottom);
    anchor(DBGrid3, AnchorAll);
    anchor(Panel1, AnchorLeft | AnchorRight | AnchorBottom);
    anchor(LabelWarten, AnchorBottomLeft);
    anchor(ButtonDown, AnchorBottom);
    anchor(ButtonOK, AnchorBottomRight);

    // F1 runs Action1Execute, which opens the second cross tab.
    Action1 = makeF1Action(this);

    setTabOrder(DBGrid1, ListBox2);
    setTabOrder(ListBox2, ButtonCheck);
    setTabOrder(ButtonCheck, ButtonCross);
    setTabOrder(ButtonCross, ButtonDetails);
    setTabOrder(ButtonDetails, DBGrid2);
    setTabOrder(DBGrid2, DBGrid3);
    setTabOrder(DBGrid3, ButtonDown);
    setTabOrder(ButtonDown, ButtonOK);

    // Their changed signals are connected in connectHandlers.
    anlageLink_ = new pellmor::data::FieldLink(DbAccess->DataSourceDyn1, "ANLAGE", this);
    anlageDetailsLink_ = new pellmor::data::FieldLink(DbAccess->DataSourceDyn2, "ANLAGE", this);
}

void TCheckAuditAction::connectHandlers()
{
    connect(ButtonOK, &QPushButton::clicked, this, [this] { guarded([this] { ButtonOKClick(); }); });
    connect(ButtonCheck, &QPushButton::clicked, this, [this] { guarded([this] { ButtonCheckClick(); }); });
    connect(ButtonDown, &QPushButton::clicked, this, [this] { guarded([this] { ButtonDownClick(); }); });
    connect(ListBox2, &pellmor::ui::ListBox::Click, this, [this] { guarded([this] { ListBox2Click(); }); });
    connect(ButtonDetails, &QPushButton::clicked, this, [this] { guarded([this] { ButtonDetailsClick(); }); });
    connect(ButtonCross, &QPushButton::clicked, this, [this] { guarded([this] { ButtonCrossClick(); }); });
    connect(DBGrid3, &pellmor::data::DBGrid::cellClicked, this, [this] { guarded([this] { DBGrid3CellClick(); }); });
    connect(DBGrid2, &pellmor::data::DBGrid::cellClicked, this, [this] { guarded([this] { DBGrid2CellClick(); }); });
    connect(Action1, &QAction::triggered, this, [this] { guarded([this] { Action1Execute(); }); });
    // The text goes into the hidden edit before DBEditANLAGEChange runs, because that handler
    // reads the edit.
    connect(anlageLink_, &pellmor::data::FieldLink::changed, this, [this](const QString& text) {
        DBEditANLAGE->setText(text);
        guarded([this] { DBEditANLAGEChange(); });
    });
    connect(anlageDetailsLink_, &pellmor::data::FieldLink::changed, this, [this](const QString& text) {
        DBEditANLAGE1->setText(text);
        guarded([this] { DBEditANLAGEChange(); });
    });
}

void TCheckAuditAction::showWaitLabel(bool shown) { pellmor::ui::setVisibleNow(LabelWarten, shown); }

// OK goes off with the rest, so the dialog cannot be closed while an action runs.
void TCheckAuditAction::disableFiveButtons()
{
    for (QPushButton* button : {ButtonOK, ButtonCheck, ButtonDetails, ButtonCross, ButtonDown})
        setEnabledNow(button, false);
}

// Export is always off after a release, and Check needs a selected table.
void TCheckAuditAction::releaseButtons()
{
    // Details and the cross tab need a table and a current installation,
    // as after the check run: without them they could only fail.
    const bool installationShown = tableSelected() && !DBEditANLAGE->text().isEmpty();
    setEnabledNow(ButtonOK, true);
    setEnabledNow(ButtonCheck, tableSelected());
    setEnabledNow(ButtonDetails, installationShown);
    setEnabledNow(ButtonCross, installationShown);
    setEnabledNow(ButtonDown, false);
    showWaitLabel(false);
}

bool TCheckAuditAction::tableSelected() const { return !workspace_.selectedTable.isEmpty(); }

void TCheckAuditAction::selectTable(const QString& table)
{
    workspace_.selectedTable = table;
    setCaptionNow(Label12, table);
}

void TCheckAuditAction::DBGridToExcel(pellmor::data::DBGrid* Grid, int FirstColumn, int FirstRow)
{
    pellmor::ui::exportGrid(workspace_, Grid, FirstColumn, FirstRow);
}

// Exports DBGrid3 with the wait label shown, then recomputes the buttons from the table and
// installation.
void TCheckAuditAction::ButtonDownClick()
{
    disableFiveButtons();
    showWaitLabel(true);
    pellmor::ui::exportGridForButton(workspace_, DBGrid3, LabelWarten, true);
    releaseButtons();
}

// OK and Check go off before the error box so nothing more can start; errors in closing the
// connection are ignored, and the process then ends with code 0.
void TCheckAuditAction::fatalExit(const char* message)
{
    setEnabledNow(ButtonOK, false);
    setEnabledNow(ButtonCheck, false);
    desktop().errorBox(QString::fromUtf8(message));
    ignoringErrors("close the connection", [] { DbAccess->ADOConnection1.close(); });
    pellmor::ui::endProcess(0);
}

// Zeroing CheckRowCount and clearing the scratch tables and rows here discards any earlier check
// before the lists are filled again.
void TCheckAuditAction::FormShow()
{
    CheckRowCount = 0;
    AnlagenTMP1.clearAll();
    AnlagenTMP2.clearAll();
    RelDataRows.clear();
    Pellmor->Datumformat();
    setWindowTitle("Count of Meter Reading => " + workspace_.CheckTypeText);

    setEnabledNow(ButtonOK, true);
    setEnabledNow(ButtonCheck, true);
    setEnabledNow(ButtonDetails, false);
    ButtonCross->setVisible(true);
    setEnabledNow(ButtonCross, false);
    setEnabledNow(ButtonDown, false);
    selectTable({});
    showWaitLabel(false);
    setCaptionNow(Label3, "./.");
    setCaptionNow(Label5, "./.");

    DBGrid1->setColumnWidths({70, 180});
    DBGrid2->setColumnWidths({70});
    DBGrid3->setColumnWidths({70, 70, 70, 70, 70, 180});

    auto& types = DbAccess->ADODataSetMassnahmen;
    // No types at all ends the program through fatalExit.
    const int typeCount = pellmor::data::rerunQuery(types, types.commandText()).count;
    if (typeCount == 0)
        fatalExit(pellmor::messages::kNoTypes);

    ListBox1->clear();
    ListBox2->clear();
    std::vector<std::string> names;
    // Table names the engine cannot list count as no table at all.
    ignoringErrors("list the tables", [&] { names = DbAccess->ADOConnection1.tableNames(); });
    for (const std::string& name : names)
        ListBox1->addItem(QString::fromStdString(name));
    const std::vector<std::string> offered = pellmor::check::checkableTables(names);
    {
        // Signals of ListBox2 are blocked while it is filled, so adding items runs no handler.
        const QSignalBlocker quiet(ListBox2);
        for (const std::string& name : offered)
            ListBox2->addItem(QString::fromStdString(name));
    }
    if (offered.empty())
        fatalExit(pellmor::messages::kNoDataTables);

    // Check stays off until a table is picked in ListBox2Click.
    setEnabledNow(ButtonCheck, false);
}

// Both result data sets are closed and the selection cleared before a new table is taken, so an
// empty selection leaves no table and Check off.
void TCheckAuditAction::ListBox2Click()
{
    setEnabledNow(ButtonCheck, false);
    ignoringErrors("close the check result", [] { DbAccess->ADODataSetDyn1.close(); });
    ignoringErrors("close the details", [] { DbAccess->ADODataSetDyn2.close(); });
    selectTable({});
    const QList<QListWidgetItem*> selected = ListBox2->selectedItems();
    if (!selected.isEmpty())
        selectTable(selected.first()->text());
    if (tableSelected())
        setEnabledNow(ButtonCheck, true);
}

// The four start and stop labels go back to ./. before the dialog closes as accepted.
void TCheckAuditAction::ButtonOKClick()
{
    disableFiveButtons();
    for (QLabel* label : {Label3, Label5, Label8, Label9})
        setCaptionNow(label, "./.");
    done(QDialog::Accepted);
}

// The cross tab opens only with a table selected and FormCross2 present; its errors are swallowed
// and the buttons are released either way.
void TCheckAuditAction::Action1Execute()
{
    disableFiveButtons();
    showWaitLabel(true);
    if (tableSelected() && FormCross2)
        ignoringErrors("the second cross tab", [] { desktop().showModal(*FormCross2); });
    releaseButtons();
}

// Details and the cross tab follow whether an installation is shown; export is always turned off
// here.
void TCheckAuditAction::DBEditANLAGEChange()
{
    setEnabledNow(ButtonDetails, false);
    setEnabledNow(ButtonCross, false);
    setEnabledNow(ButtonDown, false);
    if (!DBEditANLAGE->text().isEmpty()) {
        setEnabledNow(ButtonDetails, true);
        setEnabledNow(ButtonCross, true);
    }
}

// Unlike DBEditANLAGEChange, Details also needs CheckRowCount above zero.
void TCheckAuditAction::DBGrid2CellClick()
{
    setEnabledNow(ButtonDetails, false);
    setEnabledNow(ButtonCross, false);
    setEnabledNow(ButtonDown, false);
    if (!DBEditANLAGE->text().isEmpty()) {
        setEnabledNow(ButtonDetails, CheckRowCount > 0);
        setEnabledNow(ButtonCross, true);
    }
}
