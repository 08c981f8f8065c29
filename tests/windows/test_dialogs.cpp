/*
 * Drives the parameter dialog, the morph dialog and the library's own file and message boxes
 * through their widgets, as a user would, and checks what reaches the main window. Opening a modal
 * dialog blocks the test until it closes, so the keys and clicks are queued first with a timer and
 * run inside the dialog's own event loop. Results are copied into locals there and mostly compared
 * after the dialog has closed. One check needs no window: the shortening of long names for message
 * boxes.
 */
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <cfloat>

#include "tests/windows/guifixture.h"
#include "windows/tparamdialog.h"
#include "windows/tpocsnimdlg.h"

using namespace zeltra;

// QtTest calls init and cleanup around each test function and each data row, so values set on the
// main window in one test don't reach the next. The temporary directory belongs to the object and
// is shared by all of them.
class TestDialogs : public QObject {
    Q_OBJECT
    test::GuiFixture f;

    // Runs `act` on the modal dialog once it is shown; a dialog still open
    // after a few seconds is rejected so a failing check cannot hang the run.
    void whileModal(QDialog* dialog, std::function<void()> act) {
        // Must be called before the dialog is opened: the zero timer fires only once an event loop
        // runs, which is the dialog's own. The callback may capture the test's locals by reference
        // because the opening call doesn't return before the dialog closes.
        QTimer::singleShot(0, this, [dialog, act] {
            // A failing check returns from this lambda only, so act is skipped and the dialog
            // stays open until the timer below rejects it.
            QCOMPARE(QApplication::activeModalWidget(), dialog);
            act();
        });
        // With the dialog as context object, the timer is dropped if the dialog is destroyed
        // first.
        QTimer::singleShot(3000, dialog, [dialog] { dialog->done(QDialog::Rejected); });
    }
    QStringList shownTexts() {
        TParamDialog* d = f.form->ParamDialog;
        return {d->Hodnota_A->text(), d->Hodnota_B->text(), d->Hodnota_P->text()};
    }

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void parameterDialogShowsAndSetsTheMainWindowsValues() {
        TParamDialog* d = f.form->ParamDialog;
        QStringList shown;
        // Accepting untouched texts must give back the same three values, so showing and parsing
        // agree.
        whileModal(d, [&] {
            shown = shownTexts();
            d->Nastav->click();
        });
        f.form->ZmenaParam->trigger();
        QCOMPARE(shown, (QStringList{"20", "1.5", "0.5"}));
        QCOMPARE(f.form->ParamA, 20.0f);
        QCOMPARE(f.form->ParamB, 1.5f);
        QCOMPARE(f.form->ParamP, 0.5f);

        struct Case {
            QString a, b, p;
            float ea, eb, ep;
        };
        // The longest numeric start of the text counts, and no such start gives 0. So "2.5abc" is
        // 2.5, "2e+x" is 2 because its exponent has no digits, and "0x10" stops at the x and is 0.
        const Case cases[] = {
            {"7", "2.5abc", "  3e-1x", 7, 2.5f, 0.3f},
            {"abc", "", "-4", 0, 0, -4},
            {"1,5", "+.5", "2000", 1, 0.5f, 2000},  // a comma is not a decimal separator
            // Only sign, digits, point, digits, exponent: no infinities,
            // NaNs or hexadecimal numbers.
            {"inf", " nan", "0x10", 0, 0, 0},
            {"-infinity", "5.", "1e", 0, 5, 1},
            {"2e+x", "0x1p3", "3.25E+1", 2, 0, 32.5f},
            // Beyond the float range: the largest float of the sign.
            {"1e39", "-1e999", "1e-50", FLT_MAX, -FLT_MAX, 0},
        };
        for (const Case& c : cases) {
            whileModal(d, [&] {
                d->Hodnota_A->setText(c.a);
                d->Hodnota_B->setText(c.b);
                d->Hodnota_P->setText(c.p);
                d->Nastav->click();
            });
            f.form->ParametryButton->click();
            QCOMPARE(f.form->ParamA, c.ea);
            QCOMPARE(f.form->ParamB, c.eb);
            QCOMPARE(f.form->ParamP, c.ep);
        }
    }

    void cancelEscapeAndEnterChangeNothing() {
        TParamDialog* d = f.form->ParamDialog;
        // Neither key may close this dialog; only the Zrusit button does, and the typed 99 is
        // dropped with it.
        whileModal(d, [&] {
            d->Hodnota_A->setText("99");
            QTest::keyClick(d, Qt::Key_Escape);
            QTest::keyClick(d, Qt::Key_Return);
            QVERIFY(d->isVisible());
            d->Zrusit->click();
        });
        f.form->ParametryButton->click();
        QCOMPARE(f.form->ParamA, 20.0f);
    }

