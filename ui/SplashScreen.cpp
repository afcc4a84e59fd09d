/*
 * Builds the splash window, a 319-pixel-wide tool window only one pixel high, so that just its
 * caption bar shows. FormCreate centres it on the primary screen and shows it as soon as it is
 * made. Its 4.5-second timer starts in the constructor, and the first timeout hides the window and
 * stops the timer, so the window is seen once.
 */
#include "ui/SplashScreen.h"

#include "ui/kit/HandlerGuard.h"

#include <QGuiApplication>
#include <QScreen>

TSplashScreen* SplashScreen = nullptr;

TSplashScreen::TSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    SplashScreen = this;
    setObjectName("SplashScreen");
    setWindowTitle("Please, wait a moment (max. 3-5 min.)...");
    setFixedSize(319, 1); // only the caption bar is seen

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(rect());
    Image1->setScaledContents(true);
    Image1->setAlignment(Qt::AlignCenter);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(4500);
    connect(Timer1, &QTimer::timeout, this, [this] { pellmor::ui::guarded([this] { Timer1Timer(); }); });
    Timer1->start();
    FormCreate();
}

TSplashScreen::~TSplashScreen()
{
    if (SplashScreen == this)
        SplashScreen = nullptr;
}

void TSplashScreen::FormCreate()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
}

void TSplashScreen::Timer1Timer()
{
    hide();
    Timer1->stop();
}
