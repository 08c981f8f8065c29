#pragma once
// The seam in front of the file, colour and message dialogs. The program
// shows real dialogs; tests install their own UserDialogs to choose file
// names and read messages without any dialog on screen.

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

#include "model/outputsettings.h"

class QWidget;

namespace zeltra {

// One common file dialog of the main window. It remembers the file chosen in
// it last and offers it again.
struct FileDialog {
    enum Kind { Open, Save };
    Kind kind = Open;
    QStringList filters;    // "Bitmap files (*.bmp)" style, the first is preset
    QString defaultSuffix;  // added to a typed name without extension
    QString fileName;       // the last choice
    // Save dialogs: a name that does not exist yet is confirmed first; a
    // "no" returns to the dialog.
    bool askBeforeCreating = false;
};

// A message as a box shows it: each word (a file name) over 120 characters
// keeps its first and last 60 with "…" between, and the whole is cut at 2000
// characters, so that a huge name cannot keep the box busy laying it out.
QString ShortenedForBox(const QString& message);

// The answers to the question asked before unsaved work is lost.
enum class UnsavedAnswer { Save, Discard, Cancel };

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // Shows the dialog; returns the chosen path (and remembers it) or an
    // empty string when cancelled.
    virtual QString Execute(FileDialog& dialog, QWidget* parent);
    // The colour chooser preset to `initial`; nothing when cancelled.
    virtual std::optional<QColor> ChooseColor(QColor initial, QWidget* parent);
    // The error box: a failure ended the command.
    virtual void ShowError(const QString& message, QWidget* parent);
    // A short notice that is not an error.
    virtual void ShowNotice(const QString& message, QWidget* parent);
    // Asks `question` with the buttons "Uložit", "Zahodit" and "Zrušit"
    // (Escape and the close box cancel).
    virtual UnsavedAnswer AskUnsaved(const QString& question, QWidget* parent);
    // Asks a yes-or-no `question` ("Ano", "Ne"; Escape says no); whether
    // the answer was yes.
    virtual bool Confirm(const QString& question, QWidget* parent);
    // Asks how a picture of another size is brought to the project's size:
    // "Oříznout" (cover), "Doplnit" (contain), "Roztáhnout" (stretch) or
    // "Zrušit" (nothing; also Escape and the close box).
    virtual std::optional<Fit> AskFit(const QString& question, QWidget* parent);

    // The instance in use; tests replace it (ownership stays with the caller).
    static UserDialogs& Current();
    static void Install(UserDialogs* dialogs);
};

}  // namespace zeltra
