// Pairs suggested from faces in the window: the suggestion on a worker,
// added as one step, and the pictures without a face said in words.

#include <QImage>
#include <QPainter>
#include <QProgressBar>
#include <QRegularExpression>
#include <cmath>

#include "tests/windows/guifixture.h"
#include "windows/facesuggester.h"
#ifdef ZELTRA_HAVE_FACES
#include "engine/pictureplacement.h"
#include "faces/facealignment.h"
#include "faces/facepairs.h"
#endif
#include "imageio/pictureload.h"
#include "model/bmpimage.h"

using namespace zeltra;

// Runs the face suggestion, the laying of the end picture by its face and the pair check through
// the main window, on a real portrait and pictures derived from it. File names and answers are
// queued in the fixture's dialogs before the action that asks for them, and notices, questions and
// errors are collected there for checking. The work goes on after the menu item returns, so a test
// waits with a QTRY macro, which keeps the event loop running, and then looks at the notices
// before it trusts the result. Where the face layer is compiled in, the same result is computed by
// direct calls and compared with the window's.
class TestFacePairs : public QObject {
    Q_OBJECT
    test::GuiFixture f;

    // Walks the linked list by Next; an empty list gives 0.
    static int pairCount(const TMDIChild* c) {
        int n = 0;
        for (const RadaVektoru* r = c->Model().Pairs; r; r = r->Next) ++n;
        return n;
    }
    // A project with the two pictures and the suggestion asked for; the
    // caller waits for its end.
    TMDIChild* suggestFor(const QString& start, const QString& end) {
        TMDIChild* c = f.project();
        // The path has to be in the queue before the click, which takes it as the file dialog's
        // answer. The start picture comes first, then the end picture.
        f.dialogs->paths.enqueue(start);
        f.form->NacPocObrClick();
        f.dialogs->paths.enqueue(end);
        f.form->NacKonObrClick();
        f.form->FacePairsItem->trigger();
        return c;
    }

private slots:
    void init() {
        // QSKIP returns from init at once, so the fixture is not started, and Qt Test skips the
        // test function as well.
        if (!FaceSuggester::Available()) QSKIP("built without dlib");
        f.start();
    }
    void cleanup() { f.stop(); }

    void pairsFromTwoFacesAreOneUndoableStep() {
        const QString mirror = f.dir.filePath("mirror.bmp");
        // A left-right flip gives a second picture of the same size that surely holds a face, but
        // in other places, so the suggested pairs have something to move.
        QVERIFY(QImage(ZELTRA_TEST_PORTRAIT).mirrored(true, false).save(mirror));
        TMDIChild* c = suggestFor(ZELTRA_TEST_PORTRAIT, mirror);
        // The flag also drops when the suggestion fails, so its end alone proves nothing; the
        // notices are checked next, with their text printed on failure.
        QTRY_VERIFY_WITH_TIMEOUT(!c->SuggestingPairs(), 120000);
        QVERIFY2(f.dialogs->notices.isEmpty(), qPrintable(f.dialogs->notices.join("\n")));
        QVERIFY(f.dialogs->errors.isEmpty());
        const int n = pairCount(c);
        QVERIFY(n >= 30);
        // The number in the status must be the number of pairs really in the list.
        QCOMPARE(f.form->StatusText(), QString("Přidáno párů z obličejů: %1").arg(n));
        QCOMPARE(f.form->ProgressBar->value(), 100);
        // Every line lies on the pictures.
        for (const RadaVektoru* r = c->Model().Pairs; r; r = r->Next)
            for (const vektor* v : {&r->StartVec, &r->EndVec})
                QVERIFY(v->P.x >= 0 && v->P.x < 128 && v->Q.y >= 0 && v->Q.y < 128);
#ifdef ZELTRA_HAVE_FACES
        // The very pairs the face layer suggests (and the batch tool writes),
        // each with its region's parameters, not the frame's for new pairs.
        const faces::FaceModel model(faces::DefaultFaceModelPath());
        // A reference to the live project. The direct call below therefore works on the pictures
        // as the window loaded them, not on the files.
        const Project& p = c->Model();
        const faces::FacePairSuggestion s =
            faces::SuggestFacePairs(model, {*p.StartBmp, p.ImgWidth, p.ImgHeight, "s"},
                                    {*p.EndBmp, p.ImgWidth, p.ImgHeight, "e"});
        // Starts as null, the empty list, and is then filled by AddSuggestedPairs. This list
        // belongs to the test and has to be freed here.
        RadaVektoru* expected = nullptr;
        faces::AddSuggestedPairs(s.pairs, expected);
        // Both lists are copied into plain values first, so the expected list can be freed before
        // the comparisons: a failing QCOMPARE returns from the function and would skip the
        // cleanup.
        const std::vector<PairValues> want = AllPairValues(expected), got = AllPairValues(p.Pairs);
        FreePairList(expected);
        // Must come before the loop, which indexes both vectors with the same k.
        QCOMPARE(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            QCOMPARE(got[k].start.P, want[k].start.P);
            QCOMPARE(got[k].end.Q, want[k].end.Q);
            QCOMPARE(got[k].A, want[k].A);
            QCOMPARE(got[k].B, want[k].B);
            QCOMPARE(got[k].P, want[k].P);
        }
#endif
        // One Undo must take away all n pairs, and one Redo below must bring all n back.
        c->Undo();
        QCOMPARE(pairCount(c), 0);
        QCOMPARE(f.form->StatusText(), QString());  // the count went with the pairs
        QCOMPARE(f.form->RedoItem->text(), QString::fromUtf8("Znovu: přidání párů z obličejů"));
        c->Redo();
        QCOMPARE(pairCount(c), n);
    }

