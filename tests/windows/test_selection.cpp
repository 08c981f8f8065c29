// The selected pairs in a project window: Ctrl+click and Ctrl+A, drawn apart
// on both views (only while lines are shown), Escape, Delete, the arrow keys
// and copying a line to the other view, at a zoom, each undone as one step.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "tests/windows/guifixture.h"
#include "windows/numbertext.h"
#include "windows/tparamdialog.h"

using namespace zeltra;

class TestSelection : public QObject {
    Q_OBJECT
    test::GuiFixture f;
    const QRgb marked = qRgb(0, 200, 255);

    static QImage shot(QWidget* v) {
        return v->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static QPoint at(ImageView* v, double x, double y) { return v->ToScreen(x, y).toPoint(); }
    static void ctrlClick(ImageView* v, QPoint p) {
        QTest::mouseClick(v, Qt::LeftButton, Qt::ControlModifier, p);
    }
    static int count(const TMDIChild* c) {
        int n = 0;
        for (const RadaVektoru* r = c->Model().Pairs; r; r = r->Next) ++n;
        return n;
    }
    // A window at zoom 2 with two pairs; the newer (head) lies at y = 30.
    TMDIChild* twoPairs() {
        TMDIChild* c = f.project(80, 60);
        test::GuiFixture::addPair(c, {10, 10}, {40, 10});
        test::GuiFixture::addPair(c, {10, 30}, {40, 30});
        c->SetZoom(2);
        c->DrawPairs();
        f.form->Uprava->trigger();
        c->Model().history.Clear();
        return c;
    }

    // Answers the parameter dialog with A = `a` (empty: cancels it) and
    // keeps its caption.
    void answer(const QString& a, QString* caption) {
        TParamDialog* d = f.form->ParamDialog;
        QTimer::singleShot(0, this, [d, a, caption] {
            *caption = d->Cil->text();
            if (a.isEmpty()) {
                d->Zrusit->click();
                return;
            }
            d->Hodnota_A->setText(a);
            d->Nastav->click();
        });
        QTimer::singleShot(3000, d, [d] { d->done(QDialog::Rejected); });
    }

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void ctrlClickSelectsAndBothViewsShowIt() {
        TMDIChild* c = twoPairs();
        ctrlClick(c->Im_Kon_Obr, at(c->Im_Kon_Obr, 25, 30));
        QCOMPARE(c->Selection().SelectedCount(), 1);
        QCOMPARE(c->Model().history.UndoCount(), std::size_t{0});
        QCOMPARE(c->Model().Mode, emEdit);  // no drag began
        for (ImageView* v : {c->Im_Poc_Obr, c->Im_Kon_Obr}) {
            const QImage img = shot(v);
            QCOMPARE(img.pixel(at(v, 25, 30)), marked);
            QVERIFY(img.pixel(at(v, 25, 10)) != marked);
        }
        // Hidden lines hide the selection too.
        f.form->VykresliButton->click();
        QVERIFY(shot(c->Im_Poc_Obr).pixel(at(c->Im_Poc_Obr, 25, 30)) != marked);
        f.form->VykresliButton->click();
        // Ctrl+click again takes it out; on empty ground nothing happens.
        ctrlClick(c->Im_Poc_Obr, at(c->Im_Poc_Obr, 25, 30));
        QCOMPARE(c->Selection().SelectedCount(), 0);
        ctrlClick(c->Im_Poc_Obr, at(c->Im_Poc_Obr, 70, 50));
        QCOMPARE(c->Selection().SelectedCount(), 0);
        QCOMPARE(count(c), 2);
    }

    void ctrlAEscapeAndDelete() {
        TMDIChild* c = twoPairs();
        c->setFocus();
        QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(c->Selection().SelectedCount(), 2);
        QTest::keyClick(c, Qt::Key_Escape);
        QCOMPARE(c->Selection().SelectedCount(), 0);
        // Delete with nothing selected: nothing gone, nothing recorded.
        QTest::keyClick(c, Qt::Key_Delete);
        QCOMPARE(count(c), 2);
        QVERIFY(!c->Model().history.CanUndo());
        QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(c, Qt::Key_Delete);
        QCOMPARE(count(c), 0);
        QCOMPARE(c->Model().history.UndoCount(), std::size_t{1});
        QVERIFY(shot(c->Im_Poc_Obr).pixel(at(c->Im_Poc_Obr, 25, 30)) != marked);
        f.form->UndoItem->trigger();
        QCOMPARE(count(c), 2);
    }

    void theParameterDialogSaysWhatItEdits() {
        TMDIChild* c = twoPairs();
        QString caption;
        answer("", &caption);
        f.form->ZmenaParam->trigger();
        QCOMPARE(caption, QString("Výchozí hodnoty pro nové páry"));
        // The right button on the newer pair: the second made.
        answer("", &caption);
        QTest::mousePress(c->Im_Poc_Obr, Qt::RightButton, {}, at(c->Im_Poc_Obr, 25, 30));
        QCOMPARE(caption, QString("Pár 2"));
        QTest::mouseRelease(c->Im_Poc_Obr, Qt::RightButton, {}, at(c->Im_Poc_Obr, 25, 30));
        QVERIFY(!c->Model().history.CanUndo());
        // The selection: every selected pair gets the values, in one step.
        c->Selection().SelectAll();
        answer("9", &caption);
        f.form->ZmenaParam->trigger();
        QCOMPARE(caption, QString("2 vybrané páry"));
        QCOMPARE(c->Model().Pairs->ParamA, 9.0f);
        QCOMPARE(c->Model().Pairs->Next->ParamA, 9.0f);
        QCOMPARE(f.form->ParamA, 20.0f);  // the values for new pairs stay
        QCOMPARE(c->Model().history.UndoCount(), std::size_t{1});
        // Cancelled: nothing changes and nothing is recorded.
        answer("", &caption);
        f.form->ParametryButton->click();
        QCOMPARE(c->Model().history.UndoCount(), std::size_t{1});
        f.form->UndoItem->trigger();
        QCOMPARE(c->Model().Pairs->ParamA, 20.0f);
        QVERIFY(!f.form->ParamDialog->Napoveda->text().isEmpty());
    }

    // Pairs whose B and P differ: the dialog shows what they share, leaves
    // the rest empty, and sets only what the user changed.
    void theSelectionsDialogChangesOnlyWhatWasChanged() {
        TMDIChild* c = twoPairs();
        RadaVektoru* head = c->Model().Pairs;
        head->ParamB = 2.5f;
        head->ParamP = 1;
        c->Selection().SelectAll();
        TParamDialog* d = f.form->ParamDialog;
        QStringList shown, hints;
        const auto answer = [&](const char* box, const QString& text) {
            QTimer::singleShot(0, this, [&, d, box, text] {
                shown.clear();
                hints.clear();
                for (QLineEdit* e : {d->Hodnota_A, d->Hodnota_B, d->Hodnota_P}) {
                    shown << e->text();
                    hints << e->placeholderText();
                }
                d->findChild<QLineEdit*>(box)->setText(text);
                d->Nastav->click();
            });
            QTimer::singleShot(3000, d, [d] { d->done(QDialog::Rejected); });
            f.form->ZmenaParam->trigger();
        };
        answer("Hodnota_A", "9");
        QCOMPARE(shown, (QStringList{"20", "", ""}));
        QCOMPARE(hints, (QStringList{"", QString::fromUtf8("různé"), QString::fromUtf8("různé")}));
        const RadaVektoru* older = head->Next;
        QCOMPARE(head->ParamA, 9.0f);
        QCOMPARE(older->ParamA, 9.0f);
        QCOMPARE(head->ParamB, 2.5f);
        QCOMPARE(older->ParamB, 1.5f);
        QCOMPARE(head->ParamP, 1.0f);
        QCOMPARE(older->ParamP, 0.5f);
        QCOMPARE(c->Model().history.UndoCount(), std::size_t{1});
        // A value typed into an empty box goes to every pair; A stays.
        answer("Hodnota_P", "3");
        QCOMPARE(shown, (QStringList{"9", "", ""}));
        QCOMPARE(head->ParamP, 3.0f);
        QCOMPARE(older->ParamP, 3.0f);
        QCOMPARE(head->ParamB, 2.5f);
        QCOMPARE(older->ParamB, 1.5f);
        // Nothing changed: nothing recorded.
        answer("Hodnota_A", "9");
        QCOMPARE(shown, (QStringList{"9", "", "3"}));
        QCOMPARE(c->Model().history.UndoCount(), std::size_t{2});
        // The dialog for new pairs shows its values again, no hint left.
        c->Selection().Clear();
        answer("Hodnota_A", "20");
        QCOMPARE(shown, (QStringList{"20", FloatText(f.form->ParamB), FloatText(f.form->ParamP)}));
        QCOMPARE(hints, (QStringList{"", "", ""}));
    }

    void copyingALineGoesFromTheViewLastPointedAt() {
        TMDIChild* c = twoPairs();
        RadaVektoru* head = c->Model().Pairs;
        head->EndVec = vektor({12, 34}, {50, 44});
        // Nothing picked or selected: nothing copied, nothing recorded.
        f.form->KopirovatCaru->trigger();
        QVERIFY(!c->Model().history.CanUndo());
        // Picked on the end view: the start view takes the end view's line.
        QTest::mouseClick(c->Im_Kon_Obr, Qt::LeftButton, {}, at(c->Im_Kon_Obr, 31, 39));
        f.form->KopirovatCaru->trigger();
        QCOMPARE(head->StartVec.P.x, 12.0f);
        QCOMPARE(head->StartVec.Q.y, 44.0f);
        QCOMPARE(c->Model().history.UndoCount(), std::size_t{1});
        QCOMPARE(shot(c->Im_Poc_Obr).pixel(at(c->Im_Poc_Obr, 31, 39)), f.form->DrawnColorQ().rgb());
        f.form->UndoItem->trigger();
        QCOMPARE(head->StartVec.P.x, 10.0f);
        QCOMPARE(head->StartVec.P.y, 30.0f);
    }

    void theZoomShowsAsAPercentage() {
        TMDIChild* c = f.project(40, 30);
        QLabel* zoom = f.form->ZoomInfo;
        QCOMPARE(zoom->text(), QString("100 %"));
        c->SetZoom(2);
        QCOMPARE(zoom->text(), QString("200 %"));
        f.form->ZoomOutItem->trigger();
        QVERIFY(zoom->text() != QString("200 %"));
        QVERIFY(zoom->text().endsWith(" %"));
        c->SetZoom(1.0 / 3);
        QCOMPARE(zoom->text(), QString("33 %"));
        f.form->FileCloseItem->trigger();
        QCOMPARE(zoom->text(), QString());
    }

    void showPairScrollsItToTheMiddle() {
        TMDIChild* c = f.project(400, 300);
        test::GuiFixture::addPair(c, {300, 250}, {340, 250});
        test::GuiFixture::addPair(c, {10, 10}, {20, 10});
        c->SetZoom(4);
        c->Area()->horizontalScrollBar()->setValue(0);
        c->Area()->verticalScrollBar()->setValue(0);
        // Nothing picked or selected: it stays.
        f.form->UkazatPar->trigger();
        QCOMPARE(c->Area()->horizontalScrollBar()->value(), 0);
        c->Editor().Selection().Toggle(c->Model().Pairs->Next);
        c->Editor().PointerOn(View::End);
        f.form->UkazatPar->trigger();
        ImageView* v = c->Im_Kon_Obr;
        const QPoint middle = v->mapTo(c->Area()->viewport(), at(v, 320, 250));
        const QPoint centre = c->Area()->viewport()->rect().center();
        QVERIFY2(std::abs(middle.x() - centre.x()) <= 2 && std::abs(middle.y() - centre.y()) <= 2,
                 qPrintable(QString("%1,%2").arg(middle.x()).arg(middle.y())));
    }

    // However slowly the presses come, nudges of one selection are one step,
    // as one drag is; another selection starts a step of its own.
    void slowNudgesOfOneSelectionAreOneStep() {
        TMDIChild* c = twoPairs();
        c->setFocus();
        QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
        c->Editor().PointerOn(View::Start);
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(c, Qt::Key_Right);
            // A person looking between presses.
            if (i == 4) QTest::qWait(1100);
        }
        QCOMPARE(c->Model().Pairs->StartVec.P.x, 20.0f);
        QCOMPARE(c->Model().history.UndoCount(), std::size_t{1});
        // Only the head pair now: a new step.
        QTest::keyClick(c, Qt::Key_Escape);
        c->Editor().Selection().Toggle(c->Model().Pairs);
        QTest::keyClick(c, Qt::Key_Down);
        QCOMPARE(c->Model().history.UndoCount(), std::size_t{2});
        f.form->UndoItem->trigger();
        f.form->UndoItem->trigger();
        QCOMPARE(c->Model().Pairs->StartVec.P.x, 10.0f);
        QCOMPARE(c->Model().Pairs->Next->StartVec.P.x, 10.0f);
        QCOMPARE(c->Model().Pairs->StartVec.P.y, 30.0f);
    }

