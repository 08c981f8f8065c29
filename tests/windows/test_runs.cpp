// The warp and morph commands as the windows run them.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/engineoptions.h"
#include "engine/morph.h"
#include "engine/warprun.h"
#include "jobs/morphjobrun.h"
#include "model/bmpimage.h"
#include "model/morphjob.h"
#include "model/pngencode.h"
#include "model/projectfile.h"
#include "tests/support/videodecode.h"
#include "tests/windows/guifixture.h"
#include "windows/backgroundrun.h"
#include "windows/runtexts.h"
#include "windows/tpocsnimdlg.h"

using namespace zeltra;

// Runs the warp and morph commands through the main window and compares the pictures, files and
// status texts they leave with fixed values or with the engine's own results. A test makes a
// project with the fixture, adds vector pairs, starts a command, waits until the child window
// stops running and then checks. Dialog answers have to be queued before the command that asks for
// them, because the command takes them while it is being called. The fixture is started and
// stopped around each test, so recorded notices, questions and errors count from zero.
class TestRuns : public QObject {
    Q_OBJECT
    test::GuiFixture f;
    // The colour a view has where a pair's line is drawn. A test samples one pixel known to lie on
    // a line to learn whether the lines are shown.
    const QRgb green = qRgb(0, 255, 0);

    // Fills in the morph dialog when it shows: the count, the prefix and
    // the output; a video file is picked through the "…" button.
    void morphWith(const QString& count, const QString& prefix,
                   int output = TPocSnimDlg::FramesOnly, const QString& video = {}) {
        // The pointers are taken out here because the lambda runs after this function has
        // returned; it captures them and the strings by value.
        TPocSnimDlg* d = f.form->PocSnimDlg;
        test::FakeDialogs* dialogs = f.dialogs.get();
        // A zero timer fires as soon as an event loop turns, which is the dialog's own loop once
        // the command has opened it. So this helper must be called before the morph command:
        // afterwards the command would already be waiting in the dialog with nobody to fill it in.
        QTimer::singleShot(0, this, [d, dialogs, count, prefix, output, video] {
            d->Hodnota_ps->setText(count);
            d->Hod_nazsni->setText(prefix);
            d->OutputKind->setCurrentIndex(output);
            if (!video.isEmpty()) {
                // The path goes into the fake's queue first, because the click asks for it before
                // returning.
                dialogs->paths.enqueue(video);
                d->VideoBrowseBtn->click();
            }
            d->SpustBtn->click();
        });
        // A way out if the start button leaves the dialog open: after five seconds it is rejected,
        // so the test goes on and fails on its checks instead of hanging.
        QTimer::singleShot(5000, d, [d] { d->done(QDialog::Rejected); });
    }
    // Compared letter for letter with the status line, so a change of the wording in the window
    // has to be made here as well.
    const QString kNoPairs =
        QStringLiteral("Nejsou žádné páry vektorů: nakreslete nejprve aspoň jeden pár.");
    // Turns the event loop until the run has ended, so the run's progress and result can reach the
    // window. It returns at once if nothing runs, which is why tests that need a run in progress
    // check Running() first. On a timeout the macro leaves only this helper; the test itself
    // carries on with its next check.
    static void waitForRun(TMDIChild* c) { QTRY_VERIFY_WITH_TIMEOUT(!c->Running(), 20000); }
    // A project whose morph takes long enough to be cancelled part way.
    TMDIChild* slowProject(int w, int h) {
        TMDIChild* c = f.project(w, h);
        // Seven pairs fan out from x = 2 to 8 at the top to the right edge at the bottom. For 96
        // by 96 they run from (2, 2) to (93, 94) up to (8, 2) to (93, 88).
        for (int i = 0; i < 7; ++i)
            test::GuiFixture::addPair(c, {float(2 + i), 2}, {float(w - 3), float(h - 2 - i)});
        // The eighth pair is level at half the height, so tests know a point on a line: at 96 by
        // 96 it runs from (2, 48) to (93, 48), and (48, 48) lies on it.
        const float middle = float(h / 2);
        test::GuiFixture::addPair(c, {2, middle}, {float(w - 3), middle});
        return c;
    }
    // The pairs form a linked list, so they are counted by walking it; an empty list is a null
    // head and gives 0.
    static int pairCount(const TMDIChild* c) {
        int n = 0;
        for (const RadaVektoru* r = c->Model().Pairs; r; r = r->Next) ++n;
        return n;
    }
    // Hidden files are listed too, so that a leftover temporary file would be noticed. The order
    // is by name, which puts f10 before f2, so callers look names up instead of relying on
    // positions.
    QStringList filesIn(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private slots:
    // Qt Test calls init and cleanup around each test function and each of its data rows, so rows
    // do not share windows or files.
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void warpWithEqualPairsCopiesTheStartImageAndShowsProgress() {
        TMDIChild* c = f.project(24, 10);
        test::GuiFixture::addPair(c, {2, 2}, {20, 8});
        // Byte 60 is 6 bytes past the 54-byte header, inside the pixels. Flipping it makes the two
        // images differ, so the comparison below cannot pass with a warp that wrote nothing.
        c->Model().EndBmp->Data()[60] ^= 0xFF;  // the warp overwrites the end image
        f.form->WarpButton->click();
        waitForRun(c);
        QVERIFY(f.dialogs->errors.isEmpty());
        QCOMPARE(c->Model().EndBmp->Vector(), c->Model().StartBmp->Vector());
        QCOMPARE(f.form->StatusText(), QString("100%"));
        QCOMPARE(f.form->ProgressBar->value(), 100);
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(10, 4), green);   // toggle down: drawn
        QVERIFY(c->Im_Poc_Obr->Picture().pixel(10, 4) != green);  // start view untouched

        // The button flips with each click and starts pressed. The second warp goes through the
        // child's own command and must end with an end view without lines.
        f.form->VykresliButton->click();  // up
        c->WarpingClick();
        waitForRun(c);
        QVERIFY(c->Im_Kon_Obr->Picture().pixel(10, 4) != green);
    }

