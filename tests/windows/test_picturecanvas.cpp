// The canvas without a widget: what a restore copies back, and the figures
// kept aside while zoomed.

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>
#include <utility>

#include "model/memorystream.h"
#include "tests/support/testutil.h"
#include "windows/picturecanvas.h"

using namespace zeltra;

class TestPictureCanvas : public QObject {
    Q_OBJECT
    const QRgb green = qRgb(0, 255, 0);

    static int countColour(const QImage& img, QRgb c) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == c;
        return n;
    }

private slots:
    // Every kind of figure, in and beyond the picture: a restore copies back
    // only what they drew over and gives the buffer's pixels again.
    void restoreGivesBackThePicturesPixels() {
        const MemoryStream buffer(test::CoordinateBmp(40, 30));
        const QImage clean = DecodePicture(buffer);
        PictureCanvas canvas;
        canvas.Restore(buffer);
        QCOMPARE(std::as_const(canvas).Picture(), clean);
        QSignalSpy changed(&canvas, &PictureCanvas::Changed);
        canvas.PenColor = green;
        canvas.BrushColor = green;
        canvas.MoveTo(-5, 3);
        canvas.LineTo(50, 27);  // through and beyond the picture
        canvas.LineTo(12, 12);
        canvas.Ellipse(30, 20, 36, 26);
        canvas.Rectangle(2, 20, 9, 28);  // filled
        QCOMPARE(changed.count(), 4);
        QVERIFY(countColour(std::as_const(canvas).Picture(), green) > 40);
        QCOMPARE(std::as_const(canvas).Picture().pixel(5, 24), green);
        canvas.Restore(buffer);
        QCOMPARE(std::as_const(canvas).Picture(), clean);
        // A direct write is not tracked: the next restore copies everything.
        canvas.Picture().setPixel(0, 0, green);
        canvas.Restore(buffer);
        QCOMPARE(std::as_const(canvas).Picture(), clean);
    }

    // Kept aside (the view zoomed), a figure leaves the picture alone and is
    // painted at screen resolution: at 2 screen pixels per pixel a line is one
    // crisp screen row, no half-tones. Back at 1:1 it goes into the picture;
    // a refresh for another zoom takes it out again.
    void figuresKeptAsideAreCrispAtZoomAndComeBackAtOneToOne() {
        const MemoryStream buffer(test::CoordinateBmp(16, 8));
        const QImage clean = DecodePicture(buffer);
        PictureCanvas canvas;
        canvas.Reload(buffer);
        canvas.SetDrawIntoPicture(false);
        canvas.PenColor = green;
        canvas.MoveTo(2, 3);
        canvas.LineTo(10, 3);
        QCOMPARE(canvas.Picture(), clean);
        QVERIFY(!canvas.FiguresInPicture());

        QImage screen(32, 16, QImage::Format_RGB32);
        screen.fill(Qt::black);
        {
            QPainter p(&screen);
            canvas.PaintFigures(p, 2.0);
        }
        int row = -1, lit = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x) {
                const QRgb c = screen.pixel(x, y);
                if (c == qRgb(0, 0, 0)) continue;
                QCOMPARE(c, green);  // no blended pixels
                if (row < 0) row = y;
                QCOMPARE(y, row);  // one screen row
                QVERIFY(x >= 4 && x <= 21);
                ++lit;
            }
        QVERIFY(row == 6 || row == 7);
        QVERIFY(lit >= 15);

        canvas.SetDrawIntoPicture(true);
        QVERIFY(canvas.FiguresInPicture());
        for (int x = 2; x < 10; ++x) QCOMPARE(canvas.Picture().pixel(x, 3), green);
        canvas.SetDrawIntoPicture(false);
        canvas.Refresh(&buffer);
        QCOMPARE(canvas.Picture(), clean);
        QVERIFY(!canvas.FiguresInPicture());
        canvas.Refresh(nullptr);  // no buffer: black
        QCOMPARE(countColour(canvas.Picture(), qRgb(0, 0, 0)), 16 * 8);
        canvas.SetDrawIntoPicture(true);  // the figure was kept all along
        QCOMPARE(canvas.Picture().pixel(5, 3), green);
    }
};

QTEST_GUILESS_MAIN(TestPictureCanvas)
#include "test_picturecanvas.moc"