    void valuesWithoutAShortFormAndTheArrows() {
        // Neither number is exact as a float. The box shows the stored value to 15 significant
        // digits, hence 0.100000001490116 for 0.1f.
        f.form->ParamA = 0.1f;
        f.form->ParamB = 1e20f;
        TParamDialog* d = f.form->ParamDialog;
        QStringList shown, stepped;
        QList<int> cursors;
        whileModal(d, [&] {
            shown = shownTexts();
            // The start of a long number shows, not its last digits.
            for (QLineEdit* box : {d->Hodnota_A, d->Hodnota_B, d->Hodnota_P})
                cursors.append(box->cursorPosition());
            auto arrow = [&](const char* updown, const char* which) {
                d->findChild<QWidget*>(updown)->findChild<QToolButton*>(which)->click();
            };
            // A step lands on whole numbers: 1.5 goes up to 2, then two steps down give 0, where a
            // third has no effect.
            d->Hodnota_P->setText("1.5");
            arrow("UpDown_P", "Up");
            stepped.append(d->Hodnota_P->text());  // 2
            arrow("UpDown_P", "Down");
            arrow("UpDown_P", "Down");
            stepped.append(d->Hodnota_P->text());  // 0
            arrow("UpDown_P", "Down");
            stepped.append(d->Hodnota_P->text());  // stays 0: no wrap-around
            d->Hodnota_A->setText("1000");
            arrow("UpDown_A", "Up");
            stepped.append(d->Hodnota_A->text());  // stays 1000
            d->Zrusit->click();
        });
        f.form->ParametryButton->click();
        QCOMPARE(shown.mid(0, 2), (QStringList{"0.100000001490116", "1.00000002004088e+20"}));
        QCOMPARE(stepped, (QStringList{"2", "0", "0", "1000"}));
        QCOMPARE(cursors, (QList<int>{0, 0, 0}));
    }

    void aGivenPairIsTheTargetForThatShowingOnly() {
        // The pair's ParamA differs from the main window's 20, so the text shown tells which of
        // the two the dialog is editing.
        RadaVektoru pair(vektor({1, 1}, {9, 9}), vektor({1, 1}, {9, 9}), nullptr);
        pair.ParamA = 7;
        TParamDialog* d = f.form->ParamDialog;
        QString shownA;
        whileModal(d, [&] {
            shownA = d->Hodnota_A->text();
            d->Hodnota_A->setText("9");
            d->Nastav->click();
        });
        d->ExecFor(&pair);
        QCOMPARE(shownA, QString("7"));
        QCOMPARE(pair.ParamA, 9.0f);
        QCOMPARE(f.form->ParamA, 20.0f);
        // Opened again from the main window, the dialog must have let go of the pair and show 20,
        // not 7 or 9.
        whileModal(d, [&] {
            shownA = d->Hodnota_A->text();
            d->Zrusit->click();
        });
        f.form->ParametryButton->click();
        QCOMPARE(shownA, QString("20"));
    }

    void tabReachesTheArrowsAndTheArrowKeysStep_data() {
        QTest::addColumn<bool>("morph");
        QTest::addColumn<QStringList>("order");  // the first ones in the tab order
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("arrows");
        QTest::newRow("parameters")
            << false << QStringList{"Nastav",   "Hodnota_A", "UpDown_A", "Hodnota_B",
                                    "UpDown_B", "Hodnota_P", "UpDown_P", "Zrusit"}
            << "Hodnota_B"
            << "UpDown_B";
        QTest::newRow("morph") << true
                               << QStringList{"SpustBtn", "ZrusBtn", "Hodnota_ps", "UpDown1",
                                              "Hod_nazsni"}
                               << "Hodnota_ps"
                               << "UpDown1";
    }
    void tabReachesTheArrowsAndTheArrowKeysStep() {
        QFETCH(bool, morph);
        QFETCH(QStringList, order);
        QFETCH(QString, edit);
        QFETCH(QString, arrows);
        // The casts are needed because neither dialog pointer type converts to the other.
        QDialog* d = morph ? static_cast<QDialog*>(f.form->PocSnimDlg)
                           : static_cast<QDialog*>(f.form->ParamDialog);
        QStringList chain;
        QWidget* w = d->findChild<QWidget*>(order[0]);
        QVERIFY(w);
        // The focus chain is a ring, so w never becomes null. Widgets without a name or without
        // tab focus are passed over, and a missing one shows up as a different name in the
        // comparison.
        while (chain.size() < order.size()) {
            if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty())
                chain.append(w->objectName());
            w = w->nextInFocusChain();
        }
        QCOMPARE(chain, order);

