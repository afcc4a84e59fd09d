// The wait window: a picture asking the auditor, in German, to wait while the
// integrity of the database is checked. It is made at start and kept hidden.
#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <string_view>

class TShowWait : public QWidget {
    Q_OBJECT

public:
    explicit TShowWait(QWidget* parent = nullptr);
    ~TShowWait() override;

    QLabel* ImageShowWait;
    QTimer* Timer2;

    void FormCreate();
    void Timer2Timer();

    // The picture the window carries, a 250 x 80 baseline JPEG.
    static std::string_view pictureBytes();
    // Shows the picture; a picture that cannot be decoded leaves the control empty.
    void loadPicture(std::string_view jpeg);
};

extern TShowWait* ShowWait;
