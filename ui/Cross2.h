// The second related cross tab: runs the auditor's query of konf2.txt, which
// follows up the installations the cross tab left in TMP2, in a wide grid.
#pragma once

#include "ui/Workspace.h"
#include "ui/kit/Form.h"
#include "ui/kit/HiddenMemo.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace pellmor::data {
class DBGrid;
}

class TFormCross2 : public pellmor::ui::Form {
    Q_OBJECT

public:
    explicit TFormCross2(pellmor::ui::Workspace& workspace, QWidget* parent = nullptr);
    ~TFormCross2() override;

    QPushButton* ButtonOK;
    QPushButton* ButtonShow;
    pellmor::ui::HiddenMemo* Memo1;
    QLabel* LabelWarten;
    QFrame* Panel1;
    pellmor::data::DBGrid* DBGrid1;
    QPushButton* ButtonDown;

    // The record count of the last Show; 0 after each opening.
    int Cross2RowCount = 0;

    void FormShow() override;
    void ButtonOKClick();
    void ButtonShowClick();
    void ButtonDownClick();

private:
    void buildControls();
    pellmor::ui::Workspace& workspace_;
};

extern TFormCross2* FormCross2;
