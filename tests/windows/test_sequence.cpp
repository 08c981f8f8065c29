// The sequence of several project windows, chosen and ordered in the
// sequence dialog and run as one morph.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>

#include "engine/morph.h"
#include "jobs/morphjobrun.h"
#include "jobs/sequencerun.h"
#include "model/morphjob.h"
#include "model/sequencefile.h"
#include "tests/windows/guifixture.h"
#include "windows/tsequencedlg.h"

using namespace zeltra;

class TestSequence : public QObject {
    Q_OBJECT
    test::GuiFixture f;

    // Fills in the sequence dialog when it shows: the windows' new order
    // (rows moved up), which to leave out, the frames and the prefix.
    void sequenceWith(int frames, const QString& prefix, bool withEnds, int moveUpRow,
                      int uncheckRow) {
        TSequenceDlg* d = f.form->SequenceDlg;
        QTimer::singleShot(0, this, [=] {
            if (moveUpRow >= 0) {
                d->Projects->setCurrentRow(moveUpRow);
                d->UpBtn->click();
            }
            if (uncheckRow >= 0) d->Projects->item(uncheckRow)->setCheckState(Qt::Unchecked);
            d->Frames->setValue(frames);
            d->Prefix->setText(prefix);
            d->WithEnds->setChecked(withEnds);
            d->SpustBtn->click();
        });
        QTimer::singleShot(5000, d, [d] { d->done(QDialog::Rejected); });
    }

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    // Three windows, the third moved before the second and the first left
    // out: the sequence goes through windows 3 and 2 in that order, its files
    // are the batch path's bytes for those steps, pictures at the joints
    // included, and the run ends saying what it wrote.
    void theChosenWindowsInTheirOrderAreOneSequence() {
        std::vector<TMDIChild*> windows;
        for (int i = 0; i < 3; ++i) windows.push_back(f.bentProject(24, 16));
        // Each window a picture of its own, so that the order shows.
        for (int i = 0; i < 3; ++i) {
            Project& p = windows[i]->Model();
            for (std::size_t b = kBmpHeaderSize; b < p.StartBmp->Size(); ++b)
                p.StartBmp->Data()[b] = static_cast<std::uint8_t>(p.StartBmp->Data()[b] + 40 * i);
        }
        std::vector<MorphJob> expected{MorphJobOf(windows[2]->Model()),
                                       MorphJobOf(windows[1]->Model())};
        const QString out = f.dir.filePath("seq");
        QDir().mkpath(out);
        sequenceWith(2, out + "/f", true, 2, 0);
        f.form->Sekvence->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(
            !windows[0]->Running() && !windows[1]->Running() && !windows[2]->Running(), 20000);
        QCOMPARE(f.form->StatusText(), "Hotovo: 7 snímků (f1.bmp … f7.bmp) ve složce " + out);

        const std::string reference = f.dir.filePath("ref").toStdString();
        QDir().mkpath(QString::fromStdString(reference));
        for (MorphJob& step : expected) {
            step.frames = 2;
            step.settings.withEnds = true;
        }
        expected.front().prefix = reference + "/f";
        RunSequenceJob(expected, {});
        const QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 3 + 2 * 2);
        for (int k = 1; k <= 7; ++k)
            QCOMPARE(test::ReadFile(out.toStdString() + "/f" + std::to_string(k) + ".bmp"),
                     test::ReadFile(reference + "/f" + std::to_string(k) + ".bmp"));
        // The joint is the first step's end picture itself.
        QCOMPARE(test::ReadFile(out.toStdString() + "/f4.bmp"),
                 windows[2]->Model().EndBmp->Vector());
    }

    // With fewer than two windows that have pictures and pairs, nothing
    // runs and the user is told why.
    void oneWindowIsNoSequence() {
        f.bentProject(24, 16);
        f.project();
        f.form->Sekvence->trigger();
        QCOMPARE(f.dialogs->notices.size(), 1);
        QVERIFY(f.dialogs->notices.front().contains(QStringLiteral("aspoň dva projekty")));
    }
    // "Uložit…" writes the chosen windows' project files in the dialog's
    // order, refused while a window's project is not saved as it is shown;
    // opening the file opens the projects and the dialog with them in order.
    void aSequenceIsSavedAndOpenedAgain() {
        std::vector<TMDIChild*> windows;
        for (int i = 0; i < 3; ++i) {
            windows.push_back(f.project(24, 16));
            test::GuiFixture::addPair(windows.back(), {2, float(2 + i)}, {20, 12});
        }
        const QString project0 = f.dir.filePath("p0.zeltra"),
                      project2 = f.dir.filePath("p2.zeltra");
        for (const auto& [w, path] : {std::pair{windows[0], project0}, {windows[2], project2}}) {
            f.form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
            f.dialogs->paths.enqueue(path);
            f.form->SaveProjectItemClick();
            QCOMPARE(w->ProjectPath(), path.toStdString());
        }
        TSequenceDlg* d = f.form->SequenceDlg;
        const QString sequence = f.dir.filePath("s.zeltraseq");
        QStringList told;
        QTimer::singleShot(0, this, [&] {
            // Window 2 (not saved) chosen: refused, nothing asked or written.
            d->SaveBtn->click();
            told = f.dialogs->notices;
            f.dialogs->notices.clear();
            // Window 3 before window 1, window 2 left out, 7 frames a step.
            d->Projects->item(1)->setCheckState(Qt::Unchecked);
            d->Projects->setCurrentRow(2);
            d->UpBtn->click();
            d->UpBtn->click();
            d->Frames->setValue(7);
            f.dialogs->paths.enqueue(sequence);
            d->SaveBtn->click();
            d->ZrusBtn->click();
        });
        QTimer::singleShot(5000, d, [d] { d->done(QDialog::Rejected); });
        f.form->Sekvence->trigger();
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.front(),
                 QString("Sekvence se ukládá jako seznam souborů projektů, a projekt "
                         "okna %1 není uložen v souboru. Uložte jej nejprve (Soubor > "
                         "Uložit projekt…).")
                     .arg(windows[1]->windowTitle()));
        QVERIFY(f.dialogs->notices.isEmpty());
        const SequenceFileData saved = LoadSequenceFile(sequence.toStdString());
        QCOMPARE(saved.frames, 7);
        QCOMPARE(saved.projects,
                 (std::vector<std::string>{project2.toStdString(), project0.toStdString()}));

        // Unsaved pairs in a saved project are refused as well.
        test::GuiFixture::addPair(windows[0], {3, 3}, {9, 9});
        QTimer::singleShot(0, this, [&] {
            d->Projects->item(1)->setCheckState(Qt::Unchecked);
            d->SaveBtn->click();
            d->ZrusBtn->click();
        });
        QTimer::singleShot(5000, d, [d] { d->done(QDialog::Rejected); });
        f.dialogs->notices.clear();
        f.form->Sekvence->trigger();
        QCOMPARE(f.dialogs->notices.size(), 1);
        QVERIFY(f.dialogs->notices.front().contains("má neuložené změny párů"));

        // Opened: two new windows, listed first in the file's order and alone
        // chosen, with the file's frames.
        QStringList listed;
        std::vector<bool> checked;
        int frames = 0;
        QTimer::singleShot(0, this, [&] {
            for (int row = 0; row < d->Projects->count(); ++row) {
                listed << d->Projects->item(row)->text();
                checked.push_back(d->Projects->item(row)->checkState() == Qt::Checked);
            }
            frames = d->Frames->value();
            d->ZrusBtn->click();
        });
        QTimer::singleShot(5000, d, [d] { d->done(QDialog::Rejected); });
        const int before = f.form->ChildCount();
        f.form->OpenProject(sequence.toStdString());
        QCOMPARE(f.form->ChildCount(), before + 2);
        QCOMPARE(listed.size(), 5);
        QCOMPARE(checked, (std::vector<bool>{true, true, false, false, false}));
        QCOMPARE(frames, 7);
        const TMDIChild* first = f.form->Child(before);
        const TMDIChild* second = f.form->Child(before + 1);
        QCOMPARE(first->ProjectPath(), project2.toStdString());
        QCOMPARE(second->ProjectPath(), project0.toStdString());
        QVERIFY(listed[0].startsWith(first->windowTitle() + ":"));
        QVERIFY(listed[1].startsWith(second->windowTitle() + ":"));

        // A file that is not a sequence opens nothing and says why.
        const QString bad = f.dir.filePath("bad.zeltraseq");
        test::WriteFile(bad.toStdString(), {'x'});
        f.form->OpenProject(bad.toStdString());
        QCOMPARE(f.form->ChildCount(), before + 2);
        QCOMPARE(f.dialogs->errors.size(), 1);
        QVERIFY(f.dialogs->errors.front().startsWith("Cannot open sequence " + bad));
    }
};

QTEST_MAIN(TestSequence)
#include "test_sequence.moc"
