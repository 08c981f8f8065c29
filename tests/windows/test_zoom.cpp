// Zoom and pan of the project window's views, what the views show beyond the
// lines (pair numbers, the pair under the pointer, the selected pair's
// parameters) and the small conveniences around them.

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "tests/windows/guifixture.h"
#include "windows/pairlabels.h"
#include "windows/tpocsnimdlg.h"

using namespace zeltra;

class TestZoom : public QObject {
    Q_OBJECT
    test::GuiFixture f;
    const QRgb green = qRgb(0, 255, 0);

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void pressMapsToThePixelUnderThePointer_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPoint>("pixelFrom");
        QTest::addColumn<QPoint>("pixelTo");
        QTest::addColumn<bool>("linked");
        // floor(pos / zoom): at 2 both halves of a block are its pixel.
        QTest::newRow("2") << 2.0 << QPoint(21, 41) << QPoint(61, 30) << QPoint(10, 20)
                           << QPoint(30, 15) << true;
        QTest::newRow("2, other half")
            << 2.0 << QPoint(20, 40) << QPoint(60, 31) << QPoint(10, 20) << QPoint(30, 15) << true;
        QTest::newRow("0.5") << 0.5 << QPoint(5, 10) << QPoint(15, 7) << QPoint(10, 20)
                             << QPoint(30, 14) << true;
        QTest::newRow("1") << 1.0 << QPoint(10, 20) << QPoint(30, 14) << QPoint(10, 20)
                           << QPoint(30, 14) << true;
        // Each view in an area of its own: the same pixels.
        QTest::newRow("3, unlinked")
            << 3.0 << QPoint(32, 62) << QPoint(90, 44) << QPoint(10, 20) << QPoint(30, 14) << false;
        QTest::newRow("0.5, unlinked")
            << 0.5 << QPoint(5, 10) << QPoint(15, 7) << QPoint(10, 20) << QPoint(30, 14) << false;
        QTest::newRow("1, unlinked")
            << 1.0 << QPoint(10, 20) << QPoint(30, 14) << QPoint(10, 20) << QPoint(30, 14) << false;
    }
    void pressMapsToThePixelUnderThePointer() {
        QFETCH(double, zoom);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QPoint, pixelFrom);
        QFETCH(QPoint, pixelTo);
        QFETCH(bool, linked);
        TMDIChild* c = f.project(60, 40);
        if (!linked) f.form->PropojitPosun->trigger();
        QCOMPARE(c->Views().LinkedScrolling(), linked);
        c->SetZoom(zoom);
        const int side = static_cast<int>(60 * zoom);
        QCOMPARE(c->Im_Poc_Obr->geometry(), QRect(10, 10, side, static_cast<int>(40 * zoom)));
        QCOMPARE(c->Im_Kon_Obr->pos(), linked ? QPoint(side + 20, 10) : QPoint(10, 10));
        QTest::mousePress(c->Im_Kon_Obr, Qt::LeftButton, {}, from);
        QTest::mouseMove(c->Im_Kon_Obr, to);
        QTest::mouseRelease(c->Im_Kon_Obr, Qt::LeftButton, {}, to);
        QVERIFY(c->Model().Pairs);
        QCOMPARE(QPointF(c->Model().Pairs->EndVec.P.x, c->Model().Pairs->EndVec.P.y),
                 QPointF(pixelFrom));
        QCOMPARE(QPointF(c->Model().Pairs->EndVec.Q.x, c->Model().Pairs->EndVec.Q.y),
                 QPointF(pixelTo));
    }

    void pickReachIsTheSameOnEverySideOfAPoint_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<float>("px");
        QTest::addColumn<int>("first");  // the screen columns that pick P
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("linked");
        // Below 10 whole screen pixels from the column where P is drawn,
        // floor((trunc(px) + 0.5) * zoom): 9 on each side.
        QTest::newRow("1") << 1.0 << 20.0f << 11 << 29 << true;
        QTest::newRow("2") << 2.0 << 20.0f << 32 << 50 << true;
        QTest::newRow("4, P between pixels") << 4.0 << 20.3f << 73 << 91 << true;
        QTest::newRow("0.5") << 0.5 << 20.0f << 1 << 19 << true;
        QTest::newRow("3, unlinked") << 3.0 << 20.0f << 52 << 70 << false;
        QTest::newRow("1.5") << 1.5 << 20.0f << 21 << 39 << true;
        QTest::newRow("0.5, unlinked") << 0.5 << 20.0f << 1 << 19 << false;
    }
    void pickReachIsTheSameOnEverySideOfAPoint() {
        QFETCH(double, zoom);
        QFETCH(float, px);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(bool, linked);
        TMDIChild* c = f.project(60, 40);
        if (!linked) f.form->PropojitPosun->trigger();
        c->SetZoom(zoom);
        f.form->UpravaButton->click();
        test::GuiFixture::addPair(c, {px, 10}, {px, 35});
        c->DrawPairs();
        // The line is drawn in the middle column of the reach.
        const QImage shown = test::Shown(c->Im_Poc_Obr);
        const int middle = static_cast<int>(std::floor(25.5 * zoom));
        QCOMPARE(shown.pixel((first + last) / 2, middle), green);
        QVERIFY(shown.pixel((first + last) / 2 - 1, middle) != green);
        QVERIFY(shown.pixel((first + last) / 2 + 1, middle) != green);
        const int row = static_cast<int>(std::floor(10.5 * zoom));
        for (int x : {first - 1, first, last, last + 1}) {
            QTest::mousePress(c->Im_Poc_Obr, Qt::LeftButton, {}, QPoint(x, row));
            const bool picked = c->Model().Mode == emMoveP;
            QTest::mouseRelease(c->Im_Poc_Obr, Qt::LeftButton, {}, QPoint(x, row));
            QVERIFY2(picked == (x == first || x == last), qPrintable(QString::number(x)));
        }
        // Above and below P the same; beside the middle of the line, the whole
        // line; beyond its end out of P's reach, nothing.
        const int column = (first + last) / 2;
        for (int k : {9, 10})
            for (int y : {row - k, row + k}) {
                QTest::mousePress(c->Im_Poc_Obr, Qt::LeftButton, {}, QPoint(column, y));
                const bool picked = c->Model().Mode == emMoveP;
                QTest::mouseRelease(c->Im_Poc_Obr, Qt::LeftButton, {}, QPoint(column, y));
                if (y > row) continue;  // below P lies the line
                QVERIFY2(picked == (k == 9), qPrintable(QString::number(y)));
            }
        for (int k : {9, 10})
            for (int x : {column - k, column + k}) {
                QTest::mousePress(c->Im_Poc_Obr, Qt::LeftButton, {}, QPoint(x, middle));
                const bool grabbed = c->Model().Mode == emMoveLine;
                QTest::mouseRelease(c->Im_Poc_Obr, Qt::LeftButton, {}, QPoint(x, middle));
                QVERIFY2(grabbed == (k == 9), qPrintable(QString::number(x)));
            }
        if (row < 8) return;  // nothing is beyond the end within the view
        QTest::mousePress(c->Im_Poc_Obr, Qt::LeftButton, {}, QPoint(column + 7, row - 7));
        QCOMPARE(c->Model().Mode, emEdit);
        QTest::mouseRelease(c->Im_Poc_Obr, Qt::LeftButton, {}, QPoint(column + 7, row - 7));
    }

    void zoomedViewsShowBlocksAndOnePixelLines() {
        TMDIChild* c = f.project(60, 40);
        test::GuiFixture::addPair(c, {10, 20}, {30, 20});
        c->DrawPairs();
        const QImage picture = c->Im_Poc_Obr->Picture().copy();
        QCOMPARE(picture.pixel(20, 20), green);  // at 1:1 the line is in the picture

        c->SetZoom(2);
        QVERIFY(c->Im_Poc_Obr->Picture().pixel(20, 20) != green);  // the picture is clean again
        const QImage big = test::Shown(c->Im_Poc_Obr);
        QCOMPARE(big.size(), QSize(120, 80));
        // Each pixel a 2 x 2 block, away from the line.
        for (QPoint at : {QPoint(3, 5), QPoint(50, 35), QPoint(59, 39)})
            for (QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
                QCOMPARE(big.pixel(2 * at.x() + d.x(), 2 * at.y() + d.y()), picture.pixel(at));
        // The line runs through the blocks' centres, one screen pixel wide.
        QCOMPARE(big.pixel(50, 41), green);
        QVERIFY(big.pixel(50, 40) != green);
        QVERIFY(big.pixel(50, 42) != green);

        // Back at 1:1 the picture carries the line again, as before.
        c->SetZoom(1);
        QCOMPARE(c->Im_Poc_Obr->Picture(), picture);
        // Lines drawn while zoomed are there too.
        c->SetZoom(0.5);
        c->ReloadViews();
        c->DrawPairs();
        c->SetZoom(1);
        QCOMPARE(c->Im_Poc_Obr->Picture(), picture);
    }

    void pairNumbersFollowTheirToggle() {
        TMDIChild* c = f.project(60, 40);
        test::GuiFixture::addPair(c, {20, 25}, {50, 25});
        c->DrawPairs();
        QVERIFY(f.form->CislaParu->isChecked());
        const QImage with = test::Shown(c->Im_Poc_Obr);
        f.form->CislaParu->trigger();
        const QImage without = test::Shown(c->Im_Poc_Obr);
        // Without numbers the view shows exactly its picture; with them a
        // label stands beyond P, away from the line (left of a line drawn to
        // the right), nowhere else.
        QCOMPARE(without, c->Im_Poc_Obr->Picture().convertToFormat(QImage::Format_RGB32));
        QVERIFY(with.pixel(13, 25) != without.pixel(13, 25));
        QCOMPARE(with.pixel(13, 17), without.pixel(13, 17));
        QCOMPARE(with.pixel(40, 35), without.pixel(40, 35));
        f.form->CislaParu->trigger();
        QCOMPARE(test::Shown(c->Im_Poc_Obr), with);
    }

    // The numbers go with the lines: a new end picture comes without its
    // lines, so without numbers, until the lines are next drawn.
    void pairNumbersGoWithTheLinesAfterANewEndPicture() {
        TMDIChild* c = f.project(60, 40);
        test::GuiFixture::addPair(c, {20, 25}, {50, 25});
        c->DrawPairs();
        const auto overlaid = [](ImageView* v) {
            return test::Shown(v) != v->Picture().convertToFormat(QImage::Format_RGB32);
        };
        QVERIFY(overlaid(c->Im_Kon_Obr));
        f.dialogs->paths.enqueue(f.writeBmp("other.bmp", 60, 40));
        f.form->NacKonObrClick();
        QCOMPARE(c->Model().EndFile, f.dir.filePath("other.bmp").toStdString());
        QVERIFY(c->Im_Kon_Obr->Picture().pixel(35, 25) != green);  // no line
        QVERIFY(!overlaid(c->Im_Kon_Obr));
        QVERIFY(overlaid(c->Im_Poc_Obr));
        c->DrawPairs();
        QVERIFY(overlaid(c->Im_Kon_Obr));
    }

    void pairNumbersStandBeyondTheStartAndApart_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("all");
        // 37 starts 5 px apart on a ring, as a face's pairs are at 100 %.
        QTest::newRow("crowded") << 1.0 << false;
        // Zoomed in, the same pairs leave room for every number.
        QTest::newRow("zoomed") << 6.0 << true;
    }
    void pairNumbersStandBeyondTheStartAndApart() {
        QFETCH(double, scale);
        QFETCH(bool, all);
        const QSizeF size(14, 12);
        const QPointF middle(120 * scale, 120 * scale);
        std::vector<PairLabel> labels;
        for (int i = 0; i < 37; ++i) {
            const double a = i * 2 * M_PI / 37;
            const QPointF p = middle + scale * 30 * QPointF(std::cos(a), std::sin(a));
            // Each line points into the ring.
            labels.push_back({i + 1, p, p + (middle - p) / 3, size, i == 20});
        }
        const QRectF bounds(0, 0, 240 * scale, 240 * scale);
        const std::vector<PlacedLabel> placed = PlacePairLabels(labels, bounds);
        QCOMPARE(placed.size() == labels.size(), all);
        QVERIFY(placed.size() > 5);
        QCOMPARE(placed.front().number, 21);  // the wanted one, always
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const PairLabel& l = labels[placed[i].number - 1];
            const QRectF& box = placed[i].box;
            QVERIFY(bounds.contains(box));
            // Outside the ring: beyond the start, not over the line.
            QVERIFY(QLineF(middle, box.center()).length() > QLineF(middle, l.start).length());
            for (const PairLabel& other : labels) {
                QVERIFY(!box.contains(other.start));
                QVERIFY(!box.contains((other.start + other.end) / 2));
            }
            for (std::size_t j = 0; j < i; ++j) QVERIFY(!box.intersects(placed[j].box));
        }
    }

    // A pair whose end line is turned round is marked on both views and
    // counted on the status bar; undoing the turn takes both away.
    void pairsPointingOppositeWaysAreMarkedAndCounted() {
        TMDIChild* c = f.project(60, 40);
        QLabel* info = f.form->findChild<QLabel*>("OppositeInfo");
        QVERIFY(info);
        for (QPoint from : {QPoint(10, 10), QPoint(10, 30)}) {
            QTest::mousePress(c->Im_Poc_Obr, Qt::LeftButton, {}, from);
            QTest::mouseMove(c->Im_Poc_Obr, from + QPoint(40, 0));
            QTest::mouseRelease(c->Im_Poc_Obr, Qt::LeftButton, {}, from + QPoint(40, 0));
        }
        QCOMPARE(CountPairs(c->Model().Pairs), 2);
        QCOMPARE(info->text(), QString());
        f.form->CislaParu->setChecked(false);
        const QImage plain = test::Shown(c->Im_Kon_Obr);
        const QImage plainStart = test::Shown(c->Im_Poc_Obr);
        // The first pair's end line dragged round: its P beyond its Q.
        f.form->UpravaButton->click();
        QTest::mousePress(c->Im_Kon_Obr, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(c->Im_Kon_Obr, QPoint(58, 12));
        QTest::mouseRelease(c->Im_Kon_Obr, Qt::LeftButton, {}, QPoint(58, 12));
        QCOMPARE(c->Model().Pairs->Next->EndVec.P, souradnice(58, 12));
        QCOMPARE(info->text(), QString("Opačně otočené páry: 1"));
        QVERIFY(info->toolTip().endsWith(": 1"));
        // Marked (dashed red) along its line on both views, the other pair not.
        const auto red = [](const QImage& shown, const QImage& before, int y, int x0 = 12,
                            int x1 = 48) {
            int n = 0;
            for (int x = x0; x < x1; ++x)
                for (int dy = -1; dy <= 1; ++dy) {
                    const QRgb at = shown.pixel(x, y + dy);
                    n += at != before.pixel(x, y + dy) && qRed(at) > 200 && qGreen(at) < 100;
                }
            return n;
        };
        const QImage start = test::Shown(c->Im_Poc_Obr);
        QVERIFY(red(start, plainStart, 10) > 20);
        QCOMPARE(red(start, plainStart, 30), 0);
        QVERIFY(red(test::Shown(c->Im_Kon_Obr), plain, 11, 50, 58) > 4);
        QCOMPARE(red(test::Shown(c->Im_Kon_Obr), plain, 30), 0);
        c->Undo();
        QCOMPARE(info->text(), QString());
        QCOMPARE(test::Shown(c->Im_Kon_Obr), plain);
    }

    // So many pairs that no number could be read: only the wanted ones, at
    // once (the placement's cost would grow with the square of the pairs).
    void aCrowdOfPairsShowsOnlyTheWantedNumbers() {
        std::vector<PairLabel> labels;
        for (int i = 0; i < 100000; ++i) {
            const QPointF p(i % 1000, i / 100);
            labels.push_back({i + 1, p, p + QPointF(3, 0), QSizeF(30, 12), i == 77 || i == 99});
        }
        const std::vector<PlacedLabel> placed = PlacePairLabels(labels, QRectF(0, 0, 1000, 1000));
        QCOMPARE(placed.size(), std::size_t{2});
        QCOMPARE(placed[0].number, 78);
        QCOMPARE(placed[1].number, 100);
        labels.resize(kMostPairLabels);
        QVERIFY(PlacePairLabels(labels, QRectF(0, 0, 1000, 1000)).size() > 2);
    }

    void pairNumbersStayWholeAtTheEdges_data() {
        QTest::addColumn<QPointF>("p");
        QTest::newRow("top") << QPointF(20, 5);
        QTest::newRow("left") << QPointF(2, 25);
        QTest::newRow("top left corner") << QPointF(0, 0);
        QTest::newRow("top right corner") << QPointF(59, 1);
    }
    void pairNumbersStayWholeAtTheEdges() {
        QFETCH(QPointF, p);
        QVERIFY(f.form->CislaParu->isChecked());
        // The pixels that a pair's number takes on a view of its own.
        auto labelPixels = [this](QPointF at) {
            TMDIChild* c = f.project(60, 40);
            test::GuiFixture::addPair(c, {float(at.x()), float(at.y())}, {30, 35});
            c->DrawPairs();
            const QImage with = test::Shown(c->Im_Poc_Obr);
            f.form->CislaParu->trigger();
            const QImage without = test::Shown(c->Im_Poc_Obr);
            f.form->CislaParu->trigger();
            int n = 0;
            for (int y = 0; y < with.height(); ++y)
                for (int x = 0; x < with.width(); ++x) n += with.pixel(x, y) != without.pixel(x, y);
            return n;
        };
        const int whole = labelPixels(QPointF(30, 25));
        QVERIFY(whole > 20);
        QCOMPARE(labelPixels(p), whole);
    }

    void pairUnderThePointerIsHighlightedAndThePickedOneShowsItsParameters() {
        TMDIChild* c = f.project(60, 40);
        f.form->CislaParu->setChecked(false);
        RadaVektoru* r = test::GuiFixture::addPair(c, {10, 20}, {50, 20});
        c->DrawPairs();
        const QImage plain = test::Shown(c->Im_Kon_Obr);
        test::Hover(c->Im_Poc_Obr, QPoint(30, 24));
        QCOMPARE(c->Hovered(), r);
        QVERIFY(test::Shown(c->Im_Kon_Obr).pixel(30, 22) != plain.pixel(30, 22));  // on both views
        test::Hover(c->Im_Poc_Obr, QPoint(30, 35));
        QCOMPARE(c->Hovered(), nullptr);
        QCOMPARE(test::Shown(c->Im_Kon_Obr), plain);

        f.form->UpravaButton->click();
        QTest::mousePress(c->Im_Poc_Obr, Qt::LeftButton, {}, QPoint(11, 20));
        QCOMPARE(f.form->StatusText(), QString("Posouvani P"));  // the state's text stays
        QCOMPARE(f.form->PairInfo->text(), QString("Pár 1: A = 20, B = 1.5, P = 0.5"));
        QTest::mouseRelease(c->Im_Poc_Obr, Qt::LeftButton, {}, QPoint(11, 20));
        f.form->FileCloseItemClick();
        QApplication::processEvents();
        QCOMPARE(f.form->PairInfo->text(), QString());
    }

    void bigPicturesFitTheFrameAndPan() {
        TMDIChild* c = f.project(600, 400);
        QMdiSubWindow* sub = f.form->MdiArea->currentSubWindow();
        QVERIFY(sub->width() <= f.form->MdiArea->viewport()->width());
        QVERIFY(sub->height() <= f.form->MdiArea->viewport()->height());
        QCOMPARE(c->Im_Kon_Obr->geometry(), QRect(620, 10, 600, 400));
        QScrollBar* across = c->Area()->horizontalScrollBar();
        QVERIFY(across->maximum() > 100);
        // A middle drag pans and makes no pair.
        QTest::mousePress(c->Im_Poc_Obr, Qt::MiddleButton, {}, QPoint(100, 100));
        QTest::mouseMove(c->Im_Poc_Obr, QPoint(60, 90));
        QTest::mouseRelease(c->Im_Poc_Obr, Qt::MiddleButton, {}, QPoint(60, 90));
        QCOMPARE(across->value(), 40);
        QCOMPARE(c->Model().Mode, emEnter);
        QCOMPARE(c->Model().Pairs, nullptr);

        // Ctrl+wheel zooms in by one step, keeping the point under the pointer.
        QWidget* port = c->Area()->viewport();
        const QPointF at(150, 100);
        QWheelEvent wheel(at, port->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(port, &wheel);
        QCOMPARE(c->Zoom(), 2.0);
        QCOMPARE(c->Im_Poc_Obr->size(), QSize(1200, 800));
        // The keys and the fit.
        QTest::keyClick(f.form.get(), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(c->Zoom(), 1.0);
        f.form->ZoomFitItem->trigger();
        QVERIFY(c->Zoom() < 1.0);
        QApplication::processEvents();
        QCOMPARE(across->maximum(), 0);

        // Maximised, the views stay at the top left.
        c->Views().ZoomActual();
        sub->showMaximized();
        QApplication::processEvents();
        across->setValue(0);
        c->Area()->verticalScrollBar()->setValue(0);
        QCOMPARE(c->Im_Poc_Obr->mapTo(c, QPoint(0, 0)), QPoint(10, 10));
    }

    void smallPictureWindowIsTheSpecifiedSizeAndStaysTopLeftWhenEnlarged() {
        TMDIChild* c = f.project(100, 50);
        // Width 10 + 100 + 10 + 100 + 10 = 230 and height 10 + 50 + 10 = 70: both views and their
        // margins, with nothing left to scroll.
        QCOMPARE(c->size(), QSize(230, 70));
        QCOMPARE(c->Area()->horizontalScrollBar()->maximum(), 0);
        f.form->MdiArea->currentSubWindow()->showMaximized();
        QApplication::processEvents();
        QCOMPARE(c->Im_Poc_Obr->mapTo(c, QPoint(0, 0)), QPoint(10, 10));
        QCOMPARE(c->Im_Kon_Obr->mapTo(c, QPoint(0, 0)), QPoint(120, 10));
    }

    void toolKeys() {
        f.project(20, 20);
        QCOMPARE(f.form->Uprava->shortcut(), QKeySequence(Qt::Key_F3));
        QTest::keyClick(f.form.get(), Qt::Key_F3);
        QVERIFY(f.form->UpravaButton->isChecked());
        QTest::keyClick(f.form.get(), Qt::Key_F4);
        QVERIFY(f.form->CutItem->isChecked());
        QTest::keyClick(f.form.get(), Qt::Key_F2);
        QCOMPARE(f.form->ActiveChild()->Model().Mode, emEnter);
    }

    void morphPrefixIsPickedThroughTheDialogs() {
        TPocSnimDlg* d = f.form->PocSnimDlg;
        // The queued path answers the next file dialog. The prefix is that path without its
        // extension.
        f.dialogs->paths.enqueue("/data/out/frame.bmp");
        d->VyberPrefix->click();
        QCOMPARE(d->Hod_nazsni->text(), QString("/data/out/frame"));
        f.dialogs->paths.enqueue(QString());  // a cancel keeps the prefix
        d->VyberPrefix->click();
        QCOMPARE(d->Hod_nazsni->text(), QString("/data/out/frame"));
    }
};

QTEST_MAIN(TestZoom)
#include "test_zoom.moc"