    void aTogglePressedDuringARunReachesTheViewsWhenItEnds_data() {
        QTest::addColumn<QString>("run");
        // The row's value, not its name, chooses the branch in the test; "cancel" also chooses the
        // larger picture.
        QTest::newRow("warp") << "warp";
        QTest::newRow("cancelled warp") << "cancel";
        QTest::newRow("morph") << "morph";
    }
    void aTogglePressedDuringARunReachesTheViewsWhenItEnds() {
        QFETCH(QString, run);
        // The cancelled warp gets 600 by 600 pixels so that it is still busy when the cancel
        // arrives; the other two are waited for to their end and stay small.
        const int side = run == "cancel" ? 600 : 96;
        TMDIChild* c = slowProject(side, side);
        // Lies on the level middle pair of slowProject: (48, 48) or (300, 300).
        const QPoint onLine(side / 2, side / 2);
        f.form->VykresliButton->click();  // up: the pictures without lines
        // Deep copies of both views without lines, taken before the run as the reference for
        // afterwards.
        const QImage startClean = c->Im_Poc_Obr->Picture().copy();
        const QImage endClean = c->Im_Kon_Obr->Picture().copy();
        f.form->VykresliButton->click();  // down
        // Shows that the sampled pixel does turn green with the toggle down; without this the
        // later checks for a missing line would prove nothing.
        QCOMPARE(c->Im_Poc_Obr->Picture().pixel(onLine), green);
        if (run == "morph") {
            morphWith("2", f.dir.filePath("m"));
            c->MorphingClick();
        } else {
            c->WarpingClick();
        }
        // If the run were already over here, the next click would reach an idle window and the
        // test would check something else.
        QVERIFY(c->Running());
        f.form->VykresliButton->click();  // up, while the run owns the project
        if (run == "cancel") f.form->CancelRunItem->trigger();
        waitForRun(c);
        QVERIFY(f.dialogs->errors.isEmpty());
        // The start image is not changed by a run, so in all three rows its view must equal the
        // clean copy, pixel for pixel.
        QCOMPARE(c->Im_Poc_Obr->Picture(), startClean);
        // After a cancel the end image is the old one, so the whole view can be compared. A
        // finished warp has written the end image, so there only the pixel on the line tells.
        if (run == "cancel")
            QCOMPARE(c->Im_Kon_Obr->Picture(), endClean);
        else if (run == "warp")
            QVERIFY(c->Im_Kon_Obr->Picture().pixel(onLine) != green);
        else  // a morph ends with the end vektors drawn, whatever the toggle says
            QCOMPARE(c->Im_Kon_Obr->Picture().pixel(onLine), green);
    }

    // The two refusals are reported differently: missing pairs go to the status line and open no
    // notice, missing images give a notice.
    void warpCommandsNeedPairsAndImages() {
        TMDIChild* c = f.project(8, 4);
        const auto end = c->Model().EndBmp->Vector();
        f.form->WarpButton->click();
        c->WarpingClick();
        QCOMPARE(c->Model().EndBmp->Vector(), end);
        QVERIFY(f.dialogs->notices.isEmpty());
        QCOMPARE(f.form->StatusText(), kNoPairs);
        // Emptied so that the morph's check below cannot pass on the text the warp left behind.
        f.form->SetStatusText({});
        morphWith("2", f.dir.filePath("nopairs"));
        c->MorphingClick();
        QCOMPARE(f.form->StatusText(), kNoPairs);
        QVERIFY(!QFile::exists(f.dir.filePath("nopairs1.bmp")));

        // Made without a size, this project has no images; the pair added next leaves that as the
        // one reason to refuse.
        TMDIChild* bare = f.project();
        test::GuiFixture::addPair(bare, {2, 2}, {20, 8});
        f.form->WarpButton->click();
        // The list was still empty above, so the one notice belongs to this click.
        QCOMPARE(f.dialogs->notices.size(), 1);
        QVERIFY(!bare->Model().HasImages());
    }