        auto* box = d->findChild<QLineEdit*>(edit);
        QWidget* updown = d->findChild<QWidget*>(arrows);
        box->setText("7");
        // The keys must step the number from either widget: 7 goes up to 8 on the arrows, then
        // down twice to 6 in the edit box.
        QTest::keyClick(updown, Qt::Key_Up);
        QCOMPARE(box->text(), QString("8"));
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->text(), QString("6"));
    }

    // The real dialogs: a new name is confirmed; "no" goes back to the
    // file dialog.
    void theEndImagesSaveDialogAsksBeforeCreating() {
        // Destroying the fake uninstalls it, so UserDialogs::Current() below no longer answers
        // from the queues.
        f.dialogs.reset();  // the real dialogs
        FileDialog& save = f.form->SaveDialog;
        save.fileName = f.dir.filePath("new.bmp");
        QStringList seen;
        // A repeating timer, because Execute returns only after several modal dialogs in turn;
        // each tick answers whichever is on top.
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, this, [&seen] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // Appended before the count below is taken, so the first question counts as 1 and
                // gets No.
                seen.append("question");
                // The first question is refused, the second accepted.
                box->button(seen.count("question") == 1 ? QMessageBox::No : QMessageBox::Yes)
                    ->click();
            } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                seen.append("files");
                // Invoked by name because accept is protected in QFileDialog.
                QMetaObject::invokeMethod(files, "accept");
            }
        });
        answer.start();
        const QString chosen = UserDialogs::Current().Execute(save, f.form.get());
        answer.stop();
        QCOMPARE(seen, (QStringList{"files", "question", "files", "question"}));
        QCOMPARE(chosen, f.dir.filePath("new.bmp"));
    }

    void longNamesAreShortenedInMessageBoxes() {
        const QString name = "/d/" + QString(1 << 20, QChar('x')) + "end.bmp";
        const QString shown = ShortenedForBox("Cannot load picture " + name + ": no such file");
        // The path is cut to 120 characters: "/d/" and 57 x make 60, the ellipsis is one, and 52 x
        // with "end.bmp" make 59. The words around the path stay whole.
        QCOMPARE(shown, "Cannot load picture /d/" + QString(57, QChar('x')) + QChar(0x2026) +
                            QString(52, QChar('x')) + "end.bmp: no such file");
        const QString plain = "Cannot load picture /d/a.bmp: no such file";
        QCOMPARE(ShortenedForBox(plain), plain);
        QVERIFY(ShortenedForBox(QString(5000, QChar('a')).replace(1, 4998, ' ')).size() <= 2001);
    }

    void morphDialogKeepsCountAndPrefix() {
        TPocSnimDlg* d = f.form->PocSnimDlg;
        TMDIChild* c = f.project(16, 8);  // no pairs: nothing is run
        QString first;
        whileModal(d, [&] {
            first = d->Hodnota_ps->text();
            d->Hod_nazsni->setText("frame");
            d->Hodnota_ps->setText("77");
            d->ZrusBtn->click();
        });
        c->MorphingClick();
        QCOMPARE(first, QString("5"));
        // Cancelling leaves 0 in the box but keeps FrameCount at 5, and the next showing fills the
        // box from FrameCount again. The prefix has no such reset, so "frame" survives the cancel.
        QCOMPARE(d->Hodnota_ps->text(), QString("0"));
        QCOMPARE(f.form->FrameCount, 5);

        QString again, prefix;
        whileModal(d, [&] {
            again = d->Hodnota_ps->text();
            prefix = d->Hod_nazsni->text();
            d->Hodnota_ps->setText("12");
            QTest::keyClick(d, Qt::Key_Return);  // Spusť is the default button
        });
        f.form->MorphButton->click();
        QCOMPARE(again, QString("5"));
        QCOMPARE(prefix, QString("frame"));
        QCOMPARE(f.form->FrameCount, 12);

        // Neither text is a usable count, so FrameCount keeps the 12 accepted before.
        for (const char* text : {"0", "abc"}) {
            whileModal(d, [&] {
                d->Hodnota_ps->setText(text);
                d->SpustBtn->click();
            });
            f.form->MorphButton->click();
            QCOMPARE(f.form->FrameCount, 12);
        }
        // Unlike in the parameter dialog, Escape counts as a cancel here and leaves the same state
        // as ZrusBtn.
        whileModal(d, [&] { QTest::keyClick(d, Qt::Key_Escape); });
        f.form->MorphButton->click();
        QCOMPARE(d->Hodnota_ps->text(), QString("0"));
        QCOMPARE(f.form->FrameCount, 12);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// after it.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
