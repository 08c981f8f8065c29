// The views aimed apart ("Propojit posun" off), the preview at the views'
// zoom with its modes, and the end picture as loaded shown after a warp.

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QWheelEvent>

#include "engine/previewcompare.h"
#include "model/bmpimage.h"
#include "tests/windows/guifixture.h"
#include "windows/splitviews.h"

using namespace zeltra;

namespace {

// Pixels in a buffer's layout (blue, green, red, bottom row first) as a
// picture.
QImage imageOf(int w, int h, const std::vector<std::uint8_t>& px) {
    QImage pic(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = px.data() + 3 * (static_cast<std::size_t>(h - 1 - y) * w + x);
            pic.setPixel(x, y, qRgb(p[2], p[1], p[0]));
        }
    return pic;
}

PreviewPicture pixelsOf(const MemoryStream& bmp, const Project& p) {
    return PreviewPicture::FromBuffer(bmp, p.ImgWidth, p.ImgHeight);
}

}  // namespace

class TestViews : public QObject {
    Q_OBJECT
    test::GuiFixture f;

    void unlink() {
        QVERIFY(f.form->PropojitPosun->isChecked());
        f.form->PropojitPosun->trigger();
        QVERIFY(!f.form->PropojitPosun->isChecked());
        QVERIFY(!f.form->ActiveChild()->Views().LinkedScrolling());
    }
    static bool waitExact(TMDIChild* c) {
        return QTest::qWaitFor([c] { return c->Preview()->ExactShown(); }, 20000);
    }
    // The child widget under viewport point `at` of `area`, pressed and
    // released there (as the pointer would, through the scrolling).
    static void clickThrough(QScrollArea* area, QPoint at) {
        QWidget* target = area->viewport()->childAt(at);
        QVERIFY(target);
        const QPoint local = target->mapFrom(area->viewport(), at);
        QTest::mousePress(target, Qt::LeftButton, {}, local);
        QTest::mouseMove(target, local + QPoint(30, 0));
        QTest::mouseRelease(target, Qt::LeftButton, {}, local + QPoint(30, 0));
    }

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    // Unlinked at zoom 3, each view scrolls on its own and a press through
    // either area lands on the pixel under the pointer; linked again, the
    // window is as it was. Each window keeps its own choice.
    void unlinkedViewsScrollApartAndPressesHitTheirPixels() {
        TMDIChild* c = f.project(200, 150);
        const QSize linkedSize = c->Views().ContentSize();
        c->SetZoom(3);
        unlink();
        SplitViews* split = c->Views().Split();
        QVERIFY(split->isVisible());
        QVERIFY(!c->Area()->isVisible());
        QCOMPARE(c->Im_Poc_Obr->parentWidget(), split->Area(0)->widget());
        QCOMPARE(c->Im_Kon_Obr->parentWidget(), split->Area(1)->widget());
        QCOMPARE(c->Im_Kon_Obr->pos(), QPoint(10, 10));
        QCOMPARE(c->Im_Kon_Obr->size(), QSize(600, 450));
        QVERIFY(!split->Area(2)->isVisible());  // no preview shown

        QScrollBar* startX = split->Area(0)->horizontalScrollBar();
        QScrollBar* endX = split->Area(1)->horizontalScrollBar();
        QScrollBar* endY = split->Area(1)->verticalScrollBar();
        QVERIFY(endX->maximum() > 300);
        startX->setValue(30);
        endX->setValue(300);
        endY->setValue(90);
        QCOMPARE(startX->value(), 30);

        // Through the end area at (50, 40): content (350, 130), the view's
        // pixel floor((350 - 10) / 3), floor((130 - 10) / 3).
        clickThrough(split->Area(1), QPoint(50, 40));
        QVERIFY(c->Model().Pairs);
        QCOMPARE(QPointF(c->Model().Pairs->EndVec.P.x, c->Model().Pairs->EndVec.P.y),
                 QPointF(113, 40));
        QCOMPARE(c->Model().Pairs->EndVec.Q.x, 123.0f);
        const int startY = split->Area(0)->verticalScrollBar()->value();
        clickThrough(split->Area(0), QPoint(50, 40));
        QCOMPARE(QPointF(c->Model().Pairs->StartVec.P.x, c->Model().Pairs->StartVec.P.y),
                 QPointF(23, (startY + 40 - 10) / 3));

        // Middle drag pans the area it is in only.
        const int endBefore = endX->value();
        QTest::mousePress(c->Im_Poc_Obr, Qt::MiddleButton, {}, QPoint(100, 100));
        QTest::mouseMove(c->Im_Poc_Obr, QPoint(80, 100));
        QTest::mouseRelease(c->Im_Poc_Obr, Qt::MiddleButton, {}, QPoint(80, 100));
        QCOMPARE(startX->value(), 50);
        QCOMPARE(endX->value(), endBefore);

        // Ctrl+wheel over the end area zooms, keeping the point under the
        // pointer there; the start area keeps its middle.
        QWidget* port = split->Area(1)->viewport();
        const QPointF at(60, 50);
        const QPointF under(endX->value() + at.x(), endY->value() + at.y());
        QWheelEvent wheel(at, port->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(port, &wheel);
        QCOMPARE(c->Zoom(), 4.0);
        QCOMPARE(c->Im_Poc_Obr->size(), QSize(800, 600));
        QCOMPARE(endX->value(), static_cast<int>(std::lround(under.x() * 4 / 3 - at.x())));
        QCOMPARE(endY->value(), static_cast<int>(std::lround(under.y() * 4 / 3 - at.y())));
        c->SetZoom(3);

        // Another window is linked; the item follows the active one.
        TMDIChild* other = f.project(50, 40);
        QVERIFY(other->Views().LinkedScrolling());
        QVERIFY(f.form->PropojitPosun->isChecked());
        f.form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(c->parentWidget()));
        QVERIFY(!f.form->PropojitPosun->isChecked());

        f.form->PropojitPosun->trigger();
        QVERIFY(c->Views().LinkedScrolling());
        QVERIFY(c->Area()->isVisible());
        QVERIFY(!split->isVisible());
        QCOMPARE(c->Im_Kon_Obr->parentWidget(), c->Area()->widget());
        QCOMPARE(c->Im_Kon_Obr->pos(), QPoint(620, 10));
        c->SetZoom(1);
        QCOMPARE(c->Views().ContentSize(), linkedSize);
    }

