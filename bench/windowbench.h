#pragma once
// What the benches that drive a project window share: file dialogs that
// answer with a given path, a new window with two pictures, and whole-number
// options.

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "windows/tmainform.h"
#include "windows/tmdichild.h"
#include "windows/userdialogs.h"

namespace zeltra::bench {

// Answers every file dialog with the path set last; errors end the bench.
class PathDialogs : public UserDialogs {
public:
    QString next;
    PathDialogs() { Install(this); }
    ~PathDialogs() override { Install(nullptr); }
    QString Execute(FileDialog&, QWidget*) override { return next; }
    void ShowError(const QString& message, QWidget*) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(message));
        std::exit(1);
    }
};

// A new project window of `form` with the pictures `start` and `end`, loaded
// through its commands as a user does.
inline TMDIChild* OpenPictures(TMainForm& form, PathDialogs& dialogs, const QString& start,
                               const QString& end) {
    form.FileNewItem->trigger();
    TMDIChild* c = form.ActiveChild();
    dialogs.next = start;
    form.NacPocObrClick();
    dialogs.next = end;
    form.NacKonObrClick();
    return c;
}

// The number after `name` on the command line, or `fallback`.
inline int IntArg(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name) return std::atoi(argv[i + 1]);
    return fallback;
}

}  // namespace zeltra::bench