    void suggestedPairsAreDrawnOnlyWhileTheLinesAreShown() {
        const QString mirror = f.dir.filePath("mirror.bmp");
        QVERIFY(QImage(ZELTRA_TEST_PORTRAIT).mirrored(true, false).save(mirror));
        f.project();
        // Switched off before the project under test exists, so its window has to follow the
        // button's state from the start.
        f.form->VykresliButton->click();  // up
        TMDIChild* c = suggestFor(ZELTRA_TEST_PORTRAIT, mirror);
        // Taken after both pictures are loaded but before the wait, so it shows them without any
        // suggested line.
        const QImage clean = c->Im_Poc_Obr->Picture().copy();
        QTRY_VERIFY_WITH_TIMEOUT(!c->SuggestingPairs(), 120000);
        // Without this the next comparison would also pass if nothing had been suggested.
        QVERIFY(pairCount(c) > 0);
        QCOMPARE(c->Im_Poc_Obr->Picture(), clean);
        f.form->VykresliButton->click();  // down
        // The pairs were in the list all along; the button alone must be enough to draw them, with
        // no reload.
        QVERIFY(c->Im_Poc_Obr->Picture() != clean);
    }

    void aViewZoomedInOnAFacePicksIt() {
        // Two faces, the larger on the right.
        QImage canvas(500, 300, QImage::Format_RGB32);
        canvas.fill(QColor(128, 128, 128));
        const QImage portrait(ZELTRA_TEST_PORTRAIT);
        {
            QPainter paint(&canvas);
            // The small face's picture covers x from 30 to 158, the large one from 220 to 476. The
            // gap between them is what the bounds on the pairs rely on.
            paint.drawImage(30, 100, portrait);
            paint.drawImage(QRect(220, 20, 256, 256), portrait);
        }
        const QString two = f.dir.filePath("two.bmp");
        QVERIFY(canvas.save(two));
        TMDIChild* c = f.project();
        f.dialogs->paths.enqueue(two);
        // One load is enough: the checks below count on the end side showing the same two faces.
        f.form->NacPocObrClick();
        // Zoomed in on the small face of the start view; the end view is
        // out of sight, so its largest face is taken.
        c->SetZoom(4);
        // At zoom 4 a picture point lies at four times its coordinates in the view. (95,165) is
        // about the middle of the small portrait, 30 + 64 and 100 + 64. ensureVisible wants
        // coordinates of the scrolled widget, hence mapTo.
        const QPoint at = c->Im_Poc_Obr->mapTo(c->Area()->widget(), QPoint(95 * 4, 165 * 4));
        c->Area()->ensureVisible(at.x(), at.y(), 40, 40);
        // Checks the set-up: the visible part must end before x = 300, inside the large portrait,
        // so that the large face is not fully in sight.
        QVERIFY(c->Im_Poc_Obr->visibleRegion().boundingRect().right() < 300 * 4);
        f.form->FacePairsItem->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!c->SuggestingPairs(), 120000);
        QVERIFY2(f.dialogs->notices.isEmpty(), qPrintable(f.dialogs->notices.join("\n")));
        int moving = 0;
        for (const RadaVektoru* r = c->Model().Pairs; r; r = r->Next) {
            // A pair with two equal lines moves nothing and could never meet both bounds below,
            // which want the start left of 200 and the end right of 220.
            if (r->StartVec.P == r->EndVec.P && r->StartVec.Q == r->EndVec.Q) continue;
            ++moving;
            QVERIFY(std::max(r->StartVec.P.x, r->StartVec.Q.x) < 200);
            QVERIFY(std::min(r->EndVec.P.x, r->EndVec.Q.x) > 220);
        }
        // Makes sure that the loop really tested pairs: with none moving, the bounds would hold
        // for nothing.
        QVERIFY(moving >= 37);
        // The one face twice as wide as the other: the user was asked to lay
        // the end picture by its face first, said no, and the status advises
        // it.
        QCOMPARE(f.dialogs->questions.size(), 1);
        // 256 / 128 gives the ratio 2.0, written with a decimal comma in the Czech text.
        QVERIFY2(f.dialogs->questions.front().startsWith(QString::fromUtf8(
                     "Obličeje se liší velikostí (2,0×): páry čar mezi nimi by snímky uvnitř "
                     "obličeje přehnuly.\nZarovnat nejdřív koncový obrázek podle obličejů")),
                 qPrintable(f.dialogs->questions.front()));
        QVERIFY2(f.form->StatusText().endsWith(QString::fromUtf8(
                     ". Obličeje se liší velikostí (2,0×): snímky se mohou uvnitř obličeje "
                     "přehnout; zarovnejte nejdřív koncový obrázek podle obličejů.")),
                 qPrintable(f.form->StatusText()));
    }

    void facesOfVeryDifferentSizesAreLaidFirstWhenTheUserSaysSo() {
        // The portrait on a grey canvas, and twice as large on another.
        const QImage portrait(ZELTRA_TEST_PORTRAIT);
        // Paints the portrait at (40,30) in the given scale. Even doubled to 256 pixels it ends at
        // x = 296 and y = 286, inside the 360 by 360 canvas.
        const auto placed = [&](int scale, const QString& name) {
            QImage canvas(360, 360, QImage::Format_RGB32);
            canvas.fill(QColor(128, 128, 128));
            QPainter paint(&canvas);
            paint.drawImage(QRect(40, 30, scale * portrait.width(), scale * portrait.height()),
                            portrait);
            // The painter would otherwise live until after the return expression, and the canvas
            // would be saved while still being painted on.
            paint.end();
            const QString path = f.dir.filePath(name);
            // A failed save is passed out as an empty string, because QVERIFY returns without a
            // value and cannot be used in a lambda that returns one. The caller checks both names.
            return canvas.save(path) ? path : QString();
        };
        const QString small = placed(1, "small.bmp"), big = placed(2, "big.bmp");
        QVERIFY(!small.isEmpty() && !big.isEmpty());
        // The yes to the question about laying the picture first; it must be queued before the
        // suggestion starts.
        f.dialogs->confirmations.enqueue(true);
        TMDIChild* c = suggestFor(small, big);
        const QString done = QString::fromUtf8(
            "Koncový obrázek zarovnán podle obličejů. Přidáno "
            "párů z obličejů: ");
        // Waits for the final text, which names both the laid picture and the added pairs, so
        // neither stage can still be under way. On a timeout the status, questions and notices are
        // printed together.
        QTRY_VERIFY2_WITH_TIMEOUT(
            f.form->StatusText().startsWith(done),
            qPrintable(f.form->StatusText() + " | " + f.dialogs->questions.join(" | ") + " | " +
                       f.dialogs->notices.join(" | ")),
            60000);
        QVERIFY2(f.dialogs->notices.isEmpty(), qPrintable(f.dialogs->notices.join("\n")));
        QCOMPARE(f.dialogs->questions.size(), 1);
        QCOMPARE(f.form->StatusText(), done + QString::number(pairCount(c)));
        // Laid, the face is the start's own: the pairs hardly move it.
        double moved = 0;
        const int n = pairCount(c);
        // Also keeps the average below from dividing by zero.
        QVERIFY(n >= 50);
        for (const RadaVektoru* r = c->Model().Pairs; r; r = r->Next)
            moved += std::hypot(r->StartVec.P.x - r->EndVec.P.x, r->StartVec.P.y - r->EndVec.P.y);
        // Average way of the P ends, in pixels. Without the laying, a point 64 pixels into the
        // portrait both ways would go from (104,94) to (168,158), a way of about 90, so a limit of
        // 2 shows clearly that the picture was laid.
        QVERIFY2(moved / n < 2, qPrintable(QString::number(moved / n)));
        // Two steps: the pairs, then the picture.
        const std::vector<std::uint8_t> laid = c->Model().EndBmp->Vector();
        QCOMPARE(f.form->UndoItem->text(), QString::fromUtf8("Zpět: přidání párů z obličejů"));
        // Steps are undone newest first: the pairs go, and the laid picture stays until the second
        // Undo.
        c->Undo();
        QCOMPARE(pairCount(c), 0);
        QCOMPARE(f.form->UndoItem->text(),
                 QString::fromUtf8("Zpět: zarovnání koncového obrázku podle obličejů"));
        c->Undo();
        QVERIFY(c->Model().EndBmp->Vector() != laid);
    }

    void noFaceOrAFaceInOnePictureChangesNothing() {
        // The same 128 by 128 size as the portrait, so the missing face is the only thing that can
        // stop the suggestion.
        const QString flat = f.writeBmp("flat.bmp", 128, 128);
        TMDIChild* c = suggestFor(ZELTRA_TEST_PORTRAIT, flat);
        QTRY_VERIFY_WITH_TIMEOUT(!c->SuggestingPairs(), 120000);
        QCOMPARE(f.dialogs->notices,
                 QStringList{"Na koncovém obrázku nebyl nalezen žádný obličej. Páry nebyly "
                             "přidány."});
        QCOMPARE(pairCount(c), 0);

        // Notices pile up in the fixture; without clearing, the next comparison would see the
        // first message too.
        f.dialogs->notices.clear();
        TMDIChild* none = suggestFor(flat, flat);
        QTRY_VERIFY_WITH_TIMEOUT(!none->SuggestingPairs(), 120000);
        QCOMPARE(f.dialogs->notices,
                 QStringList{"Na žádném z obrázků nebyl nalezen obličej. Páry nebyly přidány."});
        QCOMPARE(pairCount(none), 0);
    }
    // The pair check finds the faces again on the t = 1/2 frame and on the
    // warp: a portrait and its mirror image morph with a small error.
    void thePairCheckMeasuresTheLandmarkErrors() {
        const QString mirror = f.dir.filePath("mirror.bmp");
        QVERIFY(QImage(ZELTRA_TEST_PORTRAIT).mirrored(true, false).save(mirror));
        TMDIChild* c = suggestFor(ZELTRA_TEST_PORTRAIT, mirror);
        QTRY_VERIFY_WITH_TIMEOUT(!c->SuggestingPairs(), 120000);
        // Started only after the suggestion has ended, since the check measures the pairs then in
        // the list.
        f.form->KontrolaParu->trigger();
        // The check reports through a notice, so the arrival of one marks its end.
        QTRY_VERIFY_WITH_TIMEOUT(!f.dialogs->notices.isEmpty(), 120000);
        const QStringList lines = f.dialogs->notices.front().split('\n');
        QCOMPARE(lines.size(), 6);
        // Takes the number at the end of a line, with exactly two decimals: " 1.25 px" gives 1.25.
        // The $ keeps it from matching a number in the middle of the sentence.
        const QRegularExpression error(" (\\d+\\.\\d\\d) px$");
        // Counted from 0, these are the last two of the six lines, the ones about the face points.
        for (int k : {4, 5}) {
            const QRegularExpressionMatch m = error.match(lines[k]);
            QVERIFY2(m.hasMatch(), qPrintable(lines[k]));
            QVERIFY2(m.captured(1).toDouble() < 3, qPrintable(lines[k]));
        }
        QVERIFY(
            lines[4].startsWith("Chyba bodů obličeje ve snímku t = 0.5 (proti průměru obou "
                                "obličejů): "));
        QVERIFY(
            lines[5].startsWith("Chyba bodů obličeje počátečního obrázku deformovaného na "
                                "koncové čáry (proti koncovému obličeji): "));
    }

    // An end picture of another size laid by its face (the fit question's
    // "Podle obličejů"), and the project's own end picture laid by the
    // menu's item, each as one step that can be undone; without a face
    // nothing changes.
    void theEndPictureIsLaidByItsFace() {
        QImage canvas(360, 300, QImage::Format_RGB32);
        canvas.fill(QColor(128, 128, 128));
        {
            QPainter paint(&canvas);
            paint.drawImage(QRect(70, 30, 256, 256), QImage(ZELTRA_TEST_PORTRAIT));
        }
        const QString big = f.dir.filePath("big.bmp");
        QVERIFY(canvas.save(big));
        TMDIChild* c = f.project();
        // The start picture goes in first and fixes the project's size at 128 by 128, so the 360
        // by 300 end picture does not fit and the fit question comes up.
        f.dialogs->paths.enqueue(ZELTRA_TEST_PORTRAIT);
        f.form->NacPocObrClick();
        // The answer to that question, queued before the load that asks it.
        f.dialogs->fits.enqueue(Fit::Faces);
        f.dialogs->paths.enqueue(big);
        f.form->NacKonObrClick();
        QVERIFY(f.dialogs->questions.back().contains(
            QString::fromUtf8("\nPodle obličejů: zmenšit nebo zvětšit, otočit a posunout")));
        // The flag covers the laying by faces as well, although its name speaks of pairs.
        QTRY_VERIFY_WITH_TIMEOUT(!c->SuggestingPairs(), 120000);
        QVERIFY2(f.dialogs->notices.isEmpty(), qPrintable(f.dialogs->notices.join("\n")));
        QCOMPARE(f.form->StatusText(),
                 QString::fromUtf8("Koncový obrázek zarovnán podle obličejů."));
        // The step is named after the loading: laying the picture is part of it and adds no step
        // of its own.
        QCOMPARE(f.form->UndoItem->text(), QString::fromUtf8("Zpět: načtení koncového obrázku"));
        const Project& p = c->Model();
#ifdef ZELTRA_HAVE_FACES
        // The face layer's map of the picture as read, placed by the engine.
        const faces::FaceModel model(faces::DefaultFaceModelPath());
        // Gives the end picture as it should look after laying: the map between the faces is found
        // first, then the engine places the picture in the project's size. Width and height are
        // read from the picture's own header, because it may differ in size from the project.
        const auto laid = [&](const MemoryStream& end) {
            const faces::FaceFit fit = faces::FitByFaces(
                model, {*p.StartBmp, p.ImgWidth, p.ImgHeight, "s"},
                {end, end.ReadInt32At(kOffWidth), end.ReadInt32At(kOffHeight), "e"});
            return PlacePicture(end, p.ImgWidth, p.ImgHeight, fit.startToEnd);
        };
        // Starts from the file, since the project no longer holds the picture as it was read.
        MemoryStream expected = laid(LoadPictureWithAlpha(big.toStdString()).picture);
        QVERIFY(p.EndBmp->Vector() == expected.Vector());
#endif

        // The same size: laid by the menu's item.
        const QString mirror = f.dir.filePath("mirror.bmp");
        QVERIFY(QImage(ZELTRA_TEST_PORTRAIT).mirrored(true, false).save(mirror));
        f.dialogs->paths.enqueue(mirror);
        f.form->NacKonObrClick();
        // The bytes before laying, kept both as input for the expected result and as what Undo
        // must bring back.
        const std::vector<std::uint8_t> loaded = p.EndBmp->Vector();
        f.form->FaceFitItem->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!c->SuggestingPairs(), 120000);
        QVERIFY2(f.dialogs->notices.isEmpty(), qPrintable(f.dialogs->notices.join("\n")));
        QCOMPARE(f.form->UndoItem->text(),
                 QString::fromUtf8("Zpět: zarovnání koncového obrázku podle obličejů"));
        QVERIFY(p.EndBmp->Vector() != loaded);
