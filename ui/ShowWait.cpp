/*
 * Builds the wait window as a fixed 250 x 80 tool window that stays on top, centred on the primary
 * screen when there is one. Its label shows a JPEG decoded from bytes built into the program, and
 * its timer has a 3-second interval; the timer's timeout hides the window and stops the timer. The
 * constructor ends in FormCreate, which stops that timer and hides the window, so a new window
 * starts hidden.
 */
#include "ui/ShowWait.h"

#include "image/JpegImage.h"
#include "ui/kit/HandlerGuard.h"
#include "WaitPicture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

TShowWait* ShowWait = nullptr;

TShowWait::TShowWait(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint)
{
    ShowWait = this;
    setObjectName("ShowWait");
    setFixedSize(250, 80);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    ImageShowWait = new QLabel(this);
    ImageShowWait->setObjectName("ImageShowWait");
    ImageShowWait->setAccessibleName("Please wait: the database integrity is being checked");
    ImageShowWait->setGeometry(0, 0, 385, 121);
    ImageShowWait->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    loadPicture(pictureBytes());

    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(3000);
    connect(Timer2, &QTimer::timeout, this, [this] { pellmor::ui::guarded([this] { Timer2Timer(); }); });
    FormCreate();
}

TShowWait::~TShowWait()
{
    // Cleared only while it still points here, so destroying an older window never unsets the
    // pointer to a newer one.
    if (ShowWait == this)
        ShowWait = nullptr;
}

std::string_view TShowWait::pictureBytes() { return pellmor::ui::kWaitPicture; }

void TShowWait::loadPicture(std::string_view jpeg)
{
    try {
        const pellmor::image::DecodedImage image = pellmor::image::decodeJpeg(jpeg);
        // The QImage only wraps the decoded buffer, a row being width times components bytes;
        // copy() takes its own pixels before the decoded image goes out of scope at the end of the
        // try.
        const QImage picture(image.pixels.data(), image.width, image.height, image.width * image.components,
                             QImage::Format_RGB888);
        // Scaled proportionally into the control, never beyond its own size.
        ImageShowWait->setPixmap(QPixmap::fromImage(picture.copy()));
    } catch (const pellmor::image::JpegError&) {
        // A decoding failure leaves the label without a picture instead of ending the constructor.
        ImageShowWait->clear();
    }
}

void TShowWait::FormCreate()
{
    Timer2->stop();
    hide();
}

void TShowWait::Timer2Timer()
{
    hide();
    Timer2->stop();
}
