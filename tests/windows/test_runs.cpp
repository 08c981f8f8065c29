// The warp and morph commands as the windows run them.

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "tests/windows/guifixture.h"
#include "windows/tpocsnimdlg.h"

using namespace zeltra;

class TestRuns : public QObject {
    Q_OBJECT
    test::GuiFixture f;
    const QRgb green = qRgb(0, 255, 0);

    void morphWith(const QString& count, const QString& prefix) {
        TPocSnimDlg* d = f.form->PocSnimDlg;
        QTimer::singleShot(0, this, [d, count, prefix] {
            d->Hodnota_ps->setText(count);
            d->Hod_nazsni->setText(prefix);
            d->SpustBtn->click();
        });
        QTimer::singleShot(5000, d, [d] { d->done(QDialog::Rejected); });
    }

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void warpWithEqualPairsCopiesTheStartImageAndShowsProgress() {
        TMDIChild* c = f.project(24, 10);
        test::GuiFixture::addPair(c, {2, 2}, {20, 8});
        c->EndBmp->Data()[60] ^= 0xFF;  // the warp overwrites the end image
        f.form->WarpButton->click();
        QVERIFY(f.dialogs->errors.isEmpty());
        QCOMPARE(c->EndBmp->Vector(), c->StartBmp->Vector());
        QCOMPARE(f.form->StatusText(), QString("100%"));
        QCOMPARE(f.form->ProgressBar->value(), 100);
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(10, 4), green);   // toggle down: drawn
        QVERIFY(c->Im_Poc_Obr->Picture().pixel(10, 4) != green);  // start view untouched

        f.form->VykresliButton->click();  // up
        c->WarpingClick();
        QVERIFY(c->Im_Kon_Obr->Picture().pixel(10, 4) != green);
    }

    void warpCommandsNeedPairsAndImages() {
        TMDIChild* c = f.project(8, 4);
        const auto end = c->EndBmp->Vector();
        f.form->WarpButton->click();
        c->WarpingClick();
        QCOMPARE(c->EndBmp->Vector(), end);
        QVERIFY(f.dialogs->notices.isEmpty());

        TMDIChild* bare = f.project();
        test::GuiFixture::addPair(bare, {2, 2}, {20, 8});
        f.form->WarpButton->click();
        QCOMPARE(f.dialogs->notices.size(), 1);
        QVERIFY(!bare->HasImages());
    }

    void morphWritesNumberedFramesAndShowsTheEndImageAfterwards() {
        TMDIChild* c = f.project(16, 8);
        test::GuiFixture::addPair(c, {2, 2}, {14, 6});
        f.form->VykresliButton->click();  // up: the morph draws the end vektors all the same
        const QString prefix = f.dir.filePath("frame");
        morphWith("3", prefix);
        f.form->MorphButton->click();
        QVERIFY(f.dialogs->errors.isEmpty());
        QCOMPARE(f.form->FrameCount, 3);
        for (int k = 1; k <= 3; ++k) QVERIFY(QFile::exists(prefix + QString::number(k) + ".bmp"));
        QVERIFY(!QFile::exists(prefix + "4.bmp"));
        // Equal pairs and equal images: every frame is the start image.
        QCOMPARE(test::ReadFile((prefix + "2.bmp").toStdString()), c->StartBmp->Vector());
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(8, 4), green);
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(0, 7), qRgb(7 * 0 + 7, 7, 0));
    }

    void aFrameThatCannotBeWrittenEndsTheRunWithAnError() {
        TMDIChild* c = f.project(16, 8);
        test::GuiFixture::addPair(c, {2, 2}, {14, 6});
        const QString prefix = f.dir.filePath("missing/frame");
        morphWith("2", prefix);
        const int progressBefore = f.form->ProgressBar->value();
        c->MorphingClick();
        QCOMPARE(f.dialogs->errors,
                 QStringList{"Cannot create file " + prefix + "1.bmp: no such file or directory"});
        QCOMPARE(f.form->FrameCount, 2);
        // Told before the run: not a row of the map pass was computed.
        QCOMPARE(f.form->ProgressBar->value(), progressBefore);
    }
};

QTEST_MAIN(TestRuns)
#include "test_runs.moc"
