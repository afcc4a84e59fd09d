// The check dialog, the program's working window: the meter-reading types, the
// data tables to pick from, the check run, the readings of one installation,
// and the way to the cross-tab dialogs and the spreadsheet export.
#pragma once

#include "kit/Form.h"
#include "kit/ListBox.h"
#include "check/TextSlots.h"
#include "data/CutOffs.h"
#include "export/DownloadRows.h"
#include "export/XlsxSpreadsheet.h"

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
    explicit TCheckAuditAction(QWidget* parent = nullptr);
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
    // The installations of the last check run, written into TMP1.
    pellmor::check::TextSlots AnlagenTMP1{kInstallationSlots};
    // The cross tab's staging list of installations for TMP2.
    pellmor::check::TextSlots AnlagenTMP2{kInstallationSlots};

    // The records of the last related-data download.
    pellmor::exporting::DownloadRows RelDataRows;

    static constexpr int kInstallationCutOff = pellmor::data::kInstallationCutOff.rows;
    static constexpr int kInstallationSlots = kInstallationCutOff + 1;

    void FormShow() override;
    void ButtonOKClick();
    void ButtonCheckClick();
    void ButtonDownClick();
    // Copies the rows of the grid's dataset into a new workbook of the
    // spreadsheet application, with a second sheet naming the grid's dialog,
    // the selected table, the reading type and the dataset's query. Does
    // nothing when the grid shows no open dataset; throws when the export fails.
    void DBGridToExcel(pellmor::data::DBGrid* Grid, int FirstColumn, int FirstRow);
    // The export of a dialog's "Grid2Excel" button: the grid from column A and
    // row 1 on; a failure hides the dialog's wait label and is reported in an
    // error box. The grid is repainted before or after that report.
    void exportForButton(pellmor::data::DBGrid* grid, QLabel* waitLabel, bool repaintBeforeReport);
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

    void reportUnwrittenRows(const char* table, int failed, int total, const std::string& reason);

    pellmor::data::FieldLink* anlageLink_;
    pellmor::exporting::XlsxConnector spreadsheet_;
    pellmor::data::FieldLink* anlageDetailsLink_;
};

extern TCheckAuditAction* CheckAuditAction;
