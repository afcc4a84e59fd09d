// The splash and wait windows, and the wait window's picture decoded through
// libjpeg.
#include "image/JpegImage.h"
#include "ui/ShowWait.h"
#include "ui/SplashScreen.h"

#include <QtTest>

using pellmor::image::decodeJpeg;
using pellmor::image::JpegError;

// Each slot creates its own windows, so no test relies on the state that another one leaves
// behind.
class WaitWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void thePictureDecodesToWhiteWithDarkLettering()
    {
        // The embedded picture must decode as RGB at the size of the wait window, 250 by 80.
        const auto image = decodeJpeg(TShowWait::pictureBytes());
        QCOMPARE(image.width, 250);
        QCOMPARE(image.height, 80);
        QCOMPARE(image.components, 3);
        QCOMPARE(image.pixels.size(), std::size_t(250 * 80 * 3));
        int white = 0, dark = 0;
        // Steps through RGB triples; a channel sum above 720 counts as white and one below 192 as
        // dark.
        for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
            const int sum = image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2];
            white += sum > 3 * 240;
            dark += sum < 3 * 64;
        }
        const int pixels = 250 * 80;
        // More than 70 percent of 20000 pixels means more than 14000 white pixels.
        QVERIFY2(white > pixels * 7 / 10, qPrintable(QString::number(white))); // a white background
        QVERIFY2(dark > 500, qPrintable(QString::number(dark)));               // and black lettering
        // Index 0 is the red channel of the top-left pixel, and (80 * 250 - 1) * 3 = 59997 is the
        // red channel of the bottom-right pixel.
        QVERIFY(image.pixels[0] > 240 && image.pixels[(80 * 250 - 1) * 3] > 240); // the corners are white
    }

    void damagedPicturesRaiseTheDecodersError_data()
    {
        QTest::addColumn<int>("keep"); // bytes kept of the picture
        QTest::newRow("cut in the header") << 100;
        // Half the size of the whole picture, so the cut depends on the embedded bytes.
        QTest::newRow("cut in the data") << int(TShowWait::pictureBytes().size() / 2);
        QTest::newRow("nothing") << 0;
    }

    void damagedPicturesRaiseTheDecodersError()
    {
        QFETCH(int, keep);
        // substr on a string_view; a keep of 0 gives an empty view.
        const std::string_view cut = TShowWait::pictureBytes().substr(0, keep);
        try {
            decodeJpeg(cut);
            QFAIL("a damaged picture decoded");
        } catch (const JpegError& e) {
            QVERIFY(std::string(e.what()).find("cannot be decoded") != std::string::npos);
        }
        decodeJpeg(TShowWait::pictureBytes()); // the decoder is usable afterwards
    }

    void theSplashShowsUntilItsTimerFires()
    {
        TSplashScreen splash;
        // Constructing the splash sets the global SplashScreen pointer to it.
        QCOMPARE(SplashScreen, &splash);
        QVERIFY(splash.isVisible());
        QCOMPARE(splash.windowTitle(), QString("Please, wait a moment (max. 3-5 min.)..."));
        QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(splash.size(), QSize(319, 1));
        QVERIFY(splash.Timer1->isActive());
        QCOMPARE(splash.Timer1->interval(), 4500);
        QVERIFY(splash.Image1->pixmap().isNull());
        // Restarting with 1 ms brings the tick almost at once, and QTRY_VERIFY polls until the
        // window is hidden or the default timeout passes.
        splash.Timer1->start(1); // the tick, without waiting 4.5 seconds for it
        QTRY_VERIFY(!splash.isVisible());
        // After its tick the timer is no longer active, so the splash hides only once.
        QVERIFY(!splash.Timer1->isActive());
    }

    void theWaitWindowStaysHidden()
    {
        TShowWait wait;
        QVERIFY(wait.isHidden());
        QVERIFY(!wait.Timer2->isActive());
        QCOMPARE(wait.Timer2->interval(), 3000);
        QCOMPARE(wait.size(), QSize(250, 80));
        QCOMPARE(wait.windowTitle(), QString());
        QCOMPARE(wait.ImageShowWait->pixmap().size(), QSize(250, 80));
        wait.show();
        wait.Timer2->start(1); // were its timer started, the first tick would hide it again
        QTRY_VERIFY(wait.isHidden());
        QVERIFY(!wait.Timer2->isActive());
    }

    void aDamagedPictureLeavesTheWindowWithoutOne()
    {
        TShowWait wait;
        // The first 2000 bytes of the picture; loadPicture must not let the decoder's error
        // escape.
        wait.loadPicture(TShowWait::pictureBytes().substr(0, 2000));
        QVERIFY(wait.ImageShowWait->pixmap().isNull());
    }
};

QTEST_MAIN(WaitWindowsTest)
#include "test_wait_windows.moc"
