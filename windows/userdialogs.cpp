/*
 * Shows the real dialogs behind the UserDialogs interface and translates their outcome into plain
 * values. Callers reach the instance in use through Current, and Install swaps it for the whole
 * program. The questions build their own message boxes with Czech buttons and compare the clicked
 * button by pointer, with cancelling as the result when no other button matches. Error and notice
 * texts pass through ShortenedForBox first.
 */
#include "windows/userdialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "windows/facesuggester.h"

namespace zeltra {

namespace {
UserDialogs defaultDialogs;
// Never null: Install falls back to defaultDialogs. Only the pointer is kept, so an installed
// object must stay alive until another one, or null, is installed.
UserDialogs* current = &defaultDialogs;
}  // namespace

QString ShortenedForBox(const QString& message) {
    // kWord is twice kKept, so the two kept ends of a long word cannot overlap. A word of 300
    // characters becomes 60 + 1 + 60 = 121, while one of exactly 120 stays whole.
    constexpr qsizetype kWord = 120, kKept = 60, kWhole = 2000;
    QString shown;
    qsizetype start = 0;
    // Stops as soon as the limit is passed, so the rest of a huge message is not copied; the cut
    // after the loop then applies.
    while (start < message.size() && shown.size() <= kWhole) {
        qsizetype end = start;
        while (end < message.size() && !message.at(end).isSpace()) ++end;
        if (end - start > kWord) {
            shown += message.mid(start, kKept) + QChar(0x2026) + message.mid(end - kKept, kKept);
        } else {
            shown += message.mid(start, end - start);
        }
        // The separator is copied as it is, which keeps line breaks and runs of spaces.
        if (end < message.size()) shown += message.at(end);
        start = end + 1;
    }
    if (shown.size() > kWhole) shown = shown.left(kWhole) + QChar(0x2026);
    return shown;
}

UserDialogs& UserDialogs::Current() { return *current; }
void UserDialogs::Install(UserDialogs* dialogs) { current = dialogs ? dialogs : &defaultDialogs; }

// Copies the settings into a fresh QFileDialog and writes back only the accepted name. After a
// cancel, dialog.fileName still holds the earlier choice.
QString UserDialogs::Execute(FileDialog& dialog, QWidget* parent) {
    QFileDialog d(parent);
    d.setAcceptMode(dialog.kind == FileDialog::Open ? QFileDialog::AcceptOpen
                                                    : QFileDialog::AcceptSave);
    d.setFileMode(dialog.kind == FileDialog::Open ? QFileDialog::ExistingFile
                                                  : QFileDialog::AnyFile);
    d.setNameFilters(dialog.filters);
    d.setDefaultSuffix(dialog.defaultSuffix);
    d.setOption(QFileDialog::ReadOnly, false);
    if (!dialog.fileName.isEmpty()) d.selectFile(dialog.fileName);
    // Repeats only after a "no" to creating the file. The same QFileDialog is then executed again,
    // and the refused name is not remembered.
    for (;;) {
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
        const QString chosen = d.selectedFiles().first();
        if (dialog.kind == FileDialog::Save && dialog.askBeforeCreating &&
            !QFileInfo::exists(chosen) &&
            QMessageBox::question(
                parent, QStringLiteral("Zeltra"),
                QStringLiteral("Soubor %1 neexistuje. Vytvořit ho?").arg(chosen)) !=
                QMessageBox::Yes)
            continue;
        dialog.fileName = chosen;
        return dialog.fileName;
    }
}

std::optional<QColor> UserDialogs::ChooseColor(QColor initial, QWidget* parent) {
    const QColor c = QColorDialog::getColor(initial, parent);
    // QColorDialog reports a cancel as an invalid colour.
    if (!c.isValid()) return std::nullopt;
    return c;
}

void UserDialogs::ShowError(const QString& message, QWidget* parent) {
    QMessageBox::critical(parent, QStringLiteral("Zeltra"), ShortenedForBox(message));
}

void UserDialogs::ShowNotice(const QString& message, QWidget* parent) {
    QMessageBox::information(parent, QStringLiteral("Zeltra"), ShortenedForBox(message));
}

UnsavedAnswer UserDialogs::AskUnsaved(const QString& question, QWidget* parent) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Zeltra"), question,
                    QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(QStringLiteral("Uložit"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("Zahodit"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Zrušit"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) return UnsavedAnswer::Save;
    if (box.clickedButton() == discard) return UnsavedAnswer::Discard;
    // Everything but the two explicit answers counts as a cancel, so work is discarded only on a
    // click on "Zahodit".
    return UnsavedAnswer::Cancel;
}

bool UserDialogs::Confirm(const QString& question, QWidget* parent) {
    // Enter answers yes and Escape no, as the default and escape buttons differ.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Zeltra"), question,
                    QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("Ano"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Ne"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

std::optional<Fit> UserDialogs::AskFit(const QString& question, QWidget* parent) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Zeltra"), question,
                    QMessageBox::NoButton, parent);
    QPushButton* cover = box.addButton(QStringLiteral("Oříznout"), QMessageBox::AcceptRole);
    QPushButton* contain = box.addButton(QStringLiteral("Doplnit"), QMessageBox::AcceptRole);
    QPushButton* stretch = box.addButton(QStringLiteral("Roztáhnout"), QMessageBox::AcceptRole);
    // A fourth choice, offered only when the face suggester is available; otherwise the pointer
    // stays null.
    QPushButton* faces =
        FaceSuggester::Available()
            ? box.addButton(QStringLiteral("Podle obličejů"), QMessageBox::AcceptRole)
            : nullptr;
    QPushButton* cancel = box.addButton(QStringLiteral("Zrušit"), QMessageBox::RejectRole);
    box.setDefaultButton(cover);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == cover) return Fit::Cover;
    if (box.clickedButton() == contain) return Fit::Contain;
    if (box.clickedButton() == stretch) return Fit::Stretch;
    // clickedButton may be null too, so without the first test a missing button could match and be
    // taken for Fit::Faces.
    if (faces != nullptr && box.clickedButton() == faces) return Fit::Faces;
    return std::nullopt;
}

}  // namespace zeltra
