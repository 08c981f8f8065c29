// Whole projects in the windows: saving and opening a project file, a
// missing picture, recent projects, dropped files and command-line files.

#include <QDropEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>
#include <filesystem>

#include "model/bmpimage.h"
#include "model/projectfile.h"
#include "model/vectorfile.h"
#include "tests/windows/guifixture.h"
#include "windows/droppedfiles.h"
#include "windows/recentprojects.h"

using namespace zeltra;

// Takes projects through a full round in the real windows: written to a file, opened again, and
// compared with what was saved. The same windows are also fed by drops, by the recent projects
// menu and by lists of files as from the command line. File names travel as byte strings wherever
// a name need not be UTF-8, and become QString just for dialogs and display. Tests queue the
// dialog answers first, then trigger the command, then look at the model, the views, the collected
// errors and the recent list. That list is shared by the tests, so it is emptied before each of
// them.
class TestProjectFiles : public QObject {
    Q_OBJECT
    test::GuiFixture f;

    // Copies a picture buffer so that QCOMPARE can compare contents. A null buffer gives an empty
    // vector, so two missing pictures compare equal.
    static std::vector<std::uint8_t> bytes(const std::unique_ptr<MemoryStream>& b) {
        return b ? std::vector<std::uint8_t>(b->Bytes().begin(), b->Bytes().end())
                 : std::vector<std::uint8_t>{};
    }
    QString writeEnd(const QString& name, int w, int h) {
        // Another picture of the same size: the coordinate picture mirrored.
        std::vector<std::uint8_t> b = test::CoordinateBmp(w, h);
        // Reversing the bytes turns the picture by 180 degrees and also swaps red and blue in each
        // pixel. The header stays, so size and format are unchanged. At 40 pixels a row is 120
        // bytes, a multiple of four, so no padding ends up in front of the pixels.
        std::reverse(b.begin() + kBmpHeaderSize, b.end());
        const QString path = f.dir.filePath(name);
        test::WriteFile(path.toStdString(), b);
        return path;
    }
    // Sends the two events straight to the widget, the drag enter first, because a real drop has
    // to be accepted on entry. sendEvent returns after the handling, so the mime data may live on
    // the stack. A failed QVERIFY leaves this helper alone, not the test that called it.
    void drop(QWidget* target, const QStringList& files) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& file : files) urls.append(QUrl::fromLocalFile(file));
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    }

    // A drop as a file manager makes it: the names' bytes percent-encoded.
    void dropBytes(QWidget* target, const std::vector<std::string>& files) {
        QByteArray list;
        for (const std::string& file : files)
            list += "file://" + QByteArray::fromStdString(file).toPercentEncoding("/") + "\r\n";
        QMimeData mime;
        mime.setData("text/uri-list", list);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    }
    // In a folder named with `name`: a project "p-<name>.zeltra" with two
    // pairs over "s.bmp" and "e.bmp" beside it (named relative to the
    // folder), a picture "pic-<name>.bmp" and a vector file "v-<name>.vek".
    struct OddNames {
        // Full paths, kept as std::string so that the bytes of the name stay exactly as given.
        std::string folder, project, start, end, picture, vectors;
    };
    // Writes everything with the std::string functions, never through QString, so the names on
    // disk have the very bytes of the argument. The project and the vector file hold different
    // numbers of pairs, two and one, which lets a test see which of them reached a window.
    OddNames writeOddNames(const std::string& name) {
        OddNames n;
        n.folder = f.dir.path().toStdString() + "/d-" + name;
        std::filesystem::create_directory(n.folder);
        n.start = n.folder + "/s.bmp";
        n.end = n.folder + "/e.bmp";
        test::WriteFile(n.start, test::CoordinateBmp(40, 20));
        std::vector<std::uint8_t> mirrored = test::CoordinateBmp(40, 20);
        std::reverse(mirrored.begin() + kBmpHeaderSize, mirrored.end());
        test::WriteFile(n.end, mirrored);
        ProjectFileData data;
        data.startPicture = n.start;
        data.endPicture = n.end;
        PairValues p;
        p.start = p.end = vektor({1, 2}, {30, 4});
        data.pairs = {p, p};
        // Marks the first pair, so that the order after opening can be checked: it should be the
        // head of the list.
        data.pairs[0].A = 9;
        n.project = n.folder + "/p-" + name + ".zeltra";
        SaveProjectFile(n.project, data);
        n.picture = n.folder + "/pic-" + name + ".bmp";
        test::WriteFile(n.picture, test::CoordinateBmp(32, 10));
        RadaVektoru* head = nullptr;
        PushPair(head, vektor({1, 5}, {20, 5}), vektor({1, 5}, {20, 5}));
        n.vectors = n.folder + "/v-" + name + ".vek";
        SaveVectorFile(n.vectors, head);
        // PushPair builds a list that belongs to the caller, so it is freed here once the file is
        // written.
        FreePairList(head);
        return n;
    }
    // The window holding the project of `file`, or null.
    TMDIChild* windowOf(const std::string& file) {
        // Paths are compared byte for byte, so a name that differs only in its undecodable bytes
        // is not found.
        for (int i = 0; i < f.form->ChildCount(); ++i)
            if (f.form->Child(i)->ProjectPath() == file) return f.form->Child(i);
        return nullptr;
    }

