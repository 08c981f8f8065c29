// The help window on F1 (the About box stays on its menu item) and the tool
// keys announcing the tool as the tool bar does.

#include <QTextBrowser>

#include "tests/windows/guifixture.h"
#include "windows/helpwindow.h"

using namespace zeltra;

class TestHelp : public QObject {
    Q_OBJECT
    test::GuiFixture f;

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void f1OpensTheHelpWithItsPicture() {
        QVERIFY(!f.form->Help());
        QTest::keyClick(f.form.get(), Qt::Key_F1);
        HelpWindow* h = f.form->Help();
        QVERIFY(h);
        QVERIFY(h->isVisible());
        QVERIFY(QApplication::activeModalWidget() == nullptr);  // not modal
        const QString text = h->Text->toPlainText();
        for (const char* part : {"Parametry A, B a P", "Směr čáry", "Postup morphingu", "Klávesy",
                                 "Ctrl+A", "Zadávání (F2)"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        // The picture of the field is in the document.
        const QVariant picture = h->Text->document()->resource(QTextDocument::ImageResource,
                                                               QUrl(QStringLiteral("pole.png")));
        QVERIFY(picture.value<QImage>().width() > 0);
        // Pressed again: the same window, no second one.
        h->hide();
        QTest::keyClick(f.form.get(), Qt::Key_F1);
        QCOMPARE(f.form->Help(), h);
        QVERIFY(h->isVisible());
        QCOMPARE(f.form->HelpAboutItem->text(), QString("&O aplikaci"));
    }

    void theFieldIsStrongestOnTheLineAndFadesAway() {
        const QImage img = HelpWindow::FieldPicture(120, 60, 10, 1.5, 0.5);
        // Just above the line's middle against the corner.
        QVERIFY(qBlue(img.pixel(60, 26)) > qBlue(img.pixel(2, 2)) + 100);
        // A larger B narrows the reach: the corner gets darker still.
        const QImage steep = HelpWindow::FieldPicture(120, 60, 10, 2.0, 0.5);
        QVERIFY(qBlue(steep.pixel(2, 2)) < qBlue(img.pixel(2, 2)));
    }

    void toolKeysAnnounceTheToolMenuItemsDoNot() {
        f.project(20, 20);
        f.form->SetStatusText("before");
        QTest::keyClick(f.form.get(), Qt::Key_F3);
        QCOMPARE(f.form->StatusText(), QString("Uprava vektoru cekani na stisk tlacitka"));
        QTest::keyClick(f.form.get(), Qt::Key_F4);
        QCOMPARE(f.form->StatusText(), QString("Zrušení vektoru"));
        QTest::keyClick(f.form.get(), Qt::Key_F2);
        QCOMPARE(f.form->StatusText(), QString("Zadavani vektoru, cekani na stisk tlacitka"));
        f.form->SetStatusText("quiet");
        f.form->Uprava->trigger();
        QCOMPARE(f.form->StatusText(), QString("quiet"));
        QCOMPARE(f.form->ActiveChild()->Model().Mode, emEdit);
    }
};

QTEST_MAIN(TestHelp)
#include "test_help.moc"