    void morphWritesNumberedFramesAndShowsTheEndImageAfterwards() {
        TMDIChild* c = f.project(16, 8);
        test::GuiFixture::addPair(c, {2, 2}, {14, 6});
        f.form->VykresliButton->click();  // up: the morph draws the end vektors all the same
        const QString prefix = f.dir.filePath("frame");
        morphWith("3", prefix);
        f.form->MorphButton->click();
        waitForRun(c);
        QVERIFY(f.dialogs->errors.isEmpty());
        // The form takes over the count typed into the dialog.
        QCOMPARE(f.form->FrameCount, 3);
        for (int k = 1; k <= 3; ++k) QVERIFY(QFile::exists(prefix + QString::number(k) + ".bmp"));
        // The numbering starts at 1 and ends at the count, so a fourth file would mean one frame
        // too many.
        QVERIFY(!QFile::exists(prefix + "4.bmp"));
        // Equal pairs and equal images: every frame is the start image.
        QCOMPARE(test::ReadFile((prefix + "2.bmp").toStdString()), c->Model().StartBmp->Vector());
        // The pair runs from (2, 2) to (14, 6), so at x = 8 its line is at y = 2 + 6 * 4 / 12 = 4.
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(8, 4), green);
        // A point off the line shows the picture itself. The fixture's colours follow from the
        // coordinates: at (0, 7) red is 7 * 0 + 7 = 7, green is 7 and blue is 0.
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(0, 7), qRgb(7 * 0 + 7, 7, 0));
        QCOMPARE(f.form->StatusText(), "Hotovo: 3 snímky (frame1.bmp … frame3.bmp) ve složce " +
                                           QDir::toNativeSeparators(f.dir.path()));
    }

    // Frames or a video already there are replaced only when the user says
    // so: "no" runs nothing and leaves them, "yes" writes the run's.
    void existingOutputsAreReplacedOnlyWhenAllowed() {
        TMDIChild* c = f.project(16, 8);
        test::GuiFixture::addPair(c, {2, 2}, {14, 6});
        const QString prefix = f.dir.filePath("old");
        // Three bytes are too short for a BMP, so a frame written by the run cannot be mistaken
        // for them.
        const std::vector<std::uint8_t> stale{1, 2, 3};
        test::WriteFile((prefix + "2.bmp").toStdString(), stale);
        // Another prefix's files and numbers beyond the run ask nothing.
        test::WriteFile((prefix + "x1.bmp").toStdString(), stale);
        test::WriteFile((prefix + "9.bmp").toStdString(), stale);
        // "No" has to come first: after a "yes" frame 1 would exist, and the check that a refusal
        // writes nothing could not hold.
        for (const bool yes : {false, true}) {
            // Cleared in each round, so that the count of one below is this round's question.
            f.dialogs->questions.clear();
            f.dialogs->confirmations.enqueue(yes);
            morphWith("3", prefix);
            f.form->MorphButton->click();
            waitForRun(c);
            QCOMPARE(f.dialogs->questions.size(), 1);
            QVERIFY(f.dialogs->questions.front().startsWith(QStringLiteral("Výstup už existuje")));
            // One flag gives both expectations: after "no" frame 1 is missing and frame 2 still
            // holds the stale bytes, after "yes" both are the run's.
            QCOMPARE(QFile::exists(prefix + "1.bmp"), yes);
            QCOMPARE(test::ReadFile((prefix + "2.bmp").toStdString()) == stale, !yes);
        }
        // Frame 9 lies outside 1 to 3, so even the permitted run must leave it alone.
        QCOMPARE(test::ReadFile((prefix + "9.bmp").toStdString()), stale);
    }

    // A missing folder is offered to be made; "no" runs nothing, "yes"
    // makes it, and a folder that cannot be made is an error before the run.
    void aMissingFolderIsOfferedToBeMade() {
        TMDIChild* c = f.project(16, 8);
        test::GuiFixture::addPair(c, {2, 2}, {14, 6});
        const QString folder = f.dir.filePath("missing");
        const QString prefix = folder + "/frame";
        // Noted to show that a refused command does not touch the progress bar either.
        const int progressBefore = f.form->ProgressBar->value();
        // No confirmation is queued here, and the fake then answers "no"; the "yes" further down
        // has to be queued.
        morphWith("2", prefix);
        c->MorphingClick();
        // The whole list is compared, so a second question would fail as well.
        QCOMPARE(f.dialogs->questions, QStringList{"Složka „" + QDir::toNativeSeparators(folder) +
                                                   "“ neexistuje. Vytvořit ji?"});
        QVERIFY(f.dialogs->errors.isEmpty());
        QVERIFY(!c->Running());
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(f.form->ProgressBar->value(), progressBefore);

        f.dialogs->confirmations.enqueue(true);
        morphWith("2", prefix);
        c->MorphingClick();
        waitForRun(c);
        QVERIFY(f.dialogs->errors.isEmpty());
        QVERIFY(QFile::exists(prefix + "2.bmp"));
        QCOMPARE(f.form->StatusText(), "Hotovo: 2 snímky (frame1.bmp … frame2.bmp) ve složce " +
                                           QDir::toNativeSeparators(folder));

        // A file stands where the folder would be.
        test::WriteFile(f.dir.filePath("plain").toStdString(), {1});
        // The user agrees, but a file already has the folder's name, so making the folder fails
        // and the run must not start.
        f.dialogs->confirmations.enqueue(true);
        morphWith("2", f.dir.filePath("plain/frame"));
        c->MorphingClick();
        QCOMPARE(f.dialogs->errors,
                 QStringList{"Složku „" + QDir::toNativeSeparators(f.dir.filePath("plain")) +
                             "“ nelze vytvořit."});
        QVERIFY(!c->Running());
    }

    // The dialog opens with the project's settings (the defaults at first),
    // keeps what the user chose in the project, and the run follows them.
    void theMorphDialogSetsTheProjectsOutput() {
        TMDIChild* c = f.project(16, 8);
        test::GuiFixture::addPair(c, {2, 2}, {14, 6});
        TPocSnimDlg* d = f.form->PocSnimDlg;
        const QString prefix = f.dir.filePath("png");
        OutputSettings shown;
        // A frame rate that differs from the defaults: if the lambda did not run, the comparison
        // with default settings below would fail instead of passing by chance.
        shown.fps = -1;
        // Capturing by reference works because the timer fires in the dialog's loop, inside
        // MorphingClick, while this function's variables still exist.
        QTimer::singleShot(0, this, [&] {
            shown = d->Settings->Settings();
            d->Hodnota_ps->setText("2");
            d->Hod_nazsni->setText(prefix);
            // Index 1 picks an entry other than the default in each of these boxes. The tie
            // between index and value is fixed by the chosen settings below, so reordering a box's
            // entries means changing this test too.
            d->Settings->FrameFormatBox->setCurrentIndex(1);
            d->Settings->SamplingBox->setCurrentIndex(1);
            d->Settings->EdgesBox->setCurrentIndex(1);
            d->Settings->EaseBox->setCurrentIndex(1);
            d->Settings->ColourEaseBox->setCurrentIndex(1);
            d->Settings->FpsBox->setValue(12);
            d->Settings->MatchColoursBox->setChecked(true);
            d->SpustBtn->click();
        });
        QTimer::singleShot(5000, d, [d] { d->done(QDialog::Rejected); });
        c->MorphingClick();
        waitForRun(c);
        // What the dialog showed before anything was set: a new project starts with the defaults.
        QCOMPARE(shown, OutputSettings{});
        OutputSettings chosen;
        chosen.frameFormat = FrameFormat::Png;
        chosen.sampling = Sampling::Bilinear;
        chosen.edges = Edges::Extend;
        chosen.ease = Ease::Smooth;
        // The two easing boxes differ in order: index 1 is Smooth for the movement but Linear for
        // the colours.
        chosen.colourEase = Ease::Linear;
        chosen.fps = 12;
        chosen.matchColours = true;
        QCOMPARE(c->Model().Output, chosen);
        // With PNG chosen the frames take the .png ending, and no BMP is written beside them.
        QVERIFY(!QFile::exists(prefix + "1.bmp"));
        const auto png = test::ReadFile((prefix + "2.png").toStdString());
        QVERIFY(png.size() > 8);
        // The first four bytes of the PNG signature; the size check above makes sure they are
        // there to read.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(png.data()), 4), QByteArray("\x89PNG"));
        QCOMPARE(f.form->StatusText(), "Hotovo: 2 snímky (png1.png … png2.png) ve složce " +
                                           QDir::toNativeSeparators(f.dir.path()));

        // Opened again: the project's settings; cancelled: they stay.
        QTimer::singleShot(0, this, [&] {
            // Settings are read before one is changed, so they are what the dialog opened with.
            // The change is then dropped by the cancel button.
            shown = d->Settings->Settings();
            d->Settings->FrameFormatBox->setCurrentIndex(0);
            d->ZrusBtn->click();
        });
        // No wait follows, because a cancelled dialog starts no run.
        c->MorphingClick();
        QCOMPARE(shown, chosen);
        QCOMPARE(c->Model().Output, chosen);
    }

    // The prefix box shows a long path from its start (the whole in its tool
    // tip); the dialog opens centred on the frame, then where it was left;
    // the count, the prefix and the video go into the project's file and
    // come back into the dialog when it is opened again.
    void theMorphDialogKeepsItsPlaceAndTheProjectItsNames() {
        f.form->setGeometry(100, 100, 900, 700);
        TMDIChild* c = f.project(16, 8);
        test::GuiFixture::addPair(c, {2, 2}, {14, 6});
        TPocSnimDlg* d = f.form->PocSnimDlg;
        const QString prefix = f.dir.filePath("a folder with a rather long name/and more/frame");
        // The folder exists before the command, so the question about a missing folder does not
        // come up and no answer needs queuing.
        QVERIFY(QDir().mkpath(QFileInfo(prefix).path()));
        const QString video = f.dir.filePath("m.gif");
        QPoint first, moved;
        QTimer::singleShot(0, this, [&] {
            // The place the dialog chose itself, read before it is moved.
            first = d->frameGeometry().center();
            d->Hodnota_ps->setText("3");
            d->Hod_nazsni->setText(prefix);
            d->OutputKind->setCurrentIndex(TPocSnimDlg::FramesAndVideo);
            d->VideoPath->setText(video);
            // An offset that takes the dialog clearly away from the centre, so that reopening at
            // this place cannot be confused with centring it again.
            moved = d->pos() + QPoint(37, 23);
            d->move(moved);
            d->SpustBtn->click();
        });
        QTimer::singleShot(5000, d, [d] { d->done(QDialog::Rejected); });
        c->MorphingClick();
        waitForRun(c);
        QVERIFY(QFile::exists(prefix + "3.bmp"));
        // Centred on the frame (to the rounding of two middles and a frame).
        QVERIFY((first - f.form->frameGeometry().center()).manhattanLength() <= 6);
        // The three values are optional in the project; here they must be set, and set to what was
        // typed.
        QCOMPARE(c->Model().Morph.frames, std::optional<std::int32_t>(3));
        QCOMPARE(c->Model().Morph.prefix, std::optional<std::string>(prefix.toStdString()));
        QCOMPARE(c->Model().Morph.video, std::optional<std::string>(video.toStdString()));

        const QString path = f.dir.filePath("p.zeltra");
        f.dialogs->paths.enqueue(path);
        f.form->SaveProjectItemClick();
        // Read back with the model's own loader, without a window, so this checks the file rather
        // than the dialog.
        QCOMPARE(LoadProjectFile(path.toStdString()).morph, c->Model().Morph);

        // Another dialog's state meanwhile; the opened project brings its own.
        f.form->FrameCount = 7;
        d->Hod_nazsni->setText("x");
        d->VideoPath->clear();
        d->OutputKind->setCurrentIndex(TPocSnimDlg::FramesOnly);
        f.form->OpenProject(path.toStdString());
        TMDIChild* opened = f.form->ActiveChild();
        // The file opens in a window of its own; the first project stays open beside it.
        QVERIFY(opened != c);
        QPoint again;
        QString count, shownPrefix, shownVideo, tip;
        // Starting values the dialog would not give, so a lambda that did not run shows up as a
        // failure.
        int kind = -1, cursor = -1, boxWidth = 0;
        QTimer::singleShot(0, this, [&] {
            again = d->pos();
            count = d->Hodnota_ps->text();
            shownPrefix = d->Hod_nazsni->text();
            shownVideo = d->VideoPath->text();
            kind = d->OutputKind->currentIndex();
            cursor = d->Hod_nazsni->cursorPosition();
            tip = d->Hod_nazsni->toolTip();
            boxWidth = d->Hod_nazsni->width();
            d->ZrusBtn->click();
        });
        QTimer::singleShot(5000, d, [d] { d->done(QDialog::Rejected); });
        opened->MorphingClick();
        // The place belongs to the dialog, not to the project, so it holds across two projects.
        QCOMPARE(again, moved);
        QCOMPARE(count, QString("3"));
        QCOMPARE(shownPrefix, prefix);
        QCOMPARE(shownVideo, video);
        QCOMPARE(kind, int(TPocSnimDlg::FramesAndVideo));
        // A line edit puts the cursor at the end when its text is set, which scrolls a long path
        // to its tail. A cursor at 0 shows the start.
        QCOMPARE(cursor, 0);
        QCOMPARE(tip, prefix);
        QVERIFY(boxWidth > 150);
    }

    // "Kontrola párů…" reports what the batch tool's check measures, in the
    // window's words: one pair moved 4 pixels to the right reads the left 2
    // columns of the t = 1/2 frame and the right 4 of the morph's map from
    // off the pictures; a pair drawn the other way round is named.
    void thePairCheckReportsTheBatchToolsMeasures() {
        TMDIChild* c = f.project(16, 8);
        // Without pairs the check only writes to the status line.
        f.form->KontrolaParu->trigger();
        QCOMPARE(f.form->StatusText(), NoPairsText());
        // The pair moves from x = 4 to x = 8. Half way that is 2 of 16 columns, 2 / 16 = 12.5 %;
        // the full shift is 4 of 16, 25 %.
        PushPair(c->Model().Pairs, vektor({4, 2}, {4, 9}), vektor({8, 2}, {8, 9}));
        c->Model().Pairs->ParamA = 2;
        c->Model().Pairs->ParamB = 2;
        c->Model().Pairs->ParamP = 0.5f;
        // Runs the check once and returns its notice line by line. The old notice is cleared
        // first, as the wait ends with the first notice found; after 30 seconds without one the
        // list is empty.
        const auto check = [&] {
            f.dialogs->notices.clear();
            f.form->KontrolaParu->trigger();
            if (!QTest::qWaitFor([&] { return !f.dialogs->notices.isEmpty(); }, 30000))
                return QStringList();
            return f.dialogs->notices.isEmpty() ? QStringList()
                                                : f.dialogs->notices.front().split('\n');
        };
        QStringList lines = check();
        QCOMPARE(f.form->StatusText(), QString("Kontrola párů hotova."));
        // Has to come before the lines are indexed: on a timeout the list is empty, and this
        // comparison ends the test there.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QString("Páry: 1"));
        QCOMPARE(lines[1], QString("Snímek v t = 0.5: 12.500 % pixelů z místa mimo počáteční "
                                   "obrázek, 0.000 % přeložených"));
        QCOMPARE(lines[2], QString("Mapa morphingu: 25.000 % pixelů počátečního obrázku z místa "
                                   "mimo koncový obrázek, 0.000 % přeložených"));
        QCOMPARE(lines[3], QString("Páry s opačně otočenými čarami (o víc než 90°): žádné"));
        // A coordinate picture has no face.
        QVERIFY2(lines[4].startsWith("Chyby bodů obličeje nezměřeny: "), qPrintable(lines[4]));

        // The start line points right by (5, 0), the end line back by (-5, 1). Their dot product
        // is -25, so the angle between them is more than 90 degrees.
        RadaVektoru* turned = test::GuiFixture::addPair(c, {1, 1}, {6, 1});
        turned->EndVec = vektor({6, 1}, {1, 2});
        test::GuiFixture::addPair(c, {1, 6}, {6, 6});
        lines = check();
        QCOMPARE(lines[0], QString("Páry: 3"));
        // The 2 is the pair's number in the list, not a count: only the second of the three is
        // turned.
        QCOMPARE(lines[3], QString("Páry s opačně otočenými čarami (o víc než 90°): 2"));
        QVERIFY(!c->CheckingPairs());
    }

    // The warp follows the project's edges (black where a point maps
    // outside, or the nearest edge pixel): the engine's bytes for each.
    void theWarpFollowsTheProjectsEdges() {
        TMDIChild* c = f.project(16, 8);
        // The line moves 5 columns to the right without turning or changing length, so the end
        // picture's left columns ask for points left of the start picture. There the two edge
        // settings give different pixels.
        const vektor from({4, 1}, {4, 6}), to({9, 1}, {9, 6});
        // The window's pair and the reference's must have the same parameters, or their bytes
        // would differ for a reason other than the edges.
        const auto params = [](RadaVektoru* r) {
            r->ParamA = 20;
            r->ParamB = 1.5f;
            r->ParamP = 0.5f;
        };
        params(PushPair(c->Model().Pairs, from, to));
        const auto start = c->Model().StartBmp->Vector();
        std::vector<std::vector<std::uint8_t>> results;
        for (const Edges edges : {Edges::Black, Edges::Extend}) {
            Project reference;
            // The reference has the same start picture in both places; RunWarp then overwrites its
            // end image, which is compared with the window's.
            reference.SetImages(MemoryStream(start), MemoryStream(start), "e.bmp");
            params(PushPair(reference.Pairs, from, to));
            reference.Output.edges = edges;
            RunWarp(reference, {}, EngineOptionsFor(reference.Output));

            c->Model().Output.edges = edges;
            c->WarpingClick();
            waitForRun(c);
            QCOMPARE(c->Model().EndBmp->Vector(), reference.EndBmp->Vector());
            results.push_back(c->Model().EndBmp->Vector());
            // Takes the warp back, so that the second setting starts from the same end image as
            // the first.
            c->Undo();
        }
        // The comparison with the engine would also hold if both ignored the setting; different
        // results show that it has an effect.
        QVERIFY(results[0] != results[1]);
    }

    // A warp of a transparent start picture: the end picture is replaced
    // together with its alpha (the start's, warped on the same points) as one
    // step; undo gives the end picture its own alpha back, redo the warp's.
    void aWarpReplacesTheEndsAlphaAsOneStep() {
        TMDIChild* c = f.project(16, 8);
        PushPair(c->Model().Pairs, vektor({4, 1}, {4, 6}), vektor({9, 1}, {9, 6}));
        // Makes a grey picture whose level changes from pixel to pixel; the salt keeps the start's
        // and the end's alpha apart.
        const auto alphaPicture = [](int salt) {
            auto a = std::make_unique<MemoryStream>(MakeBmp(16, 8));
            // i / 3 is the pixel's number, so its three bytes are equal: pixel 1 gets 37, pixel 7
            // gets 259 % 256 = 3. A row of 16 pixels takes 48 bytes, a multiple of 4, so there is
            // no padding to step over.
            for (std::size_t i = 0; i < 3 * 16 * 8; ++i)
                a->Data()[54 + i] = static_cast<std::uint8_t>((i / 3 * 37 + salt) % 256);
            return a;
        };
        c->Model().StartAlpha = alphaPicture(0);
        c->Model().EndAlpha = alphaPicture(90);
        const auto endBefore = c->Model().EndBmp->Vector();
        const auto endAlphaBefore = c->Model().EndAlpha->Vector();
        // Worked out before the command, while the project still holds what the run will start
        // from.
        const WarpedPicture expected = RunWarpJobWithAlpha(MorphJobOf(c->Model()), {});
        QVERIFY(expected.alpha.has_value());

        c->WarpingClick();
        waitForRun(c);
        QVERIFY(f.dialogs->errors.isEmpty());
        QVERIFY(c->Model().EndAlpha != nullptr);
        // The size comes first because the next comparison is given no end for the second range
        // and would read past a shorter one.
        QVERIFY(c->Model().EndBmp->Bytes().size() == expected.picture.Size());
        QVERIFY(std::equal(expected.picture.Bytes().begin(), expected.picture.Bytes().end(),
                           c->Model().EndBmp->Bytes().begin()));
        QVERIFY(std::equal(expected.alpha->Bytes().begin(), expected.alpha->Bytes().end(),
                           c->Model().EndAlpha->Bytes().begin(),
                           c->Model().EndAlpha->Bytes().end()));
        // One undo must bring back both the picture and its alpha; if they were two steps, one of
        // the checks below would fail.
        c->Undo();
        QCOMPARE(c->Model().EndBmp->Vector(), endBefore);
        QVERIFY(c->Model().EndAlpha != nullptr);
        QCOMPARE(c->Model().EndAlpha->Vector(), endAlphaBefore);
        c->Redo();
        QVERIFY(std::equal(expected.alpha->Bytes().begin(), expected.alpha->Bytes().end(),
                           c->Model().EndAlpha->Bytes().begin(),
                           c->Model().EndAlpha->Bytes().end()));

        // Saved as a PNG the warped end picture keeps its alpha.
        const QString png = f.dir.filePath("end.png");
        f.dialogs->paths.enqueue(png);
        QVERIFY(c->SaveEndImage());
        QVERIFY(f.dialogs->errors.isEmpty());
        // The encoder takes pixels only, so both pointers skip the BMP header. Comparing whole
        // files checks colours and alpha together.
        QCOMPARE(test::ReadFile(png.toStdString()),
                 EncodePngWithAlpha(expected.picture.Data() + kBmpHeaderSize,
                                    expected.alpha->Data() + kBmpHeaderSize, 16, 8));
    }

    // A morph of a transparent project: PNG frames keep the alpha quietly,
    // BMP frames say once that they cannot.
    void aMorphSaysWhenItsFramesCannotKeepTheAlpha() {
        TMDIChild* c = f.project(16, 8);
        PushPair(c->Model().Pairs, vektor({4, 1}, {4, 6}), vektor({9, 1}, {9, 6}));
        // Alpha on the start picture alone is enough to make the project a transparent one.
        c->Model().StartAlpha = std::make_unique<MemoryStream>(MakeBmp(16, 8));
        const QString prefix = f.dir.filePath("t");
        morphWith("2", prefix);
        c->MorphingClick();
        waitForRun(c);
        QVERIFY(f.dialogs->errors.isEmpty());
        // Only the end is compared, as the remark is appended to the usual report of what was
        // written.
        QVERIFY2(f.form->StatusText().endsWith(
                     QStringLiteral(" – průhlednost nezapsána: video MP4 ani snímky BMP ji "
                                    "neuchovají (snímky PNG, .webm a .gif ano)")),
                 qPrintable(f.form->StatusText()));
        c->Model().Output.frameFormat = FrameFormat::Png;
        // The prefix is the same, but the BMP frames of the first run are not in the way of PNG
        // frames, so no answer about replacing is queued.
        morphWith("2", prefix);
        c->MorphingClick();
        waitForRun(c);
        QVERIFY(!f.form->StatusText().contains(QStringLiteral("průhlednost")));
        QVERIFY(QFile::exists(prefix + "2.png"));
    }

    void cancelledMorphLeavesWholeFramesOnlyAndSaysHowMany() {
        TMDIChild* c = slowProject(96, 96);
        const QString out = f.dir.filePath("out");
        QVERIFY(QDir().mkpath(out));
        const QString prefix = out + "/f";
        const QString video = out + "/morph.mp4";
        // With 400 frames much of the run is still ahead when the second one appears.
        morphWith("400", prefix, TPocSnimDlg::FramesAndVideo, video);
        c->MorphingClick();
        QVERIFY(c->Running());
        QVERIFY(f.form->CancelRunBtn->isVisible());
        // Waiting for frame 2 makes sure there are finished frames to keep; cancelled earlier, the
        // folder could be empty.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(prefix + "2.bmp"), 20000);
        f.form->CancelRunBtn->click();
        waitForRun(c);
        QVERIFY(f.dialogs->errors.isEmpty());
        QVERIFY(!f.form->CancelRunBtn->isVisible());

        // Frames 1..k, each complete; no video, nothing half-written beside them.
        const QStringList files = filesIn(out);
        // The number of files is taken as the number of frames. The loop below then looks for the
        // k names f1 to fk, so with k files in all there is no room for a video or a temporary
        // file.
        const int k = static_cast<int>(files.size());
        QVERIFY2(k >= 2 && k < 400, qPrintable(files.join(' ')));
        // The same bytes as the engine makes for those frames.
        const std::string reference = f.dir.filePath("ref").toStdString();
        // The engine makes frames 1 to k of the same 400. Asking for a morph of k frames would
        // spread the movement differently and give other pictures.
        RunMorph(c->Model(), 400, reference, {}, EngineOptions{}, MorphFrames{1, k, true});
        for (int i = 1; i <= k; ++i) {
            const QString name = prefix + QString::number(i) + ".bmp";
            QVERIFY2(files.contains(QFileInfo(name).fileName()), qPrintable(name));
            QCOMPARE(test::ReadFile(name.toStdString()),
                     test::ReadFile(FrameFileName(reference, i)));
        }
        // The number reported must be the number of files found, not that of the frame being
        // worked on.
        QCOMPARE(f.form->StatusText(), QString("Přerušeno: zapsáno %1 z 400 snímků").arg(k));
        // The end view shows the end image with its lines, as after a run.
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(0, 95), qRgb(95, 95, 0));
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(50, 48), green);
    }

    void cancelledWarpLeavesTheEndImageAsItWas() {
        TMDIChild* c = slowProject(800, 600);
        // An end image that the warp would change in every row.
        for (std::size_t i = 54; i < c->Model().EndBmp->Size(); ++i)
            c->Model().EndBmp->Data()[i] ^= 0x5A;
        // The bytes were changed directly in the model, so the view has to be drawn again before
        // it can serve as the picture to compare with.
        c->ReloadViews();
        const auto endBefore = c->Model().EndBmp->Vector();
        const QImage viewBefore = c->Im_Kon_Obr->Picture();
        f.form->WarpButton->click();
        // Without this the test would also pass if the warp had not started.
        QVERIFY(c->Running());
        f.form->CancelRunItem->trigger();  // Escape
        waitForRun(c);
        QVERIFY(f.dialogs->errors.isEmpty());
        // The model and the view are checked separately: partial rows may have been shown during
        // the run, and the view has to come back as well.
        QCOMPARE(c->Model().EndBmp->Vector(), endBefore);
        QCOMPARE(c->Im_Kon_Obr->Picture(), viewBefore);
        QCOMPARE(f.form->StatusText(), QString("Přerušeno"));
    }

    void commandsAndMouseEditingAreRefusedDuringARun() {
        TMDIChild* c = slowProject(96, 96);
        TMDIChild* other = f.project(8, 8);
        // The form's commands act on the active window, so the project under test is made the
        // active one again after the second was created.
        f.form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(c->parentWidget()));
        const QString prefix = f.dir.filePath("r");
        morphWith("400", prefix);
        c->MorphingClick();
        QVERIFY(c->Running());

        for (QAction* a : {f.form->NacPocObr, f.form->NacKonObr, f.form->FileSaveAsItem,
                           f.form->NacteniVektoru, f.form->UlozeniVektoru})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(!f.form->WarpButton->isEnabled());
        QVERIFY(!f.form->MorphButton->isEnabled());
        QVERIFY(!f.form->Rotate->menuAction()->isEnabled());
        QVERIFY(!f.form->Spust->menuAction()->isEnabled());
        // Closing stays possible during a run; it stops the run first.
        QVERIFY(f.form->FileCloseItem->isEnabled());

        // Called all the same, they change nothing.
        const int pairs = pairCount(c);
        const auto start = c->Model().StartBmp->Vector();
        // A file of another size waits in the queue. If some command did open a dialog, it would
        // take this path, and both the queue and the image width would show it.
        f.dialogs->paths.enqueue(f.writeBmp("other.bmp", 12, 12));
        c->LoadStartImage();
        c->RotacePo90Click();
        f.form->NacteniVektoruClick();
        c->WarpingClick();
        // Choosing a tool is accepted during the run but takes effect only afterwards: the mode is
        // still emEnter below and emDelete after the end.
        f.form->CutBtn->click();
        // Files dropped or handed on are refused, not taken under the run.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(f.writeBmp("dropped.bmp", 10, 10))});
        // The event is sent straight to the window, so no real drag is needed; left unaccepted, it
        // means that no drop can follow.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c, &enter);
        QVERIFY(!enter.isAccepted());
        c->TakeFiles({f.writeBmp("dropped.bmp", 10, 10).toStdString()});
        // The refused files give the single notice; the commands called before them were refused
        // without one.
        QCOMPARE(f.dialogs->notices.size(), 1);
        // On an idle project a drag like this would draw a new pair.
        QTest::mousePress(c->Im_Poc_Obr, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseMove(c->Im_Poc_Obr, QPoint(70, 60));
        QTest::mouseRelease(c->Im_Poc_Obr, Qt::LeftButton, {}, QPoint(70, 60));
        QCOMPARE(f.dialogs->paths.size(), 1);  // no dialog was shown
        QCOMPARE(pairCount(c), pairs);
        QCOMPARE(c->Model().ImgWidth, 96);
        QCOMPARE(c->Model().StartBmp->Vector(), start);
        QCOMPARE(c->Model().Mode, emEnter);

        // Another project stays editable.
        QVERIFY(other->Model().Pairs == nullptr);
        // The handlers are called directly on the other window: press, move and release add a pair
        // there while the first project is still running.
        other->Im_Poc_ObrMouseDown(Qt::LeftButton, 1, 1);
        other->Im_Poc_ObrMouseMove(6, 6);
        other->Im_Poc_ObrMouseUp(Qt::LeftButton, 6, 6);
        QVERIFY(other->Model().Pairs != nullptr);

        c->CancelRun();
        waitForRun(c);
        // The commands come back with the end of the run, even a cancelled one.
        QVERIFY(f.form->WarpButton->isEnabled());
        QVERIFY(f.form->NacPocObr->isEnabled());
        QCOMPARE(c->Model().Mode, emDelete);  // the tool chosen meanwhile
    }

    void escapeGoesToTheDragOrTheRunItIsMeantFor() {
        TMDIChild* c = slowProject(96, 96);
        morphWith("400", f.dir.filePath("e"));
        c->MorphingClick();
        QVERIFY(c->Running());
        // The frame has to be the active window for the keyboard focus and the menu bar to behave
        // as they do for a user.
        QApplication::setActiveWindow(f.form.get());

        // A drag in another window ends; the run goes on.
        TMDIChild* other = f.project(40, 20);
        QTest::mousePress(other->Im_Poc_Obr, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseMove(other->Im_Poc_Obr, QPoint(20, 10));
        // The drag must have begun before Escape is pressed, otherwise the key would have nothing
        // to end here.
        QCOMPARE(other->Model().Mode, emStretch);
        QTest::keyClick(other, Qt::Key_Escape);
        QCOMPARE(other->Model().Mode, emEnter);
        QVERIFY(c->Running());
        // The button is released after Escape as a user would do it; the ended drag must not leave
        // a pair behind.
        QTest::mouseRelease(other->Im_Poc_Obr, Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(other->Model().Pairs == nullptr);

        // A menu closed with Escape leaves the menu bar in its keyboard
        // state; the next Escape still stops the run.
        QMenuBar* bar = f.form->menuBar();
        bar->setActiveAction(bar->actions().first());
        // The menu opens and closes through the event loop, so both states are waited for.
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        // Confirms the state the test is about: the focus is on the menu bar, and so the next key
        // goes there and not to a project window.
        QCOMPARE(QApplication::focusWidget(), bar);
        QTest::keyClick(bar, Qt::Key_Escape);
        waitForRun(c);
        // Only the beginning is compared, as the number of frames written before the key depends
        // on the machine.
        QVERIFY(f.form->StatusText().startsWith(QString::fromUtf8("Přerušeno")));
    }

    void closingTheWindowDuringARunStopsItFirst() {
        TMDIChild* c = slowProject(96, 96);
        const QString out = f.dir.filePath("closed");
        QVERIFY(QDir().mkpath(out));
        morphWith("400", out + "/f");
        c->MorphingClick();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out + "/f1.bmp"), 20000);
        // The spy must exist before the close. Once the window is destroyed c must not be used, so
        // the test waits for the signal and not with waitForRun.
        QSignalSpy gone(c, &QObject::destroyed);
        f.form->FileCloseItem->trigger();
        QTRY_COMPARE(gone.size(), 1);
        QVERIFY(!f.form->CancelRunBtn->isVisible());
        QVERIFY(!f.form->RunGoing());
        const QStringList files = filesIn(out);
        // With n files all of the names f1 to fn must be present, which rules out both a gap and a
        // half-written file beside them.
        for (int i = 1; i <= files.size(); ++i)
            QVERIFY2(files.contains(QString("f%1.bmp").arg(i)), qPrintable(files.join(' ')));
    }

    void aStoppedRunEmptiesTheProgressBar_data() {
        QTest::addColumn<bool>("close");
        QTest::newRow("cancelled") << false;
        QTest::newRow("window closed") << true;
    }
    void aStoppedRunEmptiesTheProgressBar() {
        QFETCH(bool, close);
        // Made first, so that the busy project is the active one; at the end it is the window to
        // switch to.
        TMDIChild* other = f.project(8, 8);
        // A warp whose one pass lasts long enough to be seen part way even
        // on many fast cores (a few hundred milliseconds on 15): many pairs,
        // each moved a little.
        TMDIChild* c = f.project(2000, 1500);
        for (int i = 0; i < 400; ++i) {
            // The lines lie 3.5 pixels apart, from y = 10 to 10 + 3.5 * 399 = 1406.5, and so stay
            // within the 1500 rows even when moved by 3.
            const float y = 10 + 3.5f * float(i);
            RadaVektoru* r = PushPair(c->Model().Pairs, vektor({10, y}, {1990, y}),
                                      vektor({14, y + 3}, {1985, y - 2}));
            r->ParamA = 20;
            r->ParamB = 1.5f;
            r->ParamP = 0.5f;
        }
        c->WarpingClick();
        // Every delivery is seen: the bar stands part way at some of them.
        QProgressBar* bar = f.form->ProgressBar;
        QElapsedTimer waited;
        waited.start();
        // Looks at the bar about once a millisecond and stops when it stands between 0 and 100,
        // when the run ends or after 20 seconds. The two checks below tell these cases apart.
        while (c->Running() && (bar->value() == 0 || bar->value() == 100) &&
               waited.elapsed() < 20000)
            QTest::qWait(1);
        QVERIFY(c->Running());
        QVERIFY2(bar->value() > 0 && bar->value() < 100, qPrintable(QString::number(bar->value())));
        if (close) {
            // Closing destroys c, so this branch waits for the destroyed signal, while the other
            // may still ask the window itself.
            QSignalSpy gone(c, &QObject::destroyed);
            f.form->FileCloseItem->trigger();
            QTRY_COMPARE(gone.size(), 1);
        } else {
            c->CancelRun();
            waitForRun(c);
        }
        // The bar is the frame's, shared by every window: a run that stopped
        // part way leaves it empty, not as if some window were still at it.
        QCOMPARE(bar->value(), 0);
        // Changing the active window must not bring an old percentage back.
        f.form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(other->parentWidget()));
        QCOMPARE(bar->value(), 0);
    }

    // Tests the background run by itself, without a form. Progress is reported far more often than
    // it is delivered, so values are skipped on the way; a pass's 100 must not be among them.
    void everyPassShowsItsLastPercentage() {
        BackgroundRun run;
        QList<int> shown;
        // A delivery may come with a negative percentage; it is left out, as it would look like
        // the bar starting again.
        connect(&run, &BackgroundRun::Delivered, this, [&shown](int percent, const MemoryStream*) {
            if (percent >= 0) shown << percent;
        });
        bool ended = false;
        connect(&run, &BackgroundRun::Ended, this, [&ended] { ended = true; });
        // Passes of about 35 ms, rows far faster than the deliveries.
        run.Start([](BackgroundRun& r) {
            for (int pass = 0; pass < 4; ++pass)
                for (int percent = 0; percent <= 100; ++percent) {
                    r.Progress(percent);
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                }
        });
        QTRY_VERIFY_WITH_TIMEOUT(ended, 20000);
        // Wherever the bar starts again from below, it stood at 100 before.
        int restarts = 0;
        // A value lower than the one before marks a new pass. In 60 100 4 the drop to 4 is fine;
        // in 60 97 4 it is not.
        for (qsizetype i = 1; i < shown.size(); ++i)
            if (shown[i] < shown[i - 1]) {
                ++restarts;
                QVERIFY2(shown[i - 1] == 100, qPrintable(QString::number(shown[i - 1])));
            }
        QString seq;
        for (int v : shown) seq += QString::number(v) + " ";
        // With no restart seen the loop would have checked nothing. A restart also means the list
        // has values, so last() below has one to return.
        QVERIFY2(restarts > 0, qPrintable(seq));
        QCOMPARE(shown.last(), 100);
    }

    void videoFromTheDialog_data() {
        QTest::addColumn<int>("output");
        QTest::addColumn<QString>("video");
        QTest::addColumn<int>("bmpFiles");
        // The last column is the number of frame files expected beside the video: all four, or
        // none when only the video is wanted.
        QTest::newRow("frames and mp4") << int(TPocSnimDlg::FramesAndVideo) << "m.mp4" << 4;
        QTest::newRow("gif only") << int(TPocSnimDlg::VideoOnly) << "m.gif" << 0;
    }
    void videoFromTheDialog() {
        QFETCH(int, output);
        QFETCH(QString, video);
        QFETCH(int, bmpFiles);
        TMDIChild* c = f.project(16, 8);
        test::GuiFixture::addPair(c, {2, 2}, {14, 6});
        const QString out = f.dir.filePath("v-" + video);
        QVERIFY(QDir().mkpath(out));
        morphWith("4", out + "/f", output, out + "/" + video);
        c->MorphingClick();
        waitForRun(c);
        QVERIFY2(f.dialogs->errors.isEmpty(), qPrintable(f.dialogs->errors.join('\n')));
        // Shows that the path came through the browse button and that the dialog offered these
        // three formats.
        QCOMPARE(f.dialogs->filtersAsked.last(), QString("Video (*.mp4 *.webm *.gif)"));
        // The video is decoded again, so an existing but unreadable file would fail.
        const test::DecodedVideo v = test::DecodeVideo((out + "/" + video).toStdString());
        QCOMPARE(int(v.frames.size()), 4);
        // The frames and the one video, 4 + 1 or 0 + 1; anything more would be a leftover of the
        // run.
        QCOMPARE(int(filesIn(out).size()), bmpFiles + 1);
    }

    void aVideoWithoutAFileIsRefused() {
        TMDIChild* c = f.project(16, 8);
        test::GuiFixture::addPair(c, {2, 2}, {14, 6});
        // No video name is passed, so the browse button is not clicked and the box stays empty;
        // starting must then be refused before a frame is written.
        morphWith("2", f.dir.filePath("g"), TPocSnimDlg::VideoOnly);
        c->MorphingClick();
        QVERIFY(!c->Running());
        QCOMPARE(f.dialogs->notices, QStringList{"Není zvolen soubor videa."});
        QVERIFY(!QFile::exists(f.dir.filePath("g1.bmp")));
    }

    void theStatusTextStaysWhileAMenuItemShowsItsHint() {
        TMDIChild* c = f.project(8, 8);
        Q_UNUSED(c);
        // Choosing a tool sets the program's own text, which must outlive the hints.
        f.form->CutBtn->click();
        QCOMPARE(f.form->StatusText(), QString("Zrušení vektoru"));
        auto* file = f.form->menuBar()->findChild<QMenu*>("File1");
        QVERIFY(file);
        // Opened with popup(), which returns at once, so the test can go on while the menu is
        // shown.
        file->popup(f.form->mapToGlobal(QPoint(20, 20)));
        // The menu must be on the screen before the mouse is moved over its items.
        QVERIFY(QTest::qWaitForWindowExposed(file));
        QTest::mouseMove(file, file->actionGeometry(f.form->FileExitItem).center());
        QTRY_COMPARE(f.form->StatusHintText(), QString("Exit the application"));
        QCOMPARE(f.form->statusBar()->currentMessage(), QString("Exit the application"));
        // An item without a hint empties the hint, not the program's text.
        QTest::mouseMove(file, file->actionGeometry(f.form->FileNewItem).center());
        // The hint goes away while the menu is still open, so it is the item without a hint that
        // empties it.
        QTRY_COMPARE(f.form->StatusHintText(), QString());
        file->close();
        QTRY_VERIFY(!file->isVisible());
        QCOMPARE(f.form->StatusText(), QString("Zrušení vektoru"));
        // The program's text is a label in the status bar, which Qt hides while a temporary
        // message is shown. So it must be visible again, not only hold the right text.
        auto* label = f.form->statusBar()->findChild<QLabel*>("StatusText");
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->text(), QString("Zrušení vektoru"));
    }
};

// Makes main() with the application object that the windows need. The moc output is included after
// it because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestRuns)
#include "test_runs.moc"