#ifdef ZELTRA_HAVE_FACES
        QVERIFY(p.EndBmp->Vector() ==
                laid(MemoryStream(std::vector<std::uint8_t>(loaded))).Vector());
#endif
        c->Undo();
        QVERIFY(p.EndBmp->Vector() == loaded);

        const QString flat = f.writeBmp("flat.bmp", 128, 128);
        f.dialogs->paths.enqueue(flat);
        f.form->NacKonObrClick();
        const std::vector<std::uint8_t> plain = p.EndBmp->Vector();
        // If the failed attempt had added a step, the text of the undo item would have changed.
        const QString undo = f.form->UndoItem->text();
        f.form->FaceFitItem->trigger();
        // The notices were empty until now, so the first to arrive belongs to this attempt.
        QTRY_VERIFY_WITH_TIMEOUT(!f.dialogs->notices.isEmpty(), 120000);
        QCOMPARE(f.dialogs->notices,
                 QStringList{QString::fromUtf8("Na koncovém obrázku nebyl nalezen žádný obličej. "
                                               "Koncový obrázek nebyl zarovnán.")});
        // Without a face the picture must stay the same byte for byte.
        QVERIFY(p.EndBmp->Vector() == plain);
        QCOMPARE(f.form->UndoItem->text(), undo);
    }
};

// Makes main() with the application object; the generated .moc include below it belongs to the
// Q_OBJECT class declared in this .cpp file.
QTEST_MAIN(TestFacePairs)
#include "test_facepairs.moc"
