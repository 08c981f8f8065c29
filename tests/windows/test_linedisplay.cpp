/*
 * Checks how vector pairs are drawn on a project window's two picture views, by reading pixels
 * back from the views' pictures and comparing them with exact colours. The fixture starts the form
 * before each test and stops it after, so no pair, colour or button state carries over. Most tests
 * make a project, add pairs and have them drawn by DrawPairs, the toggle button or a colour
 * command; colour dialogs take answers queued beforehand. The last test works one level lower,
 * with DrawVektor and RestoreView on a single view.
 */
#include "tests/windows/guifixture.h"
#include "windows/linedisplay.h"

using namespace zeltra;

class TestLineDisplay : public QObject {
    Q_OBJECT
    test::GuiFixture f;
    // The form's starting colours as Qt holds them. The form stores 0x00BBGGRR, so its active
    // colour 0x0000FF is this red.
    const QRgb green = qRgb(0, 255, 0);
    const QRgb red = qRgb(255, 0, 0);

    // Matches all four bytes, so c must come from qRgb, which sets alpha to 255. A count of 0 for
    // the line colour needs a test picture with no pure green of its own.
    static int countColour(const QImage& img, QRgb c) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == c;
        return n;
    }

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void truncatesTowardZeroAndNeverTouchesTheBuffers() {
        TMDIChild* c = f.project(100, 80);
        const auto before = c->Model().StartBmp->Vector();
        // Fractions that tell truncating from rounding: 10.7 must give 10 and 50.9 must give 50,
        // where rounding would give 11 and 51.
        test::GuiFixture::addPair(c, {10.7f, 20.2f}, {50.9f, 60.5f});
        test::GuiFixture::addPair(c, {-1.5f, 70.0f}, {-1.5f, 79.0f});
        c->DrawPairs();
        for (ImageView* v : {c->Im_Poc_Obr, c->Im_Kon_Obr}) {
            const QImage& img = v->Picture();
            QCOMPARE(img.pixel(10, 20), green);  // line from (10, 20)...
            QCOMPARE(img.pixel(30, 40), green);
            QCOMPARE(img.pixel(49, 59), green);  // ...to (50, 60), end pixel as Qt sets it
            QCOMPARE(img.pixel(7, 20), green);   // marker box from x = 7
            QCOMPARE(img.pixel(13, 20), green);  // to x = 13
            QCOMPARE(img.pixel(10, 17), green);
            QVERIFY(img.pixel(14, 20) != green);
            // P.x = -1.5: the line stands at x = -1 (off the picture) and the
            // marker box runs from -4 to 1, so its right edge is at x = 1.
            QCOMPARE(img.pixel(1, 70), green);
            // The marker's offset is added before truncating: -1.5 + 3 = 1.5 gives 1. Truncating
            // first would give -1 + 3 = 2 and colour this pixel.
            QVERIFY(img.pixel(2, 70) != green);
            // Row 78 lies between the pair's ends at 70 and 79, so a line standing at x = 0 would
            // show here.
            QVERIFY(img.pixel(0, 78) != green);
        }
        // Both buffers are compared with the one copy taken from the start image, because the
        // project begins with the same bytes in both. Lines belong to the views' pictures alone.
        QCOMPARE(c->Model().StartBmp->Vector(), before);
        QCOMPARE(c->Model().EndBmp->Vector(), before);
        // The canvases are left with the active colour.
        QCOMPARE(test::rgb(c->Im_Poc_Obr->Canvas().PenColor), red);
        QVERIFY(c->Im_Kon_Obr->Canvas().BrushClear);
    }

    void absurdCoordinatesAreSafeToDraw() {
        TMDIChild* c = f.project(16, 16);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        // Converting a NaN, or a float beyond int's range, to int is undefined in C++, so such
        // ends need handling before they become pixel positions.
        test::GuiFixture::addPair(c, {nan, 3}, {4, nan});
        test::GuiFixture::addPair(c, {-inf, 5}, {inf, 5});
        test::GuiFixture::addPair(c, {-1e30f, 8}, {1e30f, 8});
        c->DrawPairs();
        // The long lines still cross the picture where they should.
        QCOMPARE(c->Im_Poc_Obr->Picture().pixel(8, 8), green);
        QVERIFY(c->Im_Poc_Obr->Picture().pixel(8, 5) != green);  // infinities: no line
    }

    void toggleHidesAndShowsThePairsOfTheActiveWindow() {
        TMDIChild* c = f.project(40, 20);
        test::GuiFixture::addPair(c, {2, 10}, {30, 10});
        c->DrawPairs();
        f.form->VykresliButton->click();  // up
        QVERIFY(!f.form->VykresliButton->isChecked());
        QCOMPARE(countColour(c->Im_Poc_Obr->Picture(), green), 0);
        QCOMPARE(countColour(c->Im_Kon_Obr->Picture(), green), 0);
        f.form->VykresliButton->click();  // down
        QCOMPARE(c->Im_Poc_Obr->Picture().pixel(20, 10), green);
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(20, 10), green);
    }

    void toggleWithoutPairsOnlyChangesTheButton() {
        TMDIChild* c = f.project(40, 20);
        c->Im_Poc_Obr->Canvas().Picture().setPixel(1, 1,
                                                   qRgb(1, 2, 3));  // would vanish on a reload
        f.form->VykresliButton->click();
        QCOMPARE(c->Im_Poc_Obr->Picture().pixel(1, 1), qRgb(1, 2, 3));
    }

    void toggleInAWindowWithPairsButNoImage() {
        TMDIChild* c = f.project();
        test::GuiFixture::addPair(c, {2, 50}, {90, 50});
        f.form->VykresliButton->click();  // up: black squares
        // All 10000 pixels must be black; one leftover pixel of a line or marker would lower the
        // count.
        QCOMPARE(countColour(c->Im_Poc_Obr->Picture(), qRgb(0, 0, 0)), 100 * 100);
        f.form->VykresliButton->click();  // down: drawn on black
        QCOMPARE(c->Im_Poc_Obr->Picture().pixel(40, 50), green);
        QCOMPARE(c->Im_Poc_Obr->Picture().pixel(40, 40), qRgb(0, 0, 0));
    }

    void hiddenLinesTakeTheirNumbersAndTheHighlightAlong() {
        TMDIChild* c = f.project(60, 40);
        QVERIFY(f.form->CislaParu->isChecked());
        test::GuiFixture::addPair(c, {20, 25}, {50, 25});
        c->DrawPairs();
        f.form->VykresliButton->click();  // up
        // The pointer on the pair: the views show their pictures and nothing
        // over them, neither the pair's number nor its highlight.
        test::Hover(c->Im_Poc_Obr, QPoint(35, 25));
        for (ImageView* v : {c->Im_Poc_Obr, c->Im_Kon_Obr}) {
            // QImage's comparison also takes the format into account, so the picture is converted
            // to the format of the grabbed view first.
            QCOMPARE(test::Shown(v), v->Picture().convertToFormat(QImage::Format_RGB32));
            QCOMPARE(countColour(v->Picture(), green), 0);
        }
        f.form->VykresliButton->click();  // down: both again
        test::Hover(c->Im_Poc_Obr, QPoint(35, 26));
        const QImage back = test::Shown(c->Im_Poc_Obr);
        // Picture() holds the lines but not what is painted over them, so a difference between it
        // and the shown view comes from the overlay.
        QVERIFY(back.pixel(35, 23) != c->Im_Poc_Obr->Picture().pixel(35, 23));  // highlight
        QVERIFY(back.pixel(13, 25) != c->Im_Poc_Obr->Picture().pixel(13, 25));  // number
    }

    void undoAndRedoKeepHiddenLinesHidden() {
        TMDIChild* c = f.project(24, 10);
        test::GuiFixture::addPair(c, {2, 2}, {20, 8});
        c->DrawPairs();
        f.form->VykresliButton->click();  // up
        f.form->WarpButton->click();
        // The warp goes on after the click returns. Undo and Redo are tried only once Running() is
        // false, with up to 20 seconds allowed.
        QTRY_VERIFY_WITH_TIMEOUT(!c->Running(), 20000);
        for (void (TMainForm::*step)() : {&TMainForm::UndoItemClick, &TMainForm::RedoItemClick}) {
            (f.form.get()->*step)();
            QCOMPARE(countColour(c->Im_Poc_Obr->Picture(), green), 0);
            QCOMPARE(countColour(c->Im_Kon_Obr->Picture(), green), 0);
        }
        f.form->VykresliButton->click();  // down
        QCOMPARE(c->Im_Poc_Obr->Picture().pixel(2, 2), green);
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(2, 2), green);
    }

    void drawnColourIsRedrawnEverywhereEvenAfterACancel() {
        TMDIChild* a = f.project(40, 20);
        test::GuiFixture::addPair(a, {2, 10}, {30, 10});
        TMDIChild* b = f.project(40, 20);
        test::GuiFixture::addPair(b, {2, 5}, {30, 5});
        f.dialogs->colours.enqueue(std::nullopt);  // cancelled
        f.form->ZmBarNakClick();
        // The test never calls DrawPairs, so green in both windows shows that the command redraws
        // even when no colour was chosen.
        QCOMPARE(a->Im_Poc_Obr->Picture().pixel(20, 10), green);
        QCOMPARE(b->Im_Kon_Obr->Picture().pixel(20, 5), green);
        f.dialogs->colours.enqueue(QColor(0, 0, 255));
        f.form->ZmBarNakClick();
        QCOMPARE(f.form->DrawnColor, 0xFF0000u);  // 0x00BBGGRR
        QCOMPARE(a->Im_Poc_Obr->Picture().pixel(20, 10), qRgb(0, 0, 255));
        QCOMPARE(b->Im_Poc_Obr->Picture().pixel(20, 5), qRgb(0, 0, 255));
    }

    void activeColourReachesOnlyTheActiveWindowsCanvases() {
        TMDIChild* a = f.project(40, 20);
        TMDIChild* b = f.project(40, 20);
        QCOMPARE(f.form->ActiveChild(), b);
        f.dialogs->colours.enqueue(QColor(255, 255, 0));
        f.form->Aktivnch1Click();
        // Yellow has red and green at 255; red is the lowest byte and green the next, which gives
        // 0x00FFFF.
        QCOMPARE(f.form->ActiveColor, 0x00FFFFu);
        QCOMPARE(test::rgb(b->Im_Poc_Obr->Canvas().PenColor), qRgb(255, 255, 0));
        QCOMPARE(test::rgb(a->Im_Poc_Obr->Canvas().PenColor), red);
    }

    // A drag restores only what was drawn since the last move; whatever was
    // drawn (long, steep, flat, off-picture lines and markers), the restored
    // picture must equal a full reload.
    void restoringADragGivesTheCleanPictureBack() {
        TMDIChild* c = f.project(97, 61);
        const QImage clean = c->Im_Poc_Obr->Picture().copy();
        // The read above went through a non-const view and counts as writing access. This first
        // restore settles that, so the rounds below test the partial restore.
        RestoreView(c->Im_Poc_Obr, *c->Model().StartBmp);
        // A fixed seed repeats the same lines on every run, so a failure can be reproduced.
        std::srand(5);
        auto coord = [](int span) {
            // For a span of 97 the remainder is 0 to 176, so coordinates run from -39.5 to 136.5
            // and ends fall off both sides of the picture.
            return static_cast<float>(std::rand() % (span + 80) - 40) + 0.5f;
        };
        for (int round = 0; round < 200; ++round) {
            for (int i = 0; i < 15; ++i)
                DrawVektor(c->Im_Poc_Obr, vektor({coord(97), coord(61)}, {coord(97), coord(61)}));
            // Read through const: writing access would force a full restore.
            const ImageView* view = c->Im_Poc_Obr;
            // Without this check a round that drew nothing would pass the comparison below for
            // free.
            QVERIFY(view->Picture() != clean);
            RestoreView(c->Im_Poc_Obr, *c->Model().StartBmp);
            QCOMPARE(view->Picture(), clean);
        }
    }
};

QTEST_MAIN(TestLineDisplay)
#include "test_linedisplay.moc"
