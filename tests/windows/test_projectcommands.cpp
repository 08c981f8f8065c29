// Vector file and rotation commands as the windows run them.

#include <QImage>

#include "model/bmpimage.h"
#include "model/vectorfile.h"
#include "tests/windows/guifixture.h"

using namespace zeltra;

// Runs the vector file, rotation and mirror commands through the real main form and project
// windows, with the file dialogs replaced by a queue of answers. A test enqueues a path before it
// triggers a command, because the command takes its file name from that queue, and messages meant
// for the user are collected in a list of errors. Results are read from three places: the model's
// pair list, the pixels of the two views and the files on disk. The form's commands act on the
// window created last.
class TestProjectCommands : public QObject {
    Q_OBJECT
    test::GuiFixture f;
    // The colour the pair lines are expected to have. A pixel on a line tells whether the pairs
    // were drawn, so the sample points are chosen between a pair's end points.
    const QRgb green = qRgb(0, 255, 0);

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void savedPairsLoadBackInReverseAndAreDrawnWhenShown() {
        TMDIChild* a = f.project(40, 20);
        test::GuiFixture::addPair(a, {1, 2}, {30, 2});
        test::GuiFixture::addPair(a, {1, 12}, {30, 12})->ParamA = 7.25f;
        const QString path = f.dir.filePath("pairs.vek");
        f.dialogs->paths.enqueue(path);
        f.form->UlozeniVektoruClick();
        // A record takes 44 bytes and the file has no header, so two pairs make 88.
        QCOMPARE(QFileInfo(path).size(), 88);

        TMDIChild* b = f.project(40, 20);
        f.dialogs->paths.enqueue(path);
        f.form->NacteniVektoruClick();
        QVERIFY(f.dialogs->errors.isEmpty());
        QCOMPARE(CountPairs(b->Model().Pairs), 2);
        // Loading pushes each record in front of the list, so the last record of the file becomes
        // the head.
        QCOMPARE(b->Model().Pairs->StartVec.P.y, 2.0f);  // reverse order of the file
        QCOMPARE(b->Model().Pairs->Next->ParamA, 7.25f);
        QCOMPARE(b->Im_Poc_Obr->Picture().pixel(15, 2), green);
        QCOMPARE(b->Im_Kon_Obr->Picture().pixel(15, 12), green);
    }

    // The toggle starts down, so the first click hides the lines and the second shows them. The
    // load still fills the model in between.
    void withTheToggleUpALoadDrawsNothing() {
        TMDIChild* c = f.project(40, 20);
        RadaVektoru* head = nullptr;
        PushPair(head, vektor({1, 5}, {30, 5}), vektor({1, 5}, {30, 5}));
        const QString path = f.dir.filePath("one.vek");
        SaveVectorFile(path.toStdString(), head);
        FreePairList(head);
        f.form->VykresliButton->click();  // up
        f.dialogs->paths.enqueue(path);
        f.form->NacteniVektoruClick();
        QCOMPARE(CountPairs(c->Model().Pairs), 1);
        QVERIFY(c->Im_Poc_Obr->Picture().pixel(15, 5) != green);
        f.form->VykresliButton->click();  // down shows them
        QCOMPARE(c->Im_Poc_Obr->Picture().pixel(15, 5), green);
    }

    void aTruncatedFileKeepsTheWholeRecordsAndSaysSo() {
        TMDIChild* c = f.project(40, 20);
        RadaVektoru* head = nullptr;
        PushPair(head, vektor({1, 5}, {30, 5}), vektor({1, 5}, {30, 5}));
        auto bytes = SerializePairs(head);
        FreePairList(head);
        // One record is 44 bytes; the 20 added zeros are too few for a second one.
        bytes.resize(bytes.size() + 20, 0);  // 64 bytes: one record and a tail
        test::WriteFile(f.dir.filePath("cut.vek").toStdString(), bytes);
        f.dialogs->paths.enqueue(f.dir.filePath("cut.vek"));
        f.form->NacteniVektoruClick();
        QCOMPARE(f.dialogs->errors, QStringList{"Stream read error"});
        QCOMPARE(CountPairs(c->Model().Pairs), 1);
        // The display is not redrawn after the failure.
        QVERIFY(c->Im_Poc_Obr->Picture().pixel(15, 5) != green);
    }

    void savingToAMissingFolderKeepsNothingAndSaysSo() {
        TMDIChild* c = f.project(40, 20);
        test::GuiFixture::addPair(c, {1, 5}, {30, 5});
        const QString path = f.dir.filePath("none/x.vek");
        f.dialogs->paths.enqueue(path);
        f.form->UlozeniVektoruClick();
        QCOMPARE(f.dialogs->errors,
                 QStringList{"Cannot create file " + path + ": no such file or directory"});
    }

    void rotationTurnsImagesPairsAndWindow() {
        TMDIChild* c = f.project(100, 50);
        test::GuiFixture::addPair(c, {10, 20}, {60, 20});
        f.form->VykresliButton->click();  // up: a rotation draws the pairs all the same
        const QImage before = c->Im_Poc_Obr->Picture().copy();
        c->RotacePo90Click();
        QCOMPARE(c->Model().ImgWidth, 50);
        QCOMPARE(c->Model().ImgHeight, 100);
        // Two views 50 wide and 30 of margins give 130; 100 high and 20 of margins give 120. The
        // end view starts at 50 + 20 = 70.
        QCOMPARE(c->size(), QSize(130, 120));
        QCOMPARE(c->Im_Kon_Obr->geometry(), QRect(70, 10, 50, 100));
        // Old pixel (X, Y) = new pixel (H - 1 - Y, X).
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(49 - 3, 7), before.pixel(7, 3));
        // The pair turned with the picture and is drawn: (10, 20) -> (30, 10).
        QCOMPARE(c->Model().Pairs->StartVec.P, souradnice(30, 10));
        // The turned line runs down x = 30 from y = 10 to y = 60. Points turn to (H - Y, X), so 50
        // - 20 = 30, without the -1 that pixels have.
        QCOMPARE(c->Im_Poc_Obr->Picture().pixel(30, 30), green);

        // 50 wide: rows of 150 bytes in the buffer, padded when saved.
        const QString out = f.dir.filePath("turned.bmp");
        f.dialogs->paths.enqueue(out);
        f.form->FileSaveAsItem->trigger();
        QVERIFY(f.dialogs->errors.isEmpty());
        QImage saved(out);
        QCOMPARE(saved.size(), QSize(50, 100));
        c->ReloadViews();  // the view without lines
        // QImage equality also compares the formats, so the saved file is brought to the view's
        // format first.
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), c->Im_Kon_Obr->Picture());

        c->RotaceProti90Click();
        QCOMPARE(c->Model().ImgWidth, 100);
        c->ReloadViews();
        QCOMPARE(c->Im_Poc_Obr->Picture(), before);
    }

    void transformsWithoutImagesDoNothing() {
        TMDIChild* c = f.project();
        test::GuiFixture::addPair(c, {10, 20}, {60, 20});
        c->RotacePo90Click();
        c->HorizontallyClick();
        QCOMPARE(c->Model().Pairs->StartVec.P, souradnice(10, 20));
        QCOMPARE(c->size(), QSize(230, 120));
    }
};

QTEST_MAIN(TestProjectCommands)
#include "test_projectcommands.moc"
