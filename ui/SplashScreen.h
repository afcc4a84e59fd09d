// The splash window: for the first 4.5 seconds of a run its caption bar tells
// the auditor that the program is busy and that its work can take minutes.
#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

class TSplashScreen : public QWidget {
    Q_OBJECT

public:
    explicit TSplashScreen(QWidget* parent = nullptr);
    ~TSplashScreen() override;

    QLabel* Image1;
    QTimer* Timer1;

    void FormCreate();
    void Timer1Timer();
};

extern TSplashScreen* SplashScreen;