    void arrowsNudgeThePickedEndPointOneStepPerBurst() {
        TMDIChild* c = twoPairs();
        ImageView* v = c->Im_Kon_Obr;
        // Pick Q of the head pair on the end view.
        QTest::mouseClick(v, Qt::LeftButton, {}, at(v, 40, 30));
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Right);
        QTest::keyClick(c, Qt::Key_Down, Qt::ShiftModifier);
        const vektor& q = c->Model().Pairs->EndVec;
        QCOMPARE(q.Q.x, 41.0f);
        QCOMPARE(q.Q.y, 40.0f);
        QCOMPARE(q.P.x, 10.0f);
        QCOMPARE(c->Model().Pairs->StartVec.Q.x, 40.0f);
        QCOMPARE(c->Model().history.UndoCount(), std::size_t{1});
        // Past the picture's edge the point stops at it.
        for (int i = 0; i < 10; ++i) QTest::keyClick(c, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(c->Model().Pairs->EndVec.Q.x, 79.0f);
        QCOMPARE(c->Model().history.UndoCount(), std::size_t{1});
        f.form->UndoItem->trigger();
        QCOMPARE(c->Model().Pairs->EndVec.Q.x, 40.0f);
        QCOMPARE(c->Model().Pairs->EndVec.Q.y, 30.0f);
    }
};

QTEST_MAIN(TestSelection)
#include "test_selection.moc"
