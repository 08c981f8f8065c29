// The editing tools and the mouse state machine on the two views.

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "tests/windows/guifixture.h"
#include "windows/tparamdialog.h"

using namespace zeltra;

// Drives the main window and its picture windows with simulated clicks, drags and keys, then
// checks the mouse mode, the status text, the pair list and the drawn pixels. A test makes a
// project, picks a tool through a button or menu item, sends mouse events to the start view
// (Im_Poc_Obr) or the end view (Im_Kon_Obr), and reads the outcome from Model() and Picture(). The
// tool is held by the frame and passed on to the active window, while a press switches that window
// to a drag mode that lasts until a release or a cancel. Positions are small and chosen by hand,
// so distances to lines and midpoints can be worked out from the numbers in the test.
class TestEditing : public QObject {
    Q_OBJECT
    test::GuiFixture f;
    // Green is a line at rest, red the one being drawn or dragged. qRgb sets alpha to 255, so a
    // comparison with pixel() covers the whole 32-bit value.
    const QRgb green = qRgb(0, 255, 0);
    const QRgb red = qRgb(255, 0, 0);

    // Sends no keyboard modifiers, so a test that needs Shift calls QTest::mousePress itself.
    // Positions are in the view's own coordinates.
    static void press(QWidget* v, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mousePress(v, b, {}, p);
    }
    static void move(QWidget* v, QPoint p) { QTest::mouseMove(v, p); }
    static void release(QWidget* v, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseRelease(v, b, {}, p);
    }
    // The move matters: a new pair takes its second end from the last move, not from the release,
    // so a press and a release alone would make no pair.
    static void drag(QWidget* v, QPoint from, QPoint to) {
        press(v, from);
        move(v, to);
        release(v, to);
    }
    // Answers the parameter dialog (opened by a right press) with `a` for A.
    void answerParamDialog(const QString& a, QString* shown = nullptr) {
        TParamDialog* d = f.form->ParamDialog;
        // Must be queued before the press, because the press does not return while the dialog is
        // open; the zero timer then fires inside the dialog's event loop. The old text is read
        // before it is overwritten, and shown has to outlive the press, as a caller's local
        // variable does.
        QTimer::singleShot(0, this, [d, a, shown] {
            if (shown) *shown = d->Hodnota_A->text();
            d->Hodnota_A->setText(a);
            d->Nastav->click();
        });
        // Fallback for a dialog that the click did not close: it is rejected after three seconds,
        // so the test fails instead of hanging. With d as context the timer is dropped if the
        // dialog is destroyed first.
        QTimer::singleShot(3000, d, [d] { d->done(QDialog::Rejected); });
    }

private slots:
    // Qt Test calls init before and cleanup after each test function, and also around each row of
    // a data-driven one.
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void toolsWithoutAWindowOnlyMoveTheRadioGroup() {
        f.form->SetStatusText("before");
        f.form->CutBtn->click();
        QVERIFY(f.form->CutItem->isChecked());
        QVERIFY(!f.form->Zadavani->isChecked());
        QVERIFY(!f.form->Uprava->isChecked());
        QVERIFY(f.form->CutBtn->isChecked());
        QVERIFY(!f.form->SipkyButton->isChecked());
        // "before" is a marker: had the click written any status, the marker would be gone.
        QCOMPARE(f.form->StatusText(), QString("before"));
        f.form->Uprava->trigger();
        QVERIFY(f.form->UpravaButton->isChecked());
        QVERIFY(!f.form->CutItem->isChecked());
        // The frame keeps the chosen tool even with no window open, which is what lets a window
        // take it over later.
        QCOMPARE(f.form->ToolMode(), emEdit);
    }

    void menuSetsNoTextToolBarDoes() {
        TMDIChild* c = f.project(40, 20);
        f.form->SetStatusText("before");
        f.form->Uprava->trigger();
        QCOMPARE(c->Model().Mode, emEdit);
        QCOMPARE(f.form->StatusText(), QString("before"));
        // The menu has already checked this button, so the click changes neither the check nor the
        // mode; it still runs the handler, and that alone brings the text.
        f.form->UpravaButton->click();
        QCOMPARE(f.form->StatusText(), QString("Uprava vektoru cekani na stisk tlacitka"));
        f.form->CutBtn->click();
        QCOMPARE(c->Model().Mode, emDelete);
        QCOMPARE(f.form->StatusText(), QString("Zrušení vektoru"));
        f.form->SipkyButton->click();
        f.form->SetStatusText("again");
        f.form->SipkyButton->click();  // already down: stays down, runs again
        QVERIFY(f.form->SipkyButton->isChecked());
        QCOMPARE(c->Model().Mode, emEnter);
        QCOMPARE(f.form->StatusText(), QString("Zadavani vektoru, cekani na stisk tlacitka"));
    }

