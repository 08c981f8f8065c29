// Where a project window stands in the frame and how large it is: inside
// the frame when it opens, maximised through every change of its pictures,
// and never a client area larger than its frame.

#include <QMdiArea>
#include <QMdiSubWindow>

#include "tests/windows/guifixture.h"

using namespace zeltra;

namespace zeltra::test {
// Hands every event of the watched objects to a function first.
class EventWatch : public QObject {
public:
    explicit EventWatch(std::function<bool(QObject*, QEvent*)> f) : f_(std::move(f)) {}
    bool eventFilter(QObject* watched, QEvent* event) override { return f_(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> f_;
};
}  // namespace zeltra::test

class TestWindowPlacement : public QObject {
    Q_OBJECT
    test::GuiFixture f;

    QMdiSubWindow* sub(TMDIChild* c) { return qobject_cast<QMdiSubWindow*>(c->parentWidget()); }
    QRect room() const { return f.form->MdiArea->viewport()->rect(); }

private slots:
    void init() {
        f.start();
        // Room for a 200 x 100 project at 1:1, not for a 600 x 400 one.
        f.form->resize(900, 600);
        QApplication::processEvents();
    }
    void cleanup() { f.stop(); }

    void maximisedWindowStaysMaximised_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QSize>("client");  // the client area once shown normally
        QTest::newRow("undo") << "undo" << QSize(430, 120);
        QTest::newRow("preview") << "preview" << QSize();
        QTest::newRow("picture") << "picture" << QSize(150, 50);
        QTest::newRow("flip") << "flip" << QSize(430, 120);
        QTest::newRow("turn") << "turn" << QSize(230, 220);
    }
    void maximisedWindowStaysMaximised() {
        QFETCH(QString, change);
        QFETCH(QSize, client);
        TMDIChild* c = f.project(200, 100);
        QTest::mousePress(c->Im_Poc_Obr, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseMove(c->Im_Poc_Obr, QPoint(60, 50));
        QTest::mouseRelease(c->Im_Poc_Obr, Qt::LeftButton, {}, QPoint(60, 50));
        QVERIFY(c->Model().Pairs);
        QMdiSubWindow* w = sub(c);
        w->showMaximized();
        QApplication::processEvents();
        const QRect full = w->geometry();
        QCOMPARE(full, room());

        if (change == "undo") {
            f.form->UndoItemClick();
            QCOMPARE(c->Model().Pairs, nullptr);
        } else if (change == "preview") {
            c->NahledMorphinguClick();
            QVERIFY(c->Preview()->Shown());
        } else if (change == "picture") {
            f.dialogs->paths.enqueue(f.writeBmp("other.bmp", 60, 30));
            f.form->NacPocObrClick();
            QCOMPARE(c->Model().ImgWidth, 60);
        } else if (change == "flip") {
            c->HorizontallyClick();
        } else {
            c->RotacePo90Click();
            QCOMPARE(c->Model().ImgWidth, 100);
        }
        QApplication::processEvents();
        QVERIFY(w->isMaximized());
        QCOMPARE(w->geometry(), full);
        QCOMPARE(c->size(), w->contentsRect().size());

        // Shown normally again, it has the size its pictures now want.
        w->showNormal();
        QApplication::processEvents();
        QVERIFY(!w->isMaximized());
        if (client.isEmpty()) client = c->Views().ContentSize();
        QCOMPARE(c->size(), client);
        QVERIFY(room().contains(w->geometry()));
    }

    void newWindowsOpenInsideTheFrame() {
        TMDIChild* first = f.project(40, 30);
        QVERIFY(room().contains(sub(first)->geometry()));
        // A second window opens beside the first; a big picture makes it
        // as large as the frame, so it moves in to keep its title bar and
        // its buttons on the screen.
        TMDIChild* big = f.project(600, 400);
        QApplication::processEvents();
        const QRect g = sub(big)->geometry();
        QVERIFY2(room().contains(g), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                    .arg(g.x())
                                                    .arg(g.y())
                                                    .arg(g.width())
                                                    .arg(g.height())
                                                    .arg(room().width())
                                                    .arg(room().height())));
        QCOMPARE(g.width(), room().width());
        // A small window stays where it was placed.
        const QPoint placed = sub(first)->pos();
        f.dialogs->paths.enqueue(f.writeBmp("small.bmp", 60, 30));
        f.form->MdiArea->setActiveSubWindow(sub(first));
        f.form->NacPocObrClick();
        QCOMPARE(sub(first)->pos(), placed);
        QCOMPARE(first->size(), QSize(150, 50));
    }

    void theClientAreaNeverOutgrowsItsFrame() {
        // A client area larger than its frame at any moment is painted only
        // where the frame was: when the frame grows after it, the rest of
        // the margins keeps whatever the frame's background left there.
        TMDIChild* c = f.project();
        QMdiSubWindow* w = sub(c);
        QStringList outgrown;
        auto watch = [&](QObject* watched, QEvent* e) {
            if (watched == c && e->type() == QEvent::Resize &&
                !w->contentsRect().contains(c->geometry()))
                outgrown << QStringLiteral("%1x%2 in %3x%4")
                                .arg(c->width())
                                .arg(c->height())
                                .arg(w->contentsRect().width())
                                .arg(w->contentsRect().height());
            return false;
        };
        test::EventWatch filter(watch);
        c->installEventFilter(&filter);
        f.dialogs->paths.enqueue(f.writeBmp("big.bmp", 600, 400));
        f.form->NacPocObrClick();
        c->RotacePo90Click();
        QCOMPARE(c->Model().ImgWidth, 400);
        QVERIFY2(outgrown.isEmpty(), qPrintable(outgrown.join(", ")));
        QCOMPARE(c->size(), w->contentsRect().size());
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "test_windowplacement.moc"
