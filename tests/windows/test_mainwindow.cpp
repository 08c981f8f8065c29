/*
 * Drives the main form through its menu actions, buttons and click handlers, and checks the
 * project windows, loading, fitting and saving of images, and commands that must change nothing.
 * FakeDialogs stands in for the user: a test queues a path or a fit before the command that will
 * ask for it, then reads back the recorded errors, questions and notices. Results are checked
 * twice over, in the model's start and end buffers and in the pictures the two views show. The
 * form and the fake dialogs are made anew for each test, while the temporary directory is shared.
 */
#include <sys/resource.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <fstream>
#include <string>

#include "engine/picturefit.h"
#include "model/bmpimage.h"
#include "tests/support/testutil.h"
#include "tests/windows/fakedialogs.h"
#include "windows/tabout.h"
#include "windows/tmainform.h"
#include "windows/tmdichild.h"

using namespace zeltra;

class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TMainForm> form;
    std::unique_ptr<test::FakeDialogs> dialogs;
    // One directory serves all tests of the class, so a test that reuses a name such as s.bmp
    // overwrites the earlier file. It is removed with the object.
    QTemporaryDir dir;

    QString writeBmp(const QString& name, int w, int h) {
        const QString path = dir.filePath(name);
        test::WriteFile(path.toStdString(), test::CoordinateBmp(w, h));
        return path;
    }
    // The fourteen commands that need a project window.
    QList<bool> windowCommandStates() const {
        // Ten actions, then four tool buttons. Callers compare with a list of 14 equal values, so
        // adding a command here means changing that number in them too.
        QList<bool> s;
        for (QAction* a :
             {form->FileCloseItem, form->FileSaveAsItem, form->NacteniVektoru, form->UlozeniVektoru,
              form->NacPocObr, form->NacKonObr, form->WindowCascadeItem, form->WindowTileItem,
              form->WindowArrangeItem, form->WindowMinimizeItem})
            s.append(a->isEnabled());
        for (QToolButton* b :
             {form->SaveBtn, form->WarpButton, form->VykresliButton, form->MorphButton})
            s.append(b->isEnabled());
        return s;
    }
    // Relies on a new window becoming the active one at once.
    TMDIChild* newProject() {
        form->FileNewItem->trigger();
        return form->ActiveChild();
    }