    void anInactiveWindowTakesTheToolWhenActivated() {
        TMDIChild* a = f.project(40, 20);
        TMDIChild* b = f.project(40, 20);
        TMDIChild* bare = f.project();
        // The sub-window is the child's parent widget. qobject_cast gives null for any other type,
        // and setActiveSubWindow(nullptr) would leave no window active.
        f.form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(b->parentWidget()));
        f.form->CutBtn->click();
        QCOMPARE(b->Model().Mode, emDelete);
        // The click reached the active window b; a keeps its old mode until it is activated below.
        QCOMPARE(a->Model().Mode, emEnter);
        f.form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
        QCOMPARE(a->Model().Mode, emDelete);
        f.form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(bare->parentWidget()));
        // A window without pictures stays in emNoImage whatever the tool is, so activation must
        // not simply copy the frame's mode.
        QCOMPARE(bare->Model().Mode, emNoImage);
    }

    void zAbandonsAPairBeingDraggedOutButZDoesNot() {
        TMDIChild* c = f.project(60, 40);
        press(c->Im_Poc_Obr, {10, 10});
        move(c->Im_Poc_Obr, {30, 20});
        // The case of the letter decides: the capital leaves the drag running, the small letter
        // ends it.
        QTest::keyClick(c, 'Z');
        QCOMPARE(c->Model().Mode, emStretch);
        QTest::keyClick(c, 'z');
        QCOMPARE(c->Model().Mode, emEnter);
        // Abandoning with the key changes the mode but leaves the status text of the drag.
        QCOMPARE(f.form->StatusText(), QString("Natahovani puvodniho vektoru"));
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(20, 15), red);  // lines stay until a reload
        // The button is still down as far as the view knows. The later move and release must find
        // no drag in progress, otherwise they would finish the abandoned pair.
        move(c->Im_Poc_Obr, {40, 30});
        release(c->Im_Poc_Obr, {40, 30});
        QVERIFY(c->Model().Pairs == nullptr);
        QTest::keyClick(c, 'z');  // Mode 0: nothing
        QCOMPARE(c->Model().Mode, emEnter);
    }

    void aDragMakesOnePairOnBothImagesWithTheCurrentParameters() {
        TMDIChild* c = f.project(60, 40);
        // Set before the press, while ParamB changes in mid-drag; both must arrive in the pair,
        // since they are read at the release.
        f.form->ParamA = 3;
        press(c->Im_Kon_Obr, {10, 10});
        QCOMPARE(c->Model().Mode, emStretch);
        QCOMPARE(f.form->StatusText(), QString("Natahovani puvodniho vektoru"));
        move(c->Im_Kon_Obr, {30, 15});
        // The rubber band follows on both views in the active colour.
        QCOMPARE(c->Im_Poc_Obr->Picture().pixel(20, 12), red);
        // The band runs from (10,10) to (30,15), so at x = 20 it is at y = 12.5 and covers pixel
        // row 12.
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(20, 12), red);
        move(c->Im_Kon_Obr, {50, 20});
        f.form->ParamB = 4;                // the values at the release count
        release(c->Im_Kon_Obr, {55, 33});  // the release position is not used
        QCOMPARE(CountPairs(c->Model().Pairs), 1);
        const RadaVektoru* r = c->Model().Pairs;
        QCOMPARE(r->StartVec.P, souradnice(10, 10));
        QCOMPARE(r->StartVec.Q, souradnice(50, 20));
        QCOMPARE(r->EndVec.Q, souradnice(50, 20));
        // 50 - 10: Dx is Q minus P along x. The original length LengthP starts out equal to the
        // length of the start vektor.
        QCOMPARE(r->StartVec.Dx, 40);
        QCOMPARE(r->LengthP, r->StartVec.Length);
        QCOMPARE(r->ParamA, 3.0f);
        QCOMPARE(r->ParamB, 4.0f);
        QCOMPARE(c->Model().Mode, emEnter);
        QCOMPARE(f.form->StatusText(), QString("Zadavani vektoru, cekani na stisk tlacitka"));
        // (30,15) is the midpoint of (10,10) and (50,20); green shows that the finished pair was
        // redrawn as a line at rest.
        QCOMPARE(c->Im_Poc_Obr->Picture().pixel(30, 15), green);
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(30, 15), green);

        drag(c->Im_Poc_Obr, {5, 30}, {40, 30});
        QCOMPARE(CountPairs(c->Model().Pairs), 2);
        QCOMPARE(c->Model().Pairs->StartVec.P, souradnice(5, 30));  // newest first
    }

    void aPressWithoutAMoveOrBackOnTheSpotMakesNoPair() {
        TMDIChild* c = f.project(60, 40);
        // A deep copy, so that drawing on the view afterwards cannot reach the reference picture.
        const QImage bare = c->Im_Poc_Obr->Picture().copy();
        press(c->Im_Poc_Obr, {20, 20});
        // The marker reaches at least three pixels to the left of the pressed point, 20 - 3 = 17.
        QCOMPARE(c->Im_Poc_Obr->Picture().pixel(17, 20), red);  // the marker
        release(c->Im_Poc_Obr, {20, 20});
        QVERIFY(c->Model().Pairs == nullptr);
        QCOMPARE(c->Im_Poc_Obr->Picture(), bare);  // markers gone
        press(c->Im_Kon_Obr, {20, 20});
        move(c->Im_Kon_Obr, {30, 25});
        // The second end is back on the first, so the vektor has no extent. What counts is the
        // last position, not whether the mouse ever moved.
        move(c->Im_Kon_Obr, {20, 20});
        release(c->Im_Kon_Obr, {20, 20});
        QVERIFY(c->Model().Pairs == nullptr);
        QCOMPARE(f.form->StatusText(), QString("Zadavani vektoru, cekani na stisk tlacitka"));
    }

    void aDragPastTheEdgeKeepsTheNegativeCoordinate() {
        TMDIChild* c = f.project(60, 40);
        // Qt keeps sending events to the pressed widget outside its edges, here 15 pixels to the
        // left. The coordinate is stored as it comes, not clipped to 0.
        drag(c->Im_Poc_Obr, {10, 10}, {-15, 12});
        QVERIFY(c->Model().Pairs);
        QCOMPARE(c->Model().Pairs->StartVec.Q, souradnice(-15, 12));
    }

    void releasesThatCountDifferBetweenTheViews() {
        TMDIChild* c = f.project(60, 40);
        // Start view: the middle button's release ends a left drag.
        press(c->Im_Poc_Obr, {10, 10});
        move(c->Im_Poc_Obr, {30, 10});
        release(c->Im_Poc_Obr, {30, 10}, Qt::MiddleButton);
        QCOMPARE(CountPairs(c->Model().Pairs), 1);
        QCOMPARE(c->Model().Mode, emEnter);
        release(c->Im_Poc_Obr, {30, 10});  // the left release finds Mode 0
        QCOMPARE(CountPairs(c->Model().Pairs), 1);
        // End view: only the left button's release counts.
        press(c->Im_Kon_Obr, {10, 30});
        move(c->Im_Kon_Obr, {30, 30});
        release(c->Im_Kon_Obr, {30, 30}, Qt::MiddleButton);
        QCOMPARE(c->Model().Mode, emStretch);
        release(c->Im_Kon_Obr, {30, 30});
        QCOMPARE(CountPairs(c->Model().Pairs), 2);
    }

    void endPointPickReachTiesAndMove() {
        TMDIChild* c = f.project(60, 40);
        f.form->UpravaButton->click();
        test::GuiFixture::addPair(c, {10.7f, 20}, {40, 20});
        // Distance 0 + 10 from P and 10 from the line: neither a point nor
        // the whole line is picked.
        press(c->Im_Kon_Obr, {11, 30});
        QCOMPARE(c->Model().Mode, emEdit);
        release(c->Im_Kon_Obr, {11, 30});
        press(c->Im_Kon_Obr, {20, 20});  // trunc(10.7 - 20) = -9: distance 9
        // The press lies on the line itself, at distance 0 from it, yet P at distance 9 is taken:
        // end points within reach go before the line. Together with the miss above this puts the
        // reach between 9 and 10.
        QCOMPARE(c->Model().Mode, emMoveP);
        QCOMPARE(f.form->StatusText(), QString("Posouvani nP"));
        move(c->Im_Kon_Obr, {15, 30});
        QCOMPARE(c->Model().Pairs->EndVec.P, souradnice(15, 30));
        QCOMPARE(c->Model().Pairs->StartVec.P, souradnice(10.7f, 20));
        // Still trunc(40 - 10.7) = 29 although P is already at 15. The release recomputes it to 40
        // - 15 = 25, so Dx must not be relied on during a drag.
        QCOMPARE(c->Model().Pairs->EndVec.Dx, 29);  // geometry follows at the release
        // The start view still shows the pair's start vektor in the active colour.
        QCOMPARE(c->Im_Poc_Obr->Picture().pixel(25, 20), red);
        release(c->Im_Kon_Obr, {15, 30});
        QCOMPARE(c->Model().Mode, emEdit);
        QCOMPARE(f.form->StatusText(), QString("Uprava vektoru"));
        QCOMPARE(c->Model().Pairs->EndVec.Dx, 25);
        QCOMPARE(c->Im_Poc_Obr->Picture().pixel(25, 20), green);

        // Q picked on the start view.
        press(c->Im_Poc_Obr, {38, 22});
        QCOMPARE(c->Model().Mode, emMoveQ);
        QCOMPARE(f.form->StatusText(), QString("Posouvani Q"));
        // Q is 2 + 2 = 4 away from the press. Picking it up must not make it jump to the mouse;
        // only a move changes it.
        release(c->Im_Poc_Obr, {38, 22});
        QCOMPARE(c->Model().Pairs->StartVec.Q, souradnice(40, 20));  // no move: unchanged
    }

    void shiftOnALineMovesThePairsLinesOnBothViews_data() {
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("status");
        QTest::newRow("line") << false << "Posouvani vektoru";
        QTest::newRow("pair") << true << "Posouvani paru vektoru";
    }
    void shiftOnALineMovesThePairsLinesOnBothViews() {
        QFETCH(bool, shift);
        QFETCH(QString, status);
        TMDIChild* c = f.project(60, 40);
        f.form->UpravaButton->click();
        test::GuiFixture::addPair(c, {10, 20}, {40, 20});
        // (25,21) is 15 + 1 = 16 from both ends, out of their reach, and 1 from the line, so the
        // whole line is picked. Shift is given with the press alone, so the choice between line
        // and pair is made there.
        QTest::mousePress(c->Im_Poc_Obr, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier,
                          QPoint(25, 21));
        QCOMPARE(c->Model().Mode, emMoveLine);
        QCOMPARE(f.form->StatusText(), status);
        move(c->Im_Poc_Obr, {27, 26});
        release(c->Im_Poc_Obr, {27, 26});
        // The line shifts by the mouse's way, (27,26) - (25,21) = (2,5), which takes P from
        // (10,20) to (12,25). It does not snap to the mouse.
        QCOMPARE(c->Model().Pairs->StartVec.P, souradnice(12, 25));
        QCOMPARE(c->Model().Pairs->EndVec.P, shift ? souradnice(12, 25) : souradnice(10, 20));
    }

    void escapeOrAnotherWindowEndsADrag() {
        TMDIChild* c = f.project(60, 40);
        const QImage bare = c->Im_Poc_Obr->Picture().copy();
        press(c->Im_Poc_Obr, {10, 10});
        move(c->Im_Poc_Obr, {30, 20});
        // Unlike 'z', Escape also redraws the views.
        QTest::keyClick(c, Qt::Key_Escape);
        QCOMPARE(c->Model().Mode, emEnter);
        QCOMPARE(c->Im_Poc_Obr->Picture(), bare);  // the rubber band is gone
        release(c->Im_Poc_Obr, {30, 20});
        QVERIFY(c->Model().Pairs == nullptr);

        // A moved end point goes back when another window becomes the active one.
        f.form->UpravaButton->click();
        test::GuiFixture::addPair(c, {10, 10}, {40, 10});
        press(c->Im_Poc_Obr, {10, 10});
        move(c->Im_Poc_Obr, {20, 30});
        QCOMPARE(c->Model().Mode, emMoveP);
        f.project(60, 40);
        QCOMPARE(c->Model().Mode, emEdit);
        // The cancel has to restore the saved position, because the move had already written
        // (20,30) into the pair.
        QCOMPARE(c->Model().Pairs->StartVec.P, souradnice(10, 10));
        QCOMPARE(c->Im_Poc_Obr->Picture().pixel(25, 10), green);
    }

    void deleteToolRemovesTheNearestPairOnly() {
        TMDIChild* c = f.project(60, 40);
        f.form->CutBtn->click();
        test::GuiFixture::addPair(c, {5, 5}, {50, 5});
        c->DrawPairs();
        press(c->Im_Poc_Obr, {20, 20});  // distance 15: nothing
        QCOMPARE(CountPairs(c->Model().Pairs), 1);
        // 12 - 5 = 7 is within reach. The pair goes at the press; no release is sent in this test.
        press(c->Im_Poc_Obr, {20, 12});  // distance 7
        QVERIFY(c->Model().Pairs == nullptr);
        QCOMPARE(c->Model().Mode, emDelete);
        QVERIFY(c->Im_Poc_Obr->Picture().pixel(20, 5) != green);

        // A zero-extent vektor is measured from its P, and the list stays whole.
        test::GuiFixture::addPair(c, {30, 30}, {40, 30});
        // Its extent of 0.5 truncates to 0 in both directions, so there is no line to measure
        // from. The press at (12,13) is 2 across and 3 down from P.
        test::GuiFixture::addPair(c, {10, 10}, {10.5f, 10.5f});
        test::GuiFixture::addPair(c, {50, 5}, {55, 5});
        press(c->Im_Kon_Obr, {12, 13});
        QCOMPARE(CountPairs(c->Model().Pairs), 2);
        // New pairs go to the front, so the deleted one was in the middle; its neighbours must now
        // be linked to each other.
        QCOMPARE(c->Model().Pairs->StartVec.P, souradnice(50, 5));
        QCOMPARE(c->Model().Pairs->Next->StartVec.P, souradnice(30, 30));
    }

    void rightPressEditsOnePairsParameters() {
        TMDIChild* c = f.project(60, 40);
        f.form->CutBtn->click();  // the right button deletes nothing
        RadaVektoru* older = test::GuiFixture::addPair(c, {5, 5}, {50, 5});
        older->ParamA = 7;
        RadaVektoru* newer = test::GuiFixture::addPair(c, {5, 30}, {50, 30});
        QString shown;
        answerParamDialog("9", &shown);
        // Two pixels from the older line at y = 5. The older pair is second in the list, so the
        // search has to go past the head.
        press(c->Im_Poc_Obr, {20, 7}, Qt::RightButton);
        QCOMPARE(shown, QString("7"));
        QCOMPARE(older->ParamA, 9.0f);
        QCOMPARE(newer->ParamA, 20.0f);
        // The dialog edits the pair's own value; the frame's value for new pairs must stay at 20.
        QCOMPARE(f.form->ParamA, 20.0f);
        QCOMPARE(c->Model().Pairs, newer);  // the list is whole again
        QCOMPARE(CountPairs(c->Model().Pairs), 2);
        QCOMPARE(c->Model().Mode, emDelete);

        // Far from every pair: no dialog (it would hang the test otherwise).
        const QImage before = c->Im_Poc_Obr->Picture().copy();
        // 18 - 5 = 13 from one line and 30 - 18 = 12 from the other, both out of reach. No answer
        // is queued for this press.
        press(c->Im_Poc_Obr, {30, 18}, Qt::RightButton);
        QCOMPARE(c->Im_Poc_Obr->Picture(), before);
    }

    void rightPressDuringADragLetsTheDragGoOn() {
        TMDIChild* c = f.project(60, 40);
        RadaVektoru* listed = test::GuiFixture::addPair(c, {5, 30}, {50, 30});
        press(c->Im_Poc_Obr, {10, 5});
        move(c->Im_Poc_Obr, {40, 5});
        answerParamDialog("2");
        // Two pixels from the listed line at y = 30, so that pair is edited and not the one being
        // dragged out.
        press(c->Im_Poc_Obr, {20, 28}, Qt::RightButton);
        QCOMPARE(listed->ParamA, 2.0f);
        QCOMPARE(c->Model().Mode, emStretch);
        // Views show the listed pairs without the new pair until the next move.
        QVERIFY(c->Im_Poc_Obr->Picture().pixel(25, 5) != red);
        // The drag has kept its first end (10,5) across the dialog, so this move brings the new
        // pair back and sets its second end.
        move(c->Im_Poc_Obr, {45, 6});
        release(c->Im_Poc_Obr, {45, 6});
        QCOMPARE(CountPairs(c->Model().Pairs), 2);
        QCOMPARE(c->Model().Pairs->StartVec.Q, souradnice(45, 6));
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestEditing)
#include "test_editing.moc"
