// "Průměr oken…": the open windows' start pictures averaged by their pairs'
// start lines into the file chosen, and what stops it said in words.

#include <QProgressBar>
#include <algorithm>

#include "tests/windows/guifixture.h"

using namespace zeltra;

class TestAverage : public QObject {
    Q_OBJECT
    test::GuiFixture f;

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    // Two windows with one picture and the same pair give that picture
    // back; a white bar at two places, a line along it in each, gives one
    // bar in the middle.
    void theWindowsAverageIsWritten() {
        for (int i = 0; i < 2; ++i) {
            TMDIChild* c = f.project(24, 20);
            f.addPair(c, {3, 2}, {18, 15});
        }
        const QString out = f.dir.filePath("avg.bmp");
        f.dialogs->paths.enqueue(out);
        f.form->PrumerOken->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!f.form->Averaging(), 20000);
        QVERIFY2(f.dialogs->errors.isEmpty(), qPrintable(f.dialogs->errors.join("\n")));
        QCOMPARE(test::ReadFile(out.toStdString()), test::CoordinateBmp(24, 20));
        QCOMPARE(f.form->StatusText(), QString("Hotovo: průměr 2 obrázků v %1").arg(out));

        for (TMDIChild* c : {f.form->Child(0), f.form->Child(1)}) {
            const int x0 = c == f.form->Child(0) ? 4 : 12;
            std::uint8_t* pixels = c->Model().StartBmp->Data();
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 24; ++x)
                    std::memset(pixels + PixelOffset(x, y, 24, 20), x >= x0 && x < x0 + 2 ? 255 : 0,
                                3);
            c->Model().FreePairs();
            f.addPair(c, {float(x0), 2}, {float(x0), 17});
        }
        f.dialogs->paths.enqueue(out);
        f.form->PrumerOken->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!f.form->Averaging(), 20000);
        const std::vector<std::uint8_t> average = test::ReadFile(out.toStdString());
        for (int x = 0; x < 24; ++x)
            QCOMPARE(int(average[PixelOffset(x, 10, 24, 20)]), x == 8 || x == 9 ? 255 : 0);
    }

    // The average runs as a morph does: on a worker, one run at a time, with
    // the progress bar and "Přerušit"; stopped, it writes nothing.
    void theAverageShowsProgressAndCanBeStopped() {
        for (int i = 0; i < 3; ++i) {
            TMDIChild* c = f.project(900, 700);
            for (int k = 0; k < 30; ++k)
                f.addPair(c, {float(10 + 20 * k), float(5 + i)}, {float(300 + 10 * k), 650});
        }
        const QString out = f.dir.filePath("stopped.png");
        f.dialogs->paths.enqueue(out);
        f.form->PrumerOken->trigger();
        QVERIFY(f.form->Averaging());
        QVERIFY(f.form->RunGoing());
        QVERIFY(!f.form->CancelRunBtn->isHidden());
        QVERIFY(!f.form->MorphButton->isEnabled());
        // A second average is not started while one runs.
        const auto asked = f.dialogs->filtersAsked.size();
        f.form->PrumerOken->trigger();
        QCOMPARE(f.dialogs->filtersAsked.size(), asked);
        f.form->CancelRunClick();
        QTRY_VERIFY_WITH_TIMEOUT(!f.form->Averaging(), 20000);
        QCOMPARE(f.form->StatusText(), QString("Přerušeno: průměr nebyl uložen (%1).").arg(out));
        QVERIFY(!QFile::exists(out));
        QVERIFY(f.form->CancelRunBtn->isHidden());
        QVERIFY(f.form->MorphButton->isEnabled());
        QCOMPARE(f.form->ProgressBar->value(), 0);

        // Run to its end, the bar went up on the way.
        QList<int> shown;
        connect(f.form->ProgressBar, &QProgressBar::valueChanged, this,
                [&shown](int v) { shown << v; });
        f.dialogs->paths.enqueue(out);
        f.form->PrumerOken->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!f.form->Averaging(), 60000);
        QCOMPARE(f.form->StatusText(), QString("Hotovo: průměr 3 obrázků v %1").arg(out));
        QVERIFY(QFile::exists(out));
        QVERIFY(std::any_of(shown.begin(), shown.end(), [](int v) { return v > 0 && v < 100; }));
        QVERIFY(std::is_sorted(shown.begin(), shown.end() - 1));
    }

    void fewerWindowsOtherPairsOrSizesAreSaid() {
        f.project(24, 20);
        const auto asked = f.dialogs->filtersAsked.size();
        f.form->PrumerOken->trigger();
        QCOMPARE(f.dialogs->notices, QStringList{"Průměr potřebuje aspoň dvě okna s obrázky."});
        QCOMPARE(f.dialogs->filtersAsked.size(), asked);

        TMDIChild* second = f.project(24, 20);
        f.addPair(second, {3, 2}, {18, 15});
        const QString out = f.dir.filePath("refused.bmp");
        f.dialogs->paths.enqueue(out);
        f.form->PrumerOken->trigger();
        QCOMPARE(f.dialogs->errors,
                 QStringList{"Okno 2 má 1 párů, první okno 0: průměr potřebuje v každém okně "
                             "stejné páry ve stejném pořadí."});
        f.addPair(f.form->Child(0), {3, 2}, {18, 15});
        f.project(16, 12);
        f.dialogs->paths.enqueue(out);
        f.form->PrumerOken->trigger();
        QCOMPARE(f.dialogs->errors.size(), 2);
        QCOMPARE(f.dialogs->errors.last(),
                 QString("Obrázek okna 3 má 16 x 12 pixelů, obrázek prvního okna 24 x 20: průměr "
                         "potřebuje obrázky jedné velikosti."));
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_MAIN(TestAverage)
#include "test_average.moc"