private slots:
    void init() {
        // The fakes are in place before the form exists and, in cleanup, outlive it.
        dialogs = std::make_unique<test::FakeDialogs>();
        form = std::make_unique<TMainForm>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() {
        form.reset();
        dialogs.reset();
    }

    void startState() {
        QCOMPARE(form->windowTitle(), QString("Zeltra"));
        QCOMPARE(windowCommandStates(), QList<bool>(14, false));
        QVERIFY(form->OpenBtn->isEnabled());
        QVERIFY(form->FileNewItem->isEnabled());
        QVERIFY(form->ParametryButton->isEnabled());
        QVERIFY(form->SipkyButton->isChecked());
        QVERIFY(form->Zadavani->isChecked());
        QVERIFY(form->VykresliButton->isChecked());
        QCOMPARE(form->ParamA, 20.0f);
        QCOMPARE(form->ParamB, 1.5f);
        QCOMPARE(form->ParamP, 0.5f);
        QCOMPARE(form->FrameCount, 5);
        QCOMPARE(form->DrawnColor, 0x00FF00u);
        QCOMPARE(form->ActiveColor, 0x0000FFu);
        QCOMPARE(form->OpenBtn->toolTip(), QString("Nový projekt"));
        QCOMPARE(form->FileExitItem->statusTip(), QString("Exit the application"));
        QVERIFY(!form->Rotate->menuAction()->isVisible());
        // Without a window, the commands that need one do nothing.
        form->FileCloseItemClick();
        // A file dialog would have recorded its filters, so an empty list shows that the command
        // stopped before asking for a file.
        form->NacPocObrClick();
        QCOMPARE(dialogs->filtersAsked.size(), 0);
    }

    void newWindowsAreNumberedAndNeverReuseNumbers() {
        TMDIChild* first = newProject();
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), QString("1"));
        QCOMPARE(first->Model().Mode, emNoImage);
        QCOMPARE(form->StatusText(), QString("Čekání na načtení počátečního obrázku"));
        // Two 100 pixel squares with margins of 10: 10 + 100 + 10 + 100 + 10 = 230 wide and 10 +
        // 100 + 10 = 120 high.
        QCOMPARE(first->size(), QSize(230, 120));
        QCOMPARE(first->Im_Poc_Obr->geometry(), QRect(10, 10, 100, 100));
        QCOMPARE(first->Im_Kon_Obr->geometry(), QRect(120, 10, 100, 100));
        QCOMPARE(first->Im_Poc_Obr->Picture().pixel(50, 50), qRgb(0, 0, 0));
        QCOMPARE(first->Im_Kon_Obr->Picture().pixel(99, 99), qRgb(0, 0, 0));
        QCOMPARE(windowCommandStates(), QList<bool>(14, true));
        QVERIFY(form->Rotate->menuAction()->isVisible());
        // Despite its name this button makes a new project, as its tool tip says.
        form->OpenBtn->click();
        QCOMPARE(form->ActiveChild()->windowTitle(), QString("2"));

        form->FileCloseItemClick();
        form->FileCloseItemClick();
        // Closing is completed through the event loop, so the count and the command states are
        // polled rather than read once.
        QTRY_COMPARE(form->ChildCount(), 0);
        QTRY_COMPARE(windowCommandStates(), QList<bool>(14, false));
        QVERIFY(!form->Rotate->menuAction()->isVisible());
        // The number comes from a running count, not from the windows open now: two were made and
        // closed, so the next is 3.
        QCOMPARE(newProject()->windowTitle(), QString("3"));
        QCOMPARE(form->ProjectCount, 3);
    }

    void menuBarOrderWithAProjectWindow() {
        newProject();
        QStringList titles;
        for (QAction* a : form->menuBar()->actions())
            if (a->isVisible()) titles.append(a->text());
        QCOMPARE(titles, (QStringList{"&Soubor", "&Vektory", "&Rotace", "&Převrátit", "Sp&usť",
                                      "&Okna", "&O aplikaci"}));
        // Ctrl+Z closes the project and Ctrl+X quits here, so neither key is free for undo or cut.
        QCOMPARE(form->FileCloseItem->shortcut(), QKeySequence("Ctrl+Z"));
        QCOMPARE(form->FileExitItem->shortcut(), QKeySequence("Ctrl+X"));
    }

    void minimiseAllAndTile() {
        for (int i = 0; i < 3; ++i) newProject();
        form->WindowMinimizeItemClick();
        for (QMdiSubWindow* w : form->MdiArea->subWindowList()) QVERIFY(w->isMinimized());
        form->WindowArrangeItemClick();
        // The windows are still minimised or arranged as icons at this point; tiling is checked on
        // windows of normal state.
        for (QMdiSubWindow* w : form->MdiArea->subWindowList()) {
            w->showNormal();
        }
        form->WindowTileItemClick();
        const auto windows = form->MdiArea->subWindowList();
        const int width = form->MdiArea->viewport()->width();
        for (int i = 0; i < windows.size(); ++i) {
            QCOMPARE(windows[i]->width(), width);
            // Tiling means full-width rows: each window starts at or below the bottom of the one
            // before it. subWindowList gives creation order by default, so the oldest window must
            // be on top.
            if (i > 0) QVERIFY(windows[i]->y() >= windows[i - 1]->y() + windows[i - 1]->height());
        }
    }

    void loadingAStartImageShowsItTwiceAndSizesTheWindow() {
        TMDIChild* c = newProject();
        // The chosen tool is remembered although the mode does not change yet: after the load the
        // mode is emEdit, where a project with the default tool gets emEnter.
        form->UpravaButton->click();  // a window without image stays in Mode 6
        QCOMPARE(c->Model().Mode, emNoImage);
        dialogs->paths.enqueue(writeBmp("a.bmp", 100, 50));
        form->NacPocObrClick();
        // Every picture it reads is offered first, plain BMP files as well.
        QVERIFY(dialogs->filtersAsked.last().startsWith(QString("Všechny obrázky (*.bmp *.png")));
        QVERIFY(dialogs->filtersAsked.last().contains(QString("*.jpg")));
        QVERIFY(form->OpenDialog.filters.contains(QString("Bitmap files (*.bmp)")));
        QVERIFY(dialogs->errors.isEmpty());
        QCOMPARE(c->Model().ImgWidth, 100);
        QCOMPARE(c->Model().ImgHeight, 50);
        QCOMPARE(c->Model().Mode, emEdit);
        QCOMPARE(c->size(), QSize(230, 70));
        QCOMPARE(c->Im_Kon_Obr->geometry(), QRect(120, 10, 100, 50));
        // Pixel (x, y) of the fixture holds B = x, G = y, R = 7x + y.
        QCOMPARE(c->Im_Poc_Obr->Picture().pixel(3, 40), qRgb(7 * 3 + 40, 40, 3));
        // R is 7 * 99 = 693, which wraps to 181 in a byte. The end view shows the same picture as
        // the start view.
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(99, 0), qRgb((7 * 99) % 256, 0, 99));
        QCOMPARE(form->StatusText(), QString("Čekání na načtení počátečního obrázku"));
    }

    void aLeftPressOnABlackSquareAsksForTheStartImage() {
        TMDIChild* c = newProject();
        dialogs->paths.enqueue(writeBmp("p.bmp", 8, 4));
        // The press is on the end view, yet with no image loaded it is the start image that is
        // asked for, and it fills the project.
        QTest::mouseClick(c->Im_Kon_Obr, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(c->Model().ImgWidth, 8);
        QCOMPARE(c->Model().Mode, emEnter);
    }

    void savingAfterLoadingAFivePixelWideImage() {
        TMDIChild* c = newProject();
        const auto original = test::CoordinateBmp(5, 2);
        const QString in = dir.filePath("five.bmp");
        test::WriteFile(in.toStdString(), original);
        dialogs->paths.enqueue(in);
        form->NacPocObrClick();
        // The model widens the rows: 5 pixels become 8, as do the 7 in the end image test, while
        // widths of 8 and 100 stay.
        QCOMPARE(c->Model().ImgWidth, 8);
        const QString out = dir.filePath("saved.bmp");
        dialogs->paths.enqueue(out);
        form->SaveBtn->click();
        const auto saved = test::ReadFile(out.toStdString());
        // Saving writes the end image's buffer byte for byte, headers included.
        QCOMPARE(saved, c->Model().EndBmp->Vector());
        QCOMPARE(saved.size(), original.size() + 18);
        MemoryStream s(saved);
        QCOMPARE(s.ReadInt32At(kOffWidth), 8);
        // The size fields say what the file holds (the widened rows).
        QCOMPARE(s.ReadUInt32At(2), static_cast<std::uint32_t>(saved.size()));
        // Offset 2 of a BMP holds the file size and offset 34 the size of the pixel data. Here
        // that is 8 pixels * 3 bytes * 2 rows = 48; 24 bytes a row need no padding.
        QCOMPARE(s.ReadUInt32At(34), static_cast<std::uint32_t>(8 * 3 * 2));
    }

    void endImageReplacesOnlyTheEndImage() {
        TMDIChild* c = newProject();
        dialogs->paths.enqueue(writeBmp("s.bmp", 8, 4));
        form->NacPocObrClick();
        const auto start = c->Model().StartBmp->Vector();
        auto other = test::CoordinateBmp(8, 4);
        other[54] = 0xAB;  // bottom-left pixel, blue
        test::WriteFile(dir.filePath("e.bmp").toStdString(), other);
        dialogs->paths.enqueue(dir.filePath("e.bmp"));
        form->NacKonObrClick();
        QCOMPARE(c->Model().EndBmp->Vector(), other);
        QCOMPARE(c->Model().StartBmp->Vector(), start);
        // BMP rows are stored bottom up, so byte 54, the first after 14 + 40 bytes of headers,
        // appears in the last of the four rows.
        QCOMPARE(qBlue(c->Im_Kon_Obr->Picture().pixel(0, 3)), 0xAB);
        // 10 + 8 + 10 + 8 + 10 = 46 wide, 10 + 4 + 10 = 24 high.
        QCOMPARE(c->size(), QSize(46, 24));
    }

    void endImageIntoAProjectWithoutImagesMakesBoth() {
        TMDIChild* c = newProject();
        dialogs->paths.enqueue(writeBmp("e.bmp", 7, 3));
        form->NacKonObrClick();
        QVERIFY(c->Model().HasImages());
        QCOMPARE(c->Model().ImgWidth, 8);
        // With no start image to keep, one end image fills both buffers, and the project is ready
        // for entering vectors.
        QCOMPARE(c->Model().StartBmp->Vector(), c->Model().EndBmp->Vector());
        QCOMPARE(c->Model().Mode, emEnter);
    }

    void refusedAndCancelledLoadsChangeNothing() {
        TMDIChild* c = newProject();
        dialogs->paths.enqueue(writeBmp("s.bmp", 8, 4));
        form->NacPocObrClick();
        // A successful load sets the mode from the chosen tool, here emEnter. A different mode set
        // by hand reveals a refused load that still touches it.
        c->Model().Mode = emDelete;
        const auto start = c->Model().StartBmp->Vector();
        const QImage shown = c->Im_Poc_Obr->Picture();

        auto truncated = test::CoordinateBmp(12, 12);
        // Leaves 46 bytes of pixels after the 54 of headers, where 12 rows of 36 bytes need 432.
        truncated.resize(100);
        test::WriteFile(dir.filePath("t.bmp").toStdString(), truncated);
        const QString other = writeBmp("big.bmp", 16, 4);
        const QStringList attempts = {dir.filePath("t.bmp"), dir.filePath("missing.bmp"), ""};
        for (const QString& p : attempts) {
            dialogs->paths.enqueue(p);
            form->NacPocObrClick();
        }
        // No fit is queued for this load, so the question about the size goes unanswered.
        dialogs->paths.enqueue(other);  // an end image of another size
        form->NacKonObrClick();
        dialogs->paths.enqueue("");
        form->NacKonObrClick();

        // The picture of another size was asked about; the question was
        // cancelled.
        QCOMPARE(dialogs->errors.size(), 2);
        QCOMPARE(dialogs->questions.size(), 1);
        QVERIFY(dialogs->questions[0].startsWith(
            "Obrázek „big.bmp“ má 16 × 4 pixelů, projekt 8 × 4. Jak ho přizpůsobit"));
        QVERIFY(dialogs->errors[0].startsWith("Cannot load picture " + dir.filePath("t.bmp") +
                                              ": the file is truncated"));
        QCOMPARE(dialogs->errors[1],
                 "Cannot open file " + dir.filePath("missing.bmp") + ": no such file or directory");
        QCOMPARE(c->Model().StartBmp->Vector(), start);
        QCOMPARE(c->Model().EndBmp->Vector(), start);
        QCOMPARE(c->Model().ImgWidth, 8);
        QCOMPARE(c->Model().Mode, emDelete);
        QCOMPARE(c->Im_Poc_Obr->Picture(), shown);
        QCOMPARE(c->size(), QSize(46, 24));
    }

    // An end picture of another size is brought to the project's size as
    // chosen, in one step that Undo takes back.
    void anEndPictureOfAnotherSizeIsFittedAsChosen() {
        TMDIChild* c = newProject();
        dialogs->paths.enqueue(writeBmp("s.bmp", 8, 4));
        form->NacPocObrClick();
        const auto start = c->Model().StartBmp->Vector();
        // Neither side matches 8 x 4, so every fit has work to do. Cover scales by 4/3 to a width
        // of about 17 and crops to 8; Contain scales by 8/13 to a height of about 2 and pads to 4.
        const QString big = writeBmp("big.bmp", 13, 3);
        const MemoryStream loaded(test::CoordinateBmp(13, 3));
        for (const Fit fit : {Fit::Cover, Fit::Contain, Fit::Stretch}) {
            dialogs->fits.enqueue(fit);
            dialogs->paths.enqueue(big);
            form->NacKonObrClick();
            QVERIFY(dialogs->errors.isEmpty());
            QCOMPARE(c->Model().EndBmp->Vector(), FitPicture(loaded, 8, 4, fit).Vector());
            QCOMPARE(c->Model().ImgWidth, 8);
            // A single Undo must bring the old end image back, which also gives the next fit the
            // same starting point.
            c->Undo();
            QCOMPARE(c->Model().EndBmp->Vector(), start);
        }
        QCOMPARE(dialogs->questions.size(), 3);
        // Cover and contain differ: one crops the sides, the other pads
        // above and below with black.
        QVERIFY(FitPicture(loaded, 8, 4, Fit::Cover).Vector() !=
                FitPicture(loaded, 8, 4, Fit::Contain).Vector());
    }

    // Memory that runs out while the start image is shown (Qt gives a null
    // picture then) ends the command with a message; the project and its
    // views stay as they were.
    void aStartImageWithoutMemoryForItsPicturesChangesNothing() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer cannot run under an address-space limit");
#endif
        TMDIChild* c = newProject();
        dialogs->paths.enqueue(writeBmp("s.bmp", 8, 4));
        form->NacPocObrClick();
        const auto start = c->Model().StartBmp->Vector();
        const QImage shown = c->Im_Kon_Obr->Picture().copy();
        // 4096 x 4096: 48 MB as a file and as each buffer, 64 MB as each
        // picture. The limit leaves room for the buffers, not the pictures.
        const QString big = writeBmp("big.bmp", 4096, 4096);
        std::ifstream status("/proc/self/status");
        rlim_t used = 0;
        // VmSize is the address space in use, which is what RLIMIT_AS restricts. The value follows
        // the 7 characters of the label and is in kB, hence the factor 1024.
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0) used = std::stoull(line.substr(7)) * 1024;
        QVERIFY(used > 0);
        rlimit old{};
        ::getrlimit(RLIMIT_AS, &old);
        // File and two buffers take 3 * 48 = 144 of the 170 MB, and the 26 left cannot hold a
        // picture of 64. Only the soft limit is lowered: a process without privileges could not
        // raise a lowered hard limit again.
        const rlimit tight{used + (170u << 20), old.rlim_max};
        dialogs->paths.enqueue(big);
        ::setrlimit(RLIMIT_AS, &tight);
        // Only this call runs under the tight limit. A failing check returns from the test at
        // once, so a check made before the old limit is back could leave it in force for the tests
        // that follow.
        form->NacPocObrClick();
        ::setrlimit(RLIMIT_AS, &old);
        QCOMPARE(dialogs->errors, QStringList{"Cannot load picture " + big + ": out of memory"});
        QCOMPARE(c->Model().StartBmp->Vector(), start);
        QCOMPARE(c->Model().ImgWidth, 8);
        QCOMPARE(c->Im_Kon_Obr->Picture(), shown);
        // The start view is covered as well: it must not be left with a null picture or one of the
        // new size.
        QCOMPARE(c->Im_Poc_Obr->Picture().size(), QSize(8, 4));
    }

    void savingWithoutAnImageWritesNothing() {
        newProject();
        dialogs->paths.enqueue(dir.filePath("never.bmp"));
        form->FileSaveAsItem->trigger();
        QCOMPARE(dialogs->notices.size(), 1);
        QVERIFY(!QFile::exists(dir.filePath("never.bmp")));
        QCOMPARE(dialogs->paths.size(), 1);  // no dialog was shown
    }

    void aboutBox() {
        // The trigger below does not return while the modal box is open, so the checks are queued
        // first and run from the box's own event loop.
        QTimer::singleShot(0, this, [this] {
            QCOMPARE(QApplication::activeModalWidget(), form->About);
            QCOMPARE(form->About->windowTitle(), QString("O aplikaci"));
            form->About->findChild<QPushButton*>("Button1")->click();
        });
        // A failed comparison above leaves only the lambda, before the click, and the box would
        // stay open. This timer then closes it; with About as its context it is dropped if the box
        // is destroyed first.
        QTimer::singleShot(3000, form->About, &QDialog::reject);  // never hang
        form->HelpAboutItem->trigger();
        QVERIFY(!form->About->isVisible());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
