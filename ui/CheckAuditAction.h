// The check dialog, the program's working window: the meter-reading types, the
// data tables to pick from, the check run, the readings of one installation,
// and the way to the cross-tab dialogs and the spreadsheet export.
#pragma once

#include "check/TextSlots.h"
#include "data/CutOffs.h"
#include "export/DownloadRows.h"
#include "ui/Workspace.h"
#include "ui/kit/Form.h"
#include "ui/kit/ListBox.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace pellmor::data {
class DBGrid;
class FieldLink;
} // namespace pellmor::data

class TCheckAuditAction : public pellmor::ui::Form {
    Q_OBJECT

public:
    explicit TCheckAuditAction(pellmor::ui::Workspace& workspace, QWidget* parent = nullptr);
    ~TCheckAuditAction() override;

    QFrame* PanelMassnahmenpflegenundanzeigen;
    QLabel* Label1;
    pellmor::data::DBGrid* DBGrid1;
    QLabel* Label13;
    pellmor::ui::ListBox* ListBox2;
    QListWidget* ListBox1;
    QLabel* Label14;
    QLabel* Label12;
    QLabel* Label10;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label11;
    QLabel* Label6;
    QLabel* Label8;
    QLabel* Label7;
    QLabel* Label9;
    QPushButton* ButtonCheck;
    QLineEdit* DBEditANLAGE;
    QPushButton* ButtonCross;
    QPushButton* ButtonDetails;
    QLineEdit* DBEditANLAGE1;
    pellmor::data::DBGrid* DBGrid2;
    pellmor::data::DBGrid* DBGrid3;
    QFrame* Panel1;
    QLabel* LabelWarten;
    QPushButton* ButtonDown;
    QPushButton* ButtonOK;
    QAction* Action1;

    // The record count of the last check query, not capped.
    int CheckRowCount = 0;
    // The stores of the workspace, under the names the dialog knows them by.
    pellmor::check::TextSlots& AnlagenTMP1;
    pellmor::check::TextSlots& AnlagenTMP2;
    pellmor::exporting::DownloadRows& RelDataRows;

    static constexpr int kInstallationCutOff = pellmor::data::kInstallationCutOff.rows;

    void FormShow() override;
    void ButtonOKClick();
    void ButtonCheckClick();
    void ButtonDownClick();
    // The grid export every dialog's "Grid2Excel" makes (ui/GridToExcel.h).
    void DBGridToExcel(pellmor::data::DBGrid* Grid, int FirstColumn, int FirstRow);
    void ListBox2Click();
    void Action1Execute();
    void DBEditANLAGEChange();
    void DBGrid2CellClick();
    void ButtonDetailsClick();
    void DBGrid3CellClick();
    void ButtonCrossClick();

private:
    void buildControls();
    void connectHandlers();
    [[noreturn]] void fatalExit(const char* message);
    void showWaitLabel(bool shown);
    void disableFiveButtons();
    // After F1, the cross tab and the export: the buttons usable again,
    // Grid2Excel off until the next click into the details.
    void releaseButtons();
    bool tableSelected() const;
    // The table the steps work on, in the workspace; the label shows it.
    void selectTable(const QString& table);

    pellmor::ui::Workspace& workspace_;
    pellmor::data::FieldLink* anlageLink_;
    pellmor::data::FieldLink* anlageDetailsLink_;
};

extern TCheckAuditAction* CheckAuditAction;
