// The live morph preview of a project window.

#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>

#include "engine/morph.h"
#include "model/bmpimage.h"
#include "tests/windows/guifixture.h"

using namespace zeltra;

class TestPreview : public QObject {
    Q_OBJECT
    test::GuiFixture f;

    // Frame k of an N-frame morph of the window's project, as a picture.
    static QImage morphFrame(TMDIChild* c, std::int32_t N, int k) {
        QImage frame;
        MorphCallbacks cb;
        cb.showFrame = [&](const MemoryStream& s, int shown) {
            if (shown == k) frame = DecodePicture(s);
        };
        MorphFrames which;
        which.saveFiles = false;
        RunMorph(c->Model(), N, "", cb, EngineOptions{}, which);
        return frame;
    }

    static bool waitExact(TMDIChild* c) {
        return QTest::qWaitFor([c] { return c->Preview()->ExactShown(); }, 10000);
    }

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    // The frame's keys stay the frame's while the frame-rate box has the
    // focus: Ctrl+Z closes the window, Ctrl+X ends the program.
    void theFramesKeysWinOverTheFrameRateBox_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("windowsLeft");
        QTest::addColumn<bool>("programShown");
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << 0 << true;
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << 1 << false;
    }
    void theFramesKeysWinOverTheFrameRateBox() {
        QFETCH(int, key);
        QFETCH(int, windowsLeft);
        QFETCH(bool, programShown);
        TMDIChild* c = f.project(40, 20);
        c->ShowPreview(true);
        QSpinBox* rate = c->Preview()->FrameRate;
        QApplication::setActiveWindow(f.form.get());
        rate->setFocus();
        QTRY_VERIFY(rate->hasFocus());
        const QString before = rate->text();
        rate->selectAll();
        QTest::keyClick(rate, static_cast<Qt::Key>(key), Qt::ControlModifier);
        QTRY_COMPARE(f.form->ChildCount(), windowsLeft);
        QCOMPARE(f.form->isVisible(), programShown);
        if (windowsLeft) QCOMPARE(rate->text(), before);  // nothing cut
    }

    // Off, the window keeps its two views and its size; on, the third view
    // follows at (2W + 30, 10) with the controls below; off again, as before.
    void theToggleAddsAThirdViewAndTakesItAway() {
        TMDIChild* c = f.project(40, 20);
        QCOMPARE(c->size(), QSize(110, 40));
        MorphPreviewPanel* p = c->Preview();
        QVERIFY(!p->View->isVisible());
        f.form->findChild<QAction*>("NahledMorphingu")->trigger();
        QVERIFY(p->Shown());
        QVERIFY(p->View->isVisible());
        QCOMPARE(p->View->geometry(), QRect(110, 10, 40, 20));
        QCOMPARE(p->Controls->y(), 40);
        QVERIFY(c->width() >= 160);
        QCOMPARE(c->height(), 40 + p->Controls->height() + 10);
        c->RotacePo90Click();  // 20 x 40 now
        QCOMPARE(p->View->geometry(), QRect(70, 10, 20, 40));
        f.form->findChild<QAction*>("NahledMorphingu")->trigger();
        QVERIFY(!p->View->isVisible());
        QCOMPARE(c->size(), QSize(70, 60));

        TMDIChild* bare = f.project();
        bare->ShowPreview(true);
        QCOMPARE(bare->Preview()->View->geometry(), QRect(230, 10, 100, 100));
        QCOMPARE(bare->Preview()->View->Picture().pixel(50, 50), qRgb(0, 0, 0));
        bare->ShowPreview(false);
        QCOMPARE(bare->size(), QSize(230, 120));
    }

    // At slider position v the view shows the morph frame at t = v / 1000:
    // frame k of N where k / (N + 1) = v / 1000, byte for byte; the ends are
    // the images themselves.
    void theSliderShowsTheMorphsFrames() {
        TMDIChild* c = f.bentProject(48, 30);
        c->ShowPreview(true);
        MorphPreviewPanel* p = c->Preview();
        struct Case {
            int value, N, k;
        };
        for (const Case& k : {Case{250, 3, 1}, Case{750, 3, 3}, Case{100, 9, 1}, Case{500, 1, 1}}) {
            p->Slider->setValue(k.value);
            QVERIFY(waitExact(c));
            QCOMPARE(p->View->Picture(), morphFrame(c, k.N, k.k));
        }
        QCOMPARE(p->TLabel->text(), QString("t = 0.500"));
        p->Slider->setValue(0);
        QVERIFY(waitExact(c));
        QCOMPARE(p->View->Picture(), DecodePicture(*c->Model().StartBmp));
        p->Slider->setValue(1000);
        QVERIFY(waitExact(c));
        QCOMPARE(p->View->Picture(), DecodePicture(*c->Model().EndBmp));
    }

    // A pair dragged out with the mouse changes the preview by itself, to
    // the morph with the new pair; so does a flip.
    void thePreviewFollowsTheEditing() {
        TMDIChild* c = f.bentProject(48, 30);
        c->ShowPreview(true);
        MorphPreviewPanel* p = c->Preview();
        QVERIFY(waitExact(c));
        const QImage before = p->View->Picture();
        QCOMPARE(before, morphFrame(c, 1, 1));

        f.form->SipkyButton->click();  // the enter tool
        QSignalSpy shown(p, &MorphPreviewPanel::FrameShown);
        QTest::mousePress(c->Im_Kon_Obr, Qt::LeftButton, {}, QPoint(40, 25));
        QTest::mouseMove(c->Im_Kon_Obr, QPoint(20, 22));
        QTest::mouseRelease(c->Im_Kon_Obr, Qt::LeftButton, {}, QPoint(20, 22));
        QCOMPARE(CountPairs(c->Model().Pairs), 2);
        QVERIFY(waitExact(c));
        QVERIFY(!shown.isEmpty());
        QVERIFY(p->View->Picture() != before);
        QCOMPARE(p->View->Picture(), morphFrame(c, 1, 1));

        c->HorizontallyClick();
        QVERIFY(waitExact(c));
        QCOMPARE(p->View->Picture(), morphFrame(c, 1, 1));
    }

    // Play runs t there and back at the chosen rate; stop holds it.
    void playRunsTAndStops() {
        TMDIChild* c = f.bentProject(16, 8);
        c->ShowPreview(true);
        MorphPreviewPanel* p = c->Preview();
        p->FrameRate->setValue(5);  // a tick every 200 ms: each value is seen
        p->Slider->setValue(980);
        p->PlayButton->click();
        QCOMPARE(p->PlayButton->text(), QString("Zastavit"));
        QTRY_COMPARE_WITH_TIMEOUT(p->Slider->value(), 1000, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(p->Slider->value() < 960, 2000);  // and back
        p->PlayButton->click();
        QCOMPARE(p->PlayButton->text(), QString("Přehrát"));
        const int held = p->Slider->value();
        QTest::qWait(100);
        QCOMPARE(p->Slider->value(), held);
    }
};

QTEST_MAIN(TestPreview)
#include "test_preview.moc"
