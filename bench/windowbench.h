#pragma once
// What the benches that drive a project window share: file dialogs that
// answer with a given path, and whole-number options.

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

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

// The number after `name` on the command line, or `fallback`.
inline int IntArg(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name) return std::atoi(argv[i + 1]);
    return fallback;
}

}  // namespace zeltra::bench