    // Unlinked, "Ukázat pár" centres each view on that pair's line on that
    // view; a pair with no place (NaN) leaves the areas where they are.
    void showPairCentresEachViewOnItsOwnLine() {
        TMDIChild* c = f.project(300, 200);
        RadaVektoru* r = test::GuiFixture::addPair(c, {20, 20}, {40, 20});
        r->EndVec = vektor(souradnice(250, 170), souradnice(270, 180));
        c->ShowPreview(true);
        c->Preview()->Slider->setValue(250);
        c->SetZoom(3);
        unlink();
        c->Editor().Selection().Toggle(r);
        c->Editor().PointerOn(View::Start);
        f.form->UkazatPar->trigger();
        SplitViews* split = c->Views().Split();
        struct Case {
            int area;
            ImageView* view;
            QPointF middle;
        };
        // The preview at t = 0.25: a quarter of the way from one to the other.
        for (const Case& k : {Case{0, c->Im_Poc_Obr, {30, 20}}, Case{1, c->Im_Kon_Obr, {260, 175}},
                              Case{2, c->Preview()->View, {87.5, 58.75}}}) {
            // The middle of the line in the middle of the area, as far as the
            // bars go.
            ZoomArea* area = split->Area(k.area);
            const QPointF content =
                QPointF(k.view->pos()) + k.view->ToScreen(k.middle.x(), k.middle.y());
            const QPoint centre = area->viewport()->rect().center();
            for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
                const bool across = bar == area->horizontalScrollBar();
                const int want = static_cast<int>(
                    std::lround(across ? content.x() - centre.x() : content.y() - centre.y()));
                QCOMPARE(bar->value(), std::clamp(want, 0, bar->maximum()));
            }
        }
        QVERIFY(split->Area(1)->horizontalScrollBar()->value() > 300);
        QVERIFY(split->Area(2)->horizontalScrollBar()->value() > 0);
        const int endX = split->Area(1)->horizontalScrollBar()->value();
        QVERIFY(endX > 0);
        r->EndVec.P.x = std::numeric_limits<float>::quiet_NaN();
        f.form->UkazatPar->trigger();
        QCOMPARE(split->Area(1)->horizontalScrollBar()->value(), endX);
    }

    // The preview takes the views' zoom: the same size, each pixel a block;
    // linked it scrolls with them, unlinked in an area of its own; the fit
    // leaves room for all three.
    void thePreviewZoomsWithTheViewsAndTheFitMakesRoomForIt() {
        TMDIChild* c = f.bentProject(60, 40);
        c->ShowPreview(true);
        MorphPreviewPanel* p = c->Preview();
        QVERIFY(waitExact(c));
        c->SetZoom(2);
        QCOMPARE(p->View->geometry(), QRect(2 * 120 + 30, 10, 120, 80));
        QCOMPARE(p->Controls->y(), 80 + 20);
        const QImage frame = p->View->Picture();
        QCOMPARE(frame.size(), QSize(60, 40));
        const QImage big = p->View->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (QPoint at : {QPoint(3, 5), QPoint(30, 20), QPoint(59, 39)})
            QCOMPARE(big.pixel(2 * at.x() + 1, 2 * at.y() + 1), frame.pixel(at));

        unlink();
        SplitViews* split = c->Views().Split();
        QVERIFY(split->Area(2)->isVisible());
        QCOMPARE(p->View->parentWidget(), split->Area(2)->widget());
        QCOMPARE(p->View->size(), QSize(120, 80));
        f.form->PropojitPosun->trigger();  // linked again

        // A window too small for three views at 1:1 (but wide enough for the
        // controls): the fit brings all three in, linked and unlinked.
        f.form->resize(1000, 700);
        TMDIChild* wide = f.bentProject(400, 100);
        wide->ShowPreview(true);
        wide->Views().ZoomFit();
        QApplication::processEvents();
        QVERIFY(wide->Zoom() < 1.0);
        QCOMPARE(wide->Area()->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(wide->Area()->verticalScrollBar()->maximum(), 0);
        const QRect shown = wide->Preview()->View->geometry();
        QVERIFY(shown.right() < wide->Area()->viewport()->width());
        unlink();
        wide->Views().ZoomFit();
        QApplication::processEvents();
        for (int i = 0; i < SplitViews::kAreas; ++i)
            QCOMPARE(wide->Views().Split()->Area(i)->horizontalScrollBar()->maximum(), 0);
    }

    // A maximised window keeps the whole frame when the preview comes or
    // the views go apart.
    void aMaximisedWindowKeepsTheFrame() {
        TMDIChild* c = f.project(60, 40);
        auto* sub = qobject_cast<QMdiSubWindow*>(c->parentWidget());
        sub->showMaximized();
        QApplication::processEvents();
        const QSize whole = sub->size();
        c->ShowPreview(true);
        unlink();
        QApplication::processEvents();
        QVERIFY(sub->isMaximized());
        QCOMPARE(sub->size(), whole);
    }

    // A big picture's first look (a reduced frame) shows at the picture's
    // size times the zoom, as the exact frame after it.
    void aReducedFirstFrameShowsAtTheRightSize() {
        TMDIChild* c = f.project(1600, 1200);
        for (int i = 0; i < 12; ++i)
            test::GuiFixture::addPair(c, {float(100 + 100 * i), 100},
                                      {float(150 + 100 * i), float(900 - 50 * i)});
        c->SetZoom(0.5);
        QSignalSpy shown(c->Preview(), &MorphPreviewPanel::FrameShown);
        c->ShowPreview(true);
        QVERIFY(waitExact(c));
        QVERIFY(!shown.isEmpty());
        QVERIFY(shown.first().at(0).toBool());  // the first look came first
        QCOMPARE(c->Preview()->View->PictureSize(), QSize(1600, 1200));
        QCOMPARE(c->Preview()->View->size(), QSize(800, 600));
    }

    // The modes: the onion skin at t, the difference of the start image
    // warped onto the end lines from the end image, following the output
    // settings and the pairs; the morph again as the default.
    void theModesShowTheOnionSkinAndTheDifference() {
        TMDIChild* c = f.bentProject(48, 30);
        c->ShowPreview(true);
        MorphPreviewPanel* p = c->Preview();
        QCOMPARE(p->ModeBox->count(), 3);
        QCOMPARE(p->ModeBox->itemText(0), QString("Morfing"));
        QCOMPARE(p->ModeBox->itemText(1), QString("Prolnutí"));
        QCOMPARE(p->ModeBox->itemText(2), QString("Rozdíl"));
        QCOMPARE(p->Mode(), PreviewMode::Morph);
        QVERIFY(waitExact(c));
        const QImage morph = p->View->Picture();
        const Project& m = c->Model();
        const PreviewPicture start = pixelsOf(*m.StartBmp, m), end = pixelsOf(*m.EndBmp, m);

        p->Slider->setValue(250);
        p->ModeBox->setCurrentIndex(1);
        QVERIFY(waitExact(c));
        QCOMPARE(p->View->Picture(), imageOf(48, 30, BlendPictures(start, end, 0.25f)));

        p->PlayButton->setChecked(true);
        p->ModeBox->setCurrentIndex(2);
        QVERIFY(!p->PlayButton->isChecked());  // t plays no part
        QVERIFY(!p->Slider->isEnabled());
        QVERIFY(waitExact(c));
        auto difference = [&](const EngineOptions& o) {
            std::vector<std::uint8_t> warped;
            [&] { QVERIFY(WarpPicture(start, PairList(m.Pairs), o, warped)); }();
            return imageOf(48, 30, DifferenceOfPictures(warped, end));
        };
        QCOMPARE(p->View->Picture(), difference({}));

        // The output settings' sampling and edges, and a moved pair.
        c->Model().Output.sampling = Sampling::Bilinear;
        c->Model().Output.edges = Edges::Extend;
        c->FollowProject();
        QVERIFY(waitExact(c));
        EngineOptions o;
        o.sampling = Sampling::Bilinear;
        o.edges = Edges::Extend;
        QCOMPARE(p->View->Picture(), difference(o));
        QVERIFY(p->View->Picture() != difference({}));
        c->Model().Pairs->EndVec.Q = souradnice(30, 10);
        c->Model().Pairs->EndVec.UpdateGeometry();
        const QImage before = p->View->Picture();
        c->FollowProject();
        QVERIFY(waitExact(c));
        QCOMPARE(p->View->Picture(), difference(o));
        QVERIFY(p->View->Picture() != before);

        // Without pictures: the black square, in any mode.
        TMDIChild* bare = f.project();
        bare->ShowPreview(true);
        bare->Preview()->ModeBox->setCurrentIndex(2);
        QCOMPARE(bare->Preview()->View->Picture().pixel(50, 50), qRgb(0, 0, 0));

        c->Model().Output = {};
        c->FollowProject();
        f.form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(c->parentWidget()));
        p->ModeBox->setCurrentIndex(0);
        QVERIFY(p->Slider->isEnabled());
        c->Model().Pairs->EndVec = vektor(souradnice(6, 2), souradnice(45, 26));
        p->Slider->setValue(500);
        c->FollowProject();
        QVERIFY(waitExact(c));
        QCOMPARE(p->View->Picture(), morph);
    }

    // After a warp the end view shows the end image as loaded while the item
    // is checked, lines over it; the project keeps the warp. An undo, or a
    // new end image, turns it off; before a warp it cannot be turned on.
    void theOriginalEndShowsOnTheEndViewOnly() {
        TMDIChild* c = f.bentProject(40, 30);
        QAction* item = f.form->PuvodniKonec;
        QVERIFY(!item->isEnabled());
        c->Views().ShowOriginalEnd(true);  // nothing to show yet
        QVERIFY(!c->Views().OriginalEndShown());
        const QImage loaded = DecodePicture(*c->Model().EndBmp);

        c->WarpingClick();
        QTRY_VERIFY_WITH_TIMEOUT(!c->Running(), 20000);
        const std::vector<std::uint8_t> warped = c->Model().EndBmp->Vector();
        QVERIFY(item->isEnabled());
        QVERIFY(!item->isChecked());
        c->SetZoom(2);  // pictures clean of the lines, which are drawn apart
        QVERIFY(c->Im_Kon_Obr->Picture() != loaded);
        item->trigger();
        QVERIFY(item->isChecked());
        QCOMPARE(c->Im_Kon_Obr->Picture(), loaded);
        QCOMPARE(c->Model().EndBmp->Vector(), warped);
        c->SetZoom(1);  // lines drawn into the picture, over the loaded image
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(6, 2), f.form->DrawnColorQ().rgb());
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(20, 20), loaded.pixel(20, 20));
        item->trigger();
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(20, 20),
                 DecodePicture(*c->Model().EndBmp).pixel(20, 20));

        // An undo of the warp turns it off for good.
        item->trigger();
        f.form->UndoItem->trigger();
        QVERIFY(!item->isChecked());
        QVERIFY(!item->isEnabled());
        f.form->RedoItem->trigger();
        QVERIFY(item->isEnabled());
        QVERIFY(!item->isChecked());
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(20, 20),
                 DecodePicture(*c->Model().EndBmp).pixel(20, 20));

        // A new end image.
        item->trigger();
        QVERIFY(item->isChecked());
        f.dialogs->paths.enqueue(f.writeBmp("other.bmp", 40, 30));
        f.form->NacKonObrClick();
        QVERIFY(!item->isChecked());
        QVERIFY(!item->isEnabled());
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(20, 20),
                 DecodePicture(*c->Model().EndBmp).pixel(20, 20));
    }
};

QTEST_MAIN(TestViews)
#include "test_views.moc"
