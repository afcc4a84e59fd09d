// The cross-tab dialog: it runs the auditor's query of konf1.txt over the
// selected table, shows the result, and keeps the installations of the result
// in the scratch table TMP2.
#pragma once

#include "ui/Workspace.h"
#include "ui/kit/Form.h"
#include "ui/kit/HiddenMemo.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace pellmor::data {
class DBGrid;
}

class TCrossTab : public pellmor::ui::Form {
    Q_OBJECT

public:
    explicit TCrossTab(pellmor::ui::Workspace& workspace, QWidget* parent = nullptr);
    ~TCrossTab() override;

    QPushButton* ButtonOK;
    QFrame* Panel1;
    QLabel* LabelWarten;
    QPushButton* ButtonShow;
    pellmor::data::DBGrid* DBGridCross;
    QPushButton* ButtonDown;
    pellmor::ui::HiddenMemo* Memo1;
    QPushButton* ButtonAll;
    QAction* Action1;
    QLabel* LabelF1;

    // The record count of the last Show before the cut-off; 0 after each opening.
    int CrossRowCount = 0;

    void FormShow() override;
    void ButtonOKClick();
    void ButtonShowClick();
    void ButtonDownClick();
    void ButtonAllClick();
    void Action1Execute();

private:
    void buildControls();
    void setRunButtons(bool enabled);
    void showWaitLabel(bool shown);
    // Opens the download or the second cross tab on top of this dialog.
    void openFollowUp(pellmor::ui::Form* dialog, bool repaintGrid);
    pellmor::ui::Workspace& workspace_;
};

extern TCrossTab* CrossTab;
