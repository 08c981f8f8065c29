// Undo and redo from the menu, and the question before unsaved pairs are
// lost when a project window or the program is closed.

#include <QMdiSubWindow>

#include "tests/windows/guifixture.h"

using namespace zeltra;

// The data tables below use UnsavedAnswer as a column type, alone and inside a QList, and QtTest
// identifies column types through Qt's meta-type system.
Q_DECLARE_METATYPE(zeltra::UnsavedAnswer)

class TestUnsaved : public QObject {
    Q_OBJECT
    test::GuiFixture f;
    const QRgb green = qRgb(0, 255, 0);

    // Calls the start view's mouse handlers directly, in the order of a real drag: press at x = 2,
    // move, release at x = 30. The line is horizontal, so a pixel such as (15, y) lies on it, and
    // the colour checks below read that pixel.
    static void drawPair(TMDIChild* c, int y) {
        c->Im_Poc_ObrMouseDown(Qt::LeftButton, 2, y);
        c->Im_Poc_ObrMouseMove(30, y);
        c->Im_Poc_ObrMouseUp(Qt::LeftButton, 30, y);
    }
    // Compares addresses only and never dereferences c, so it can also be asked about a window
    // that has already been closed.
    bool isOpen(TMDIChild* c) {
        for (int i = 0; i < f.form->ChildCount(); ++i)
            if (f.form->Child(i) == c) return true;
        return false;
    }

private slots:
    // QtTest runs this before each test function and again before each data row, so no row depends
    // on what an earlier one left behind.
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void undoAndRedoItemsNameTheStepAndRefreshTheViews() {
        QCOMPARE(
            f.form->UndoItem->shortcuts(),
            (QList<QKeySequence>{QKeySequence("Alt+Backspace"), QKeySequence("Ctrl+Shift+Z")}));
        QCOMPARE(f.form->RedoItem->shortcut(), QKeySequence("Ctrl+Y"));
        QVERIFY(!f.form->UndoItem->isEnabled());
        TMDIChild* c = f.project(40, 20);
        // Loading a picture is a step of its own, so a new project already has something to undo
        // before any pair is drawn.
        QCOMPARE(f.form->UndoItem->text(), QString("Zpět: načtení počátečního obrázku"));
        drawPair(c, 5);
        QCOMPARE(f.form->UndoItem->text(), QString("Zpět: přidání páru"));
        QVERIFY(f.form->UndoItem->isEnabled());
        QCOMPARE(f.form->RedoItem->text(), QString("Znovu"));
        QVERIFY(!f.form->RedoItem->isEnabled());

        f.form->UndoItem->trigger();
        QCOMPARE(c->Model().Pairs, nullptr);
        // (15, 5) lies between the drag's ends, x = 2 and x = 30, so anything but green there
        // means the line is gone from the picture and not just from the model.
        QVERIFY(c->Im_Poc_Obr->Picture().pixel(15, 5) != green);
        QCOMPARE(f.form->RedoItem->text(), QString("Znovu: přidání páru"));
        f.form->RedoItem->trigger();
        QCOMPARE(CountPairs(c->Model().Pairs), 1);
        // Read from the end view although the drag was made on the start view: a new pair has to
        // appear on both.
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(15, 5), green);

        // A rotation taken back gives back the layout and the pictures.
        const QImage before = c->Im_Kon_Obr->Picture().copy();
        // The 40 x 20 pictures become 20 x 40. The copy taken before includes the drawn line, so
        // the comparison after undo covers the line as well as the picture.
        c->RotacePo90Click();
        QCOMPARE(c->Im_Poc_Obr->size(), QSize(20, 40));
        f.form->UndoItem->trigger();
        QCOMPARE(c->Im_Poc_Obr->size(), QSize(40, 20));
        QCOMPARE(c->Im_Kon_Obr->Picture(), before);

