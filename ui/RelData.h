// The related-data dialog: downloads the readings of the installations in TMP1
// or TMP2, joined with the texts of both codes, to a semicolon-separated file
// in the user's download directory.
#pragma once

#include "ui/Workspace.h"
#include "ui/kit/Form.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace pellmor::data {
class DBGrid;
}

class TFormRelData : public pellmor::ui::Form {
    Q_OBJECT

public:
    explicit TFormRelData(pellmor::ui::Workspace& workspace, QWidget* parent = nullptr);
    ~TFormRelData() override;

    QLabel* Label1;
    QPushButton* ButtonShow;
    QGroupBox* RG1;
    QRadioButton* RG1Items[2];
    QPushButton* ButtonDown;
    QFrame* Panel1;
    QPushButton* ButtonOK;
    QLabel* LabelWarten;
    pellmor::data::DBGrid* DBGrid1;

    int RelRowCount = 0;
    QString ScopeTag = "red";
    QString ScopeTable = "TMP2";

    // The selected item of the radio group RG1.
    int itemIndex() const;
    void setItemIndex(int index);

    void FormShow() override;
    void ButtonOKClick();
    void ButtonDownClick();
    void ButtonShowClick();

private:
    void buildControls();
    void setButtons(bool enabled);
    pellmor::ui::Workspace& workspace_;
};

extern TFormRelData* FormRelData;
