// The sequence of several project windows, chosen and ordered in the
// sequence dialog and run as one morph.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "engine/morph.h"
#include "jobs/morphjobrun.h"
#include "jobs/sequencerun.h"
#include "model/morphjob.h"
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
};

QTEST_MAIN(TestSequence)
#include "test_sequence.moc"