        // Undoing the first picture leaves the window as it was made.
        f.form->UndoItem->trigger();
        // The undo before this one took back the pair; this one takes back the picture load, the
        // oldest step, after which undo must be disabled.
        f.form->UndoItem->trigger();
        QCOMPARE(c->Model().Mode, emNoImage);
        QCOMPARE(c->size(), QSize(230, 120));
        QVERIFY(!f.form->UndoItem->isEnabled());
    }

    void closingAWindowAsksOnlyWhenPairsWouldBeLost_data() {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QList<UnsavedAnswer>>("answers");
        QTest::addColumn<QString>("savePath");  // the vector file dialog's answer
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        using A = UnsavedAnswer;
        // The project has pictures but no drawn pair, and loading pictures alone must not raise
        // the question.
        QTest::newRow("nothing changed") << false << QList<A>{} << "" << false << true << false;
        QTest::newRow("discard") << true << QList<A>{A::Discard} << "" << true << true << false;
        QTest::newRow("cancel") << true << QList<A>{A::Cancel} << "" << true << false << false;
        QTest::newRow("save") << true << QList<A>{A::Save} << "p.vek" << true << true << true;
        // An empty path plays the cancelled file dialog. Choosing to save without saving must keep
        // the window open, or the pair would be lost.
        QTest::newRow("save, file dialog cancelled")
            << true << QList<A>{A::Save} << "" << true << false << false;
        // The folder "none" is not created, so writing fails; a failed save has to stop the close
        // just as a cancel does.
        QTest::newRow("save into a missing folder")
            << true << QList<A>{A::Save} << "none/p.vek" << true << false << false;
    }
    void closingAWindowAsksOnlyWhenPairsWouldBeLost() {
        QFETCH(bool, changed);
        QFETCH(QList<UnsavedAnswer>, answers);
        QFETCH(QString, savePath);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        TMDIChild* c = f.project(40, 20);
        if (changed) drawPair(c, 5);
        for (UnsavedAnswer a : answers) f.dialogs->answers.enqueue(a);
        // An empty name must stay an empty path: joined to the folder it would give the folder
        // itself, which exists, and the check for a saved file would go wrong.
        const QString path = savePath.isEmpty() ? QString() : f.dir.filePath(savePath);
        f.dialogs->paths.enqueue(path);
        f.form->FileCloseItemClick();
        QCoreApplication::processEvents();
        QCOMPARE(f.dialogs->questions.size(), asked ? 1 : 0);
        if (asked) QVERIFY(f.dialogs->questions[0].contains(QString::fromUtf8("okně „1“")));
        QCOMPARE(isOpen(c), !closed);
        if (!closed) QCOMPARE(CountPairs(c->Model().Pairs), 1);
        QCOMPARE(QFileInfo::exists(path), saved);
        // The size of a vector file with the one drawn pair, so an empty or cut-off file fails
        // here.
        if (saved) QCOMPARE(QFileInfo(path).size(), 44);
    }

    void savedLoadedAndUndoneBackStatesAreClean() {
        TMDIChild* c = f.project(40, 20);
        drawPair(c, 5);
        f.form->UndoItem->trigger();
        QVERIFY(!c->HasUnsavedPairs());  // back to where it started
        f.form->RedoItem->trigger();
        QVERIFY(c->HasUnsavedPairs());
        const QString path = f.dir.filePath("a.vek");
        f.dialogs->paths.enqueue(path);
        f.form->UlozeniVektoruClick();
        QVERIFY(!c->HasUnsavedPairs());
        drawPair(c, 12);
        QVERIFY(c->HasUnsavedPairs());
        // Goes back to the state with one pair, which is the one saved, not to the empty start:
        // saving moves the point that counts as unchanged.
        f.form->UndoItem->trigger();
        QVERIFY(!c->HasUnsavedPairs());
        // A warp changes no pair.
        c->RunWarpCommand();
        QVERIFY(!c->HasUnsavedPairs());

        TMDIChild* d = f.project(40, 20);
        f.dialogs->paths.enqueue(path);
        f.form->NacteniVektoruClick();
        QCOMPARE(CountPairs(d->Model().Pairs), 1);
        // The loaded pair is already in the file, so a window holding nothing else has nothing to
        // lose.
        QVERIFY(!d->HasUnsavedPairs());

        // A drawn pair stays unsaved when a vector file is loaded beside it.
        TMDIChild* e = f.project(40, 20);
        drawPair(e, 12);
        f.dialogs->paths.enqueue(path);
        f.form->NacteniVektoruClick();
        QCOMPARE(CountPairs(e->Model().Pairs), 2);
        QVERIFY(e->HasUnsavedPairs());
    }

    // A warped end picture lives only in the window: closing asks about it
    // as about pairs, and saving it or undoing the warp leaves nothing to ask.
    void closingAfterAWarpAsksAboutTheEndPicture_data() {
        QTest::addColumn<QString>("before");  // s: saved, u: the warp undone, r: redone
        QTest::addColumn<UnsavedAnswer>("answer");
        QTest::addColumn<QString>("savePath");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        using A = UnsavedAnswer;
        QTest::newRow("discard") << "" << A::Discard << "" << true << true;
        QTest::newRow("cancel") << "" << A::Cancel << "" << true << false;
        QTest::newRow("save") << "" << A::Save << "w.bmp" << true << true;
        QTest::newRow("save, dialog cancelled") << "" << A::Save << "" << true << false;
        // Where no question is expected the queued answer is Cancel, so a question asked by
        // mistake would keep the window open and fail the row twice.
        QTest::newRow("saved before") << "s" << A::Cancel << "" << false << true;
        QTest::newRow("warp undone") << "u" << A::Cancel << "" << false << true;
        // Redo brings back a warped picture that was never written to a file, so the question must
        // return with it.
        QTest::newRow("undone and redone") << "ur" << A::Cancel << "" << true << false;
    }
    void closingAfterAWarpAsksAboutTheEndPicture() {
        QFETCH(QString, before);
        QFETCH(UnsavedAnswer, answer);
        QFETCH(QString, savePath);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        TMDIChild* c = f.bentProject(40, 20);
        // With the pairs marked as saved, the warped end picture is the only reason left to ask.
        c->MarkPairsSaved();
        c->RunWarpCommand();
        // The warp goes on after the command returns; until it ends, neither its undo step nor the
        // warped picture can be relied on.
        QTRY_VERIFY_WITH_TIMEOUT(!c->Running(), 20000);
        QCOMPARE(c->Model().history.UndoName(), std::string("warping"));
        // A deep copy, because the picture belongs to a window that may be closed before the saved
        // file is compared with it.
        const QByteArray warped(reinterpret_cast<const char*>(c->Model().EndBmp->Data()),
                                static_cast<qsizetype>(c->Model().EndBmp->Size()));
        // The letters are carried out from left to right, so "ur" undoes the warp and then redoes
        // it.
        for (QChar op : before) {
            if (op == 's') {
                f.dialogs->paths.enqueue(f.dir.filePath("before.bmp"));
                f.form->FileSaveItemClick();
            } else {
                (op == 'u' ? f.form->UndoItem : f.form->RedoItem)->trigger();
            }
        }
        f.dialogs->answers.enqueue(answer);
        const QString path = savePath.isEmpty() ? QString() : f.dir.filePath(savePath);
        f.dialogs->paths.enqueue(path);
        f.form->FileCloseItemClick();
        QCoreApplication::processEvents();
        QCOMPARE(f.dialogs->questions.size(), asked ? 1 : 0);
        if (asked) {
            QVERIFY(f.dialogs->questions[0].contains(QString::fromUtf8("Koncový obrázek")));
            QVERIFY(f.dialogs->questions[0].contains(QString::fromUtf8("okně „1“")));
        }
        QCOMPARE(isOpen(c), !closed);
        // Only the row that saves while closing has a path here; the "s" row wrote to before.bmp,
        // which is not compared.
        if (!path.isEmpty()) {
            // The file holds the warped picture.
            QFile saved(path);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), warped);
        }
    }

    void closingTheProgramAsksAboutAWarpToo() {
        TMDIChild* c = f.bentProject(40, 20);
        c->MarkPairsSaved();
        c->RunWarpCommand();
        QTRY_VERIFY_WITH_TIMEOUT(!c->Running(), 20000);
        f.dialogs->answers << UnsavedAnswer::Cancel;
        QVERIFY(!f.form->close());
        QCOMPARE(f.dialogs->questions.size(), 1);
        QVERIFY(f.dialogs->questions[0].contains(QString::fromUtf8("Koncový obrázek")));
        // The cancelled close left the picture unsaved, so the second attempt asks again and needs
        // an answer of its own.
        f.dialogs->answers << UnsavedAnswer::Discard;
        QVERIFY(f.form->close());
    }

    void closingTheProgramAsksForEachWindowAndACancelKeepsAll() {
        TMDIChild* a = f.project(40, 20);
        drawPair(a, 5);
        TMDIChild* b = f.project(40, 20);
        TMDIChild* c = f.project(40, 20);
        drawPair(c, 7);
        Q_UNUSED(b);
        // Windows 1 and 3 have unsaved pairs and window 2 has none, so two answers are enough.
        // Discard comes first to show that a later Cancel still keeps the window already answered
        // for: all three must remain.
        f.dialogs->answers << UnsavedAnswer::Discard << UnsavedAnswer::Cancel;
        QVERIFY(!f.form->close());
        QCOMPARE(f.dialogs->questions.size(), 2);
        QVERIFY(f.dialogs->questions[1].contains(QString::fromUtf8("„3“")));
        QCOMPARE(f.form->ChildCount(), 3);
        QVERIFY(f.form->isVisible());

        // The earlier Discard was given in a close that was called off and closed nothing, so both
        // changed windows get an answer again.
        f.dialogs->answers << UnsavedAnswer::Discard << UnsavedAnswer::Discard;
        QVERIFY(f.form->close());
    }
};

QTEST_MAIN(TestUnsaved)
#include "test_unsaved.moc"