private slots:
    // Runs once, before the first test. Test mode makes QStandardPaths give separate test
    // locations instead of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        f.start();
        // Several tests compare the whole recent list or its length, so entries left by an earlier
        // test or data row would make them fail.
        for (const std::string& p : RecentProjects::List()) RecentProjects::Remove(p);
    }
    void cleanup() {
        // The loop below still reads the path of f.dir, so stopping the fixture must not remove
        // the folder. The prefix "d-" is the one writeOddNames gives its folders.
        f.stop();
        // The temporary folder cannot remove names that are not UTF-8.
        for (const auto& entry : std::filesystem::directory_iterator(f.dir.path().toStdString()))
            if (entry.path().filename().string().starts_with("d-"))
                std::filesystem::remove_all(entry.path());
    }

    void aSavedProjectOpensAsItWas() {
        TMDIChild* a = f.project(40, 20);
        f.dialogs->paths.enqueue(writeEnd("end.bmp", 40, 20));
        f.form->NacKonObrClick();
        // The values are picked to show any loss in the file. Negative zero equals zero as a
        // number but differs in its bytes, and 7.1 has no exact binary form, so it comes back only
        // if enough digits are written.
        test::GuiFixture::addPair(a, {1.25f, 2}, {30, 2.5f})->ParamB = -0.0f;
        test::GuiFixture::addPair(a, {1, 12}, {30, 12})->ParamA = 7.1f;
        f.form->ParamA = 3.5f;
        const QString path = f.dir.filePath("p.zeltra");
        f.dialogs->paths.enqueue(path);
        f.form->SaveProjectItemClick();
        QVERIFY2(f.dialogs->errors.isEmpty(), qPrintable(f.dialogs->errors.join("\n")));
        QVERIFY(!a->HasUnsavedPairs());
        QCOMPARE(a->ProjectPath(), path.toStdString());

        // Changed after the save, so that finding 3.5 again below proves the value came from the
        // file.
        f.form->ParamA = 20;
        f.dialogs->paths.enqueue(path);
        f.form->OpenProjectItemClick();
        QVERIFY2(f.dialogs->errors.isEmpty(), qPrintable(f.dialogs->errors.join("\n")));
        QCOMPARE(f.form->ChildCount(), 2);
        TMDIChild* b = f.form->ActiveChild();
        QVERIFY(b != a);
        // Comparing the serialized bytes covers the order too: a project keeps the order of its
        // pairs, while loading a vector file reverses it.
        QCOMPARE(SerializePairs(b->Model().Pairs), SerializePairs(a->Model().Pairs));
        QCOMPARE(bytes(b->Model().StartBmp), bytes(a->Model().StartBmp));
        QCOMPARE(bytes(b->Model().EndBmp), bytes(a->Model().EndBmp));
        QCOMPARE(b->Im_Kon_Obr->size(), QSize(40, 20));
        QCOMPARE(b->Model().Mode, emEnter);
        QCOMPARE(f.form->ParamA, 3.5f);
        QVERIFY(!b->HasUnsavedPairs());
        // Opening a project leaves no step to undo.
        QVERIFY(!f.form->UndoItem->isEnabled());
        // The pairs are drawn on the pictures.
        QCOMPARE(b->Im_Poc_Obr->Picture().pixel(15, 12), qRgb(0, 255, 0));
        // The path was both saved and opened, yet it is listed once.
        QCOMPARE(RecentProjects::List(), std::vector{path.toStdString()});
        // Default output settings are left out of the file.
        QVERIFY(!LoadProjectFile(path.toStdString()).output);
        QCOMPARE(b->Model().Output, OutputSettings{});
    }

    // The project's output settings go into its file and come back with it.
    void theOutputSettingsAreSavedWithTheProject() {
        TMDIChild* a = f.project(8, 4);
        OutputSettings s;
        s.edges = Edges::Extend;
        s.sampling = Sampling::Bilinear;
        s.frameFormat = FrameFormat::Png;
        s.fps = 12;
        s.bounce = true;
        a->Model().Output = s;
        const QString path = f.dir.filePath("s.zeltra");
        f.dialogs->paths.enqueue(path);
        f.form->SaveProjectItemClick();
        // Compared as an optional, so a file without output settings fails here as well as one
        // with wrong values.
        QCOMPARE(LoadProjectFile(path.toStdString()).output, std::optional<OutputSettings>(s));
        // The file is still open in the first window; opening it again makes another window and
        // does not switch to the old one.
        f.form->OpenProject(path.toStdString());
        QVERIFY(f.form->ActiveChild() != a);
        QCOMPARE(f.form->ActiveChild()->Model().Output, s);
    }

    void aMissingStartPictureOpensNothingAndAMissingEndIsTold_data() {
        QTest::addColumn<bool>("startThere");
        QTest::addColumn<bool>("endThere");
        QTest::addColumn<bool>("opened");
        QTest::newRow("start missing") << false << true << false;
        QTest::newRow("end missing") << true << false << true;
    }
    // Both rows expect exactly one error, and it names the missing file. Only the project that
    // could be opened enters the recent list.
    void aMissingStartPictureOpensNothingAndAMissingEndIsTold() {
        QFETCH(bool, startThere);
        QFETCH(bool, endThere);
        QFETCH(bool, opened);
        ProjectFileData data;
        data.startPicture =
            (startThere ? f.writeBmp("s.bmp", 40, 20) : f.dir.filePath("gone.bmp")).toStdString();
        data.endPicture =
            (endThere ? writeEnd("e.bmp", 40, 20) : f.dir.filePath("gone.bmp")).toStdString();
        PairValues p;
        p.start = p.end = vektor({1, 2}, {3, 4});
        p.A = 5;
        data.pairs = {p, p};
        const QString path = f.dir.filePath("m.zeltra");
        SaveProjectFile(path.toStdString(), data);
        f.form->OpenProject(path.toStdString());
        QCOMPARE(f.dialogs->errors.size(), 1);
        QVERIFY2(f.dialogs->errors[0].contains(f.dir.filePath("gone.bmp")),
                 qPrintable(f.dialogs->errors[0]));
        QCOMPARE(f.form->ChildCount(), opened ? 1 : 0);
        QCOMPARE(RecentProjects::List().size(), opened ? 1 : 0);
        // Without a window there is no model to look at.
        if (!opened) return;
        TMDIChild* c = f.form->ActiveChild();
        QCOMPARE(CountPairs(c->Model().Pairs), 2);
        QCOMPARE(c->Model().Mode, emEnter);
        // The start picture stands in for the missing end picture.
        QCOMPARE(bytes(c->Model().EndBmp), bytes(c->Model().StartBmp));
    }

    void anOpenedProjectShowsItsLinesOnlyWhileTheToggleIsDown() {
        f.project();                      // the toggle is there while a window is
        f.form->VykresliButton->click();  // up
        ProjectFileData data;
        data.startPicture = data.endPicture = f.writeBmp("t.bmp", 40, 20).toStdString();
        PairValues p;
        p.start = p.end = vektor({2, 10}, {30, 10});
        data.pairs = {p};
        const QString path = f.dir.filePath("t.zeltra");
        SaveProjectFile(path.toStdString(), data);
        f.form->OpenProject(path.toStdString());
        TMDIChild* c = f.form->ActiveChild();
        QCOMPARE(CountPairs(c->Model().Pairs), 1);
        const QRgb green = qRgb(0, 255, 0);
        // The pair runs along y = 10 from x = 2 to x = 30, so x = 20 is on the line in both views.
        QVERIFY(c->Im_Poc_Obr->Picture().pixel(20, 10) != green);
        QVERIFY(c->Im_Kon_Obr->Picture().pixel(20, 10) != green);
        f.form->VykresliButton->click();  // down
        QCOMPARE(c->Im_Poc_Obr->Picture().pixel(20, 10), green);
        QCOMPARE(c->Im_Kon_Obr->Picture().pixel(20, 10), green);
    }

    void aDamagedProjectOpensNothingAndSaysWhy() {
        const QString path = f.dir.filePath("bad.zeltra");
        // The two bytes form an empty object, so what is refused is the absent version and not the
        // syntax.
        test::WriteFile(path.toStdString(), {'{', '}'});
        f.form->OpenProject(path.toStdString());
        QCOMPARE(f.dialogs->errors, QStringList{"Cannot open project " + path +
                                                ": not a project file (no \"zeltra\" version)"});
        QCOMPARE(f.form->ChildCount(), 0);
    }

    void aRecentProjectThatIsGoneIsRemovedWithANotice() {
        const QString path = f.dir.filePath("old.zeltra");
        SaveProjectFile(path.toStdString(), ProjectFileData{});
        // The file exists when it is added and is deleted afterwards, so the list holds an entry
        // that has gone stale.
        RecentProjects::Add(path.toStdString());
        QFile::remove(path);
        // The menu is brought up to date when it is about to show, so the signal is emitted here
        // in place of opening the menu.
        emit f.form->RecentProjectsMenu->aboutToShow();
        const QList<QAction*> items = f.form->RecentProjectsMenu->actions();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0]->text(), path);
        items[0]->trigger();
        // A vanished project is told as a notice, not as an error, and its entry leaves the list.
        QCOMPARE(f.dialogs->notices.size(), 1);
        QVERIFY(f.dialogs->notices[0].contains(path));
        QVERIFY(RecentProjects::List().empty());
        QCOMPARE(f.form->ChildCount(), 0);
    }

    void droppedPicturesAndVectorsLoadStartThenEnd() {
        TMDIChild* c = f.project();
        const QString start = f.writeBmp("s.bmp", 40, 20);
        const QString end = writeEnd("e.bmp", 40, 20);
        RadaVektoru* head = nullptr;
        PushPair(head, vektor({1, 5}, {30, 5}), vektor({1, 5}, {30, 5}));
        const QString vek = f.dir.filePath("d.vek");
        SaveVectorFile(vek.toStdString(), head);
        FreePairList(head);
        // The order matters: the first picture becomes the start and the second the end.
        drop(c, {start, end, vek});
        QVERIFY2(f.dialogs->errors.isEmpty(), qPrintable(f.dialogs->errors.join("\n")));
        QCOMPARE(c->Model().StartFile, start.toStdString());
        QCOMPARE(c->Model().EndFile, end.toStdString());
        QCOMPARE(bytes(c->Model().EndBmp), test::ReadFile(end.toStdString()));
        QCOMPARE(CountPairs(c->Model().Pairs), 1);
        // Pairs that came from a file count as saved.
        QVERIFY(!c->HasUnsavedPairs());
        QCOMPARE(c->Im_Poc_Obr->Picture().pixel(15, 5), qRgb(0, 255, 0));
        // Each is a step of its own.
        QCOMPARE(c->Model().history.UndoCount(), 3u);
    }

    // Dropped transparent pictures keep their alpha beside the colours, each
    // as its picture's step: undoing the end picture takes its alpha too.
    void droppedTransparentPicturesKeepTheirAlpha() {
        TMDIChild* c = f.project();
        QImage q(40, 20, QImage::Format_ARGB32);
        // Alpha grows by 6 per column, up to 234 at x = 39, so one value tells the column it came
        // from.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) q.setPixel(x, y, qRgba(5 * x, 10 * y, 90, 6 * x));
        const QString start = f.dir.filePath("s.png"), end = f.dir.filePath("e.png");
        QVERIFY(q.save(start, "PNG"));
        QVERIFY(q.mirrored(true, false).save(end, "PNG"));
        drop(c, {start, end});
        QVERIFY2(f.dialogs->errors.isEmpty(), qPrintable(f.dialogs->errors.join("\n")));
        // Alpha is kept in a buffer laid out like the picture: a 54-byte header, then rows from
        // the bottom up with three bytes a pixel. For (7, 3) the index is 54 + 3 * (16 * 40 + 7) =
        // 1995.
        const auto alphaAt = [](const std::unique_ptr<MemoryStream>& a, int x, int y) {
            return a->Data()[54 + 3 * ((19 - y) * 40 + x)];
        };
        QVERIFY(c->Model().StartAlpha && c->Model().EndAlpha);
        QCOMPARE(int{alphaAt(c->Model().StartAlpha, 7, 3)}, 42);
        // The end picture is mirrored left to right, so column 7 holds what was column 39 - 7 =
        // 32.
        QCOMPARE(int{alphaAt(c->Model().EndAlpha, 7, 3)}, 6 * 32);
        c->Undo();
        // Undo takes back the end picture only. The end then has the start picture's alpha again,
        // 6 * 7 = 42, as it did after the first of the two was loaded.
        QCOMPARE(int{alphaAt(c->Model().EndAlpha, 7, 3)}, 42);
    }

    // Names whose bytes are not UTF-8 (and a UTF-8 name beside them) open
    // those very files, from the command line and from a drop alike.
    void aNameThatIsNotUtf8OpensThatVeryFile_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("not UTF-8, command line") << QByteArray("name-\xff\xfe") << false;
        QTest::newRow("not UTF-8, dropped") << QByteArray("name-\xff\xfe") << true;
        QTest::newRow("UTF-8, command line") << QByteArray("jméno-ž") << false;
        QTest::newRow("UTF-8, dropped") << QByteArray("jméno-ž") << true;
    }
    void aNameThatIsNotUtf8OpensThatVeryFile() {
        QFETCH(QByteArray, name);
        QFETCH(bool, dropped);
        const OddNames n = writeOddNames(name.toStdString());
        TMDIChild* rest = nullptr;
        // Either way two windows result, but they come about differently. A drop puts the picture
        // and the vectors into the window it lands on, which was there first. The command line
        // opens the project as window 0 and makes window 1 for the rest.
        if (dropped) {
            rest = f.project();
            dropBytes(rest, {n.project, n.picture, n.vectors});
        } else {
            f.form->OpenFiles({n.project, n.picture, n.vectors});
            rest = f.form->Child(1);
        }
        QVERIFY2(f.dialogs->errors.isEmpty(), qPrintable(f.dialogs->errors.join("\n")));
        QCOMPARE(f.form->ChildCount(), 2);
        TMDIChild* opened = windowOf(n.project);
        QVERIFY(opened && opened != rest);
        // The project's pictures resolve from its folder, bytes and all.
        QCOMPARE(opened->Model().StartFile, n.start);
        QCOMPARE(bytes(opened->Model().StartBmp), test::ReadFile(n.start));
        QCOMPARE(bytes(opened->Model().EndBmp), test::ReadFile(n.end));
        QCOMPARE(CountPairs(opened->Model().Pairs), 2);
        // The 9 was set on the first pair in the file, so it is at the head.
        QCOMPARE(opened->Model().Pairs->ParamA, 9.0f);
        QCOMPARE(RecentProjects::List(), std::vector{n.project});
        QCOMPARE(rest->Model().StartFile, n.picture);
        QCOMPARE(bytes(rest->Model().StartBmp), test::ReadFile(n.picture));
        QCOMPARE(CountPairs(rest->Model().Pairs), 1);
        QCOMPARE(rest->Im_Poc_Obr->Picture().pixel(10, 5), qRgb(0, 255, 0));
    }

    // A project opened by such a name is saved to that name when the save
    // dialog's proposal is kept, and the recent list reopens it; only what
    // is shown has replacement characters.
    void aProjectOpenedBySuchANameIsSavedAndReopenedByIt() {
        const OddNames n = writeOddNames("name-\xff\xfe");
        f.form->OpenFiles({n.project});
        TMDIChild* c = f.form->ActiveChild();
        QVERIFY(c && c->ProjectPath() == n.project);
        test::GuiFixture::addPair(c, {2, 15}, {35, 15});
        // What the user sees: bytes that cannot be decoded become U+FFFD, so this text cannot be
        // turned back into the real name. Queuing it plays a user who accepts the proposed name.
        const QString shown = QFile::decodeName(QByteArray::fromStdString(n.project));
        QVERIFY(shown.contains(QChar(0xFFFD)));
        f.dialogs->paths.enqueue(shown);
        f.form->SaveProjectItemClick();
        QVERIFY2(f.dialogs->errors.isEmpty(), qPrintable(f.dialogs->errors.join("\n")));
        QVERIFY(!c->HasUnsavedPairs());
        const ProjectFileData saved = LoadProjectFile(n.project);
        // Two pairs from the file and the one added above.
        QCOMPARE(saved.pairs.size(), 3u);
        QCOMPARE(saved.startPicture, n.start);
        // The whole folder is compared, so a second project file written under the replacement
        // characters would show up here.
        QCOMPARE(test::FileNames(n.folder),
                 (std::set<std::string>{"s.bmp", "e.bmp", "p-name-\xff\xfe.zeltra",
                                        "pic-name-\xff\xfe.bmp", "v-name-\xff\xfe.vek"}));

        // The newest entry goes first, which moves the project to index 1.
        RecentProjects::Add(f.dir.filePath("other.zeltra").toStdString());
        QCOMPARE(RecentProjects::List(),
                 (std::vector{f.dir.filePath("other.zeltra").toStdString(), n.project}));
        emit f.form->RecentProjectsMenu->aboutToShow();
        const QList<QAction*> items = f.form->RecentProjectsMenu->actions();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[1]->text(), shown);
        items[1]->trigger();
        QCOMPARE(f.form->ChildCount(), 2);
        TMDIChild* again = f.form->ActiveChild();
        QVERIFY(again != c);
        QCOMPARE(again->ProjectPath(), n.project);
        // The pair added before the save must be there too, which shows that the file reopened is
        // the one just written.
        QCOMPARE(SerializePairs(again->Model().Pairs), SerializePairs(c->Model().Pairs));
    }

    // Only local file URLs are taken, their bytes percent-decoded.
    void aDropTakesTheLocalFileUrlsAsBytes_data() {
        QTest::addColumn<QByteArray>("uriList");
        QTest::addColumn<QList<QByteArray>>("files");
        // %20 becomes a space, while %FF and %FE become raw bytes and not characters.
        QTest::newRow("bytes") << QByteArray("file:///tmp/a%20b-%FF%FE.bmp\r\n")
                               << QList<QByteArray>{"/tmp/a b-\xff\xfe.bmp"};
        // The host "localhost" counts as local, and a lone line feed ends an entry as well as CR
        // LF does.
        QTest::newRow("localhost, bare line end")
            << QByteArray("file://localhost/t/a.bmp\nfile:///t/b.vek")
            << QList<QByteArray>{"/t/a.bmp", "/t/b.vek"};
        // Left out are the comment, the http address, the file on another host, the name with a
        // zero byte and the empty line. The last entry is taken without its query and fragment.
        QTest::newRow("others left out")
            << QByteArray(
                   "# from a browser\r\nhttp://host/a.bmp\r\nfile://elsewhere/b.bmp\r\n"
                   "file:///c%00d.bmp\r\n\r\nfile:///e.bmp?x#y\r\n")
            << QList<QByteArray>{"/e.bmp"};
    }
    void aDropTakesTheLocalFileUrlsAsBytes() {
        QFETCH(QByteArray, uriList);
        QFETCH(QList<QByteArray>, files);
        std::vector<std::string> expected;
        for (const QByteArray& file : files) expected.push_back(file.toStdString());
        QCOMPARE(FilesOfUriList(uriList), expected);
    }

    // A project gets a window of its own, even one with no pictures or pairs in it; the picture
    // goes to a window after it.
    void theCommandLineOpensProjectsAndOneWindowForTheRest() {
        const QString project = f.dir.filePath("c.zeltra");
        SaveProjectFile(project.toStdString(), ProjectFileData{});
        const QString picture = f.writeBmp("c.bmp", 40, 20);
        f.form->OpenFiles({project.toStdString(), picture.toStdString()});
        QCOMPARE(f.form->ChildCount(), 2);
        QCOMPARE(f.form->Child(0)->ProjectPath(), project.toStdString());
        QCOMPARE(f.form->Child(1)->Model().StartFile, picture.toStdString());
    }
};

QTEST_MAIN(TestProjectFiles)
#include "test_projectfiles.moc"
