// Zeltra: warping and morphing images by pairs of feature lines.

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <string>
#include <vector>

#include "app/programarguments.h"
#include "windows/tmainform.h"

int main(int argc, char* argv[]) {
    // Answered before QApplication exists: it needs a display, and these
    // need none.
    const zeltra::ProgramArguments arguments = zeltra::ReadProgramArguments(argc, argv);
    switch (arguments.action) {
        case zeltra::ProgramArguments::Action::ShowHelp:
            std::fputs(zeltra::ProgramUsage().c_str(), stdout);
            return 0;
        case zeltra::ProgramArguments::Action::ShowVersion:
            std::printf("zeltra %s\n", ZELTRA_VERSION);
            return 0;
        case zeltra::ProgramArguments::Action::Refuse:
            std::fprintf(stderr, "zeltra: %s\nTry 'zeltra --help' for more information.\n",
                         arguments.problem.c_str());
            return 2;
        case zeltra::ProgramArguments::Action::OpenWindow:
            break;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zeltra"));
    // Qt's own dialog buttons speak Czech like the rest of the program.
    QTranslator qtCzech;
    if (qtCzech.load(QLocale(QLocale::Czech), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtCzech);

    TMainForm mainForm;
    mainForm.showMaximized();
    // zeltra FILE...: project files, pictures and vector files, opened once
    // the frame has its maximised size, so that their windows are laid out
    // for the room it really has. The names are argv's own bytes, without
    // Qt's options: QApplication::arguments() decodes them, and a name that
    // is not UTF-8 would then name another file.
    const std::vector<std::string>& files = arguments.files;
    if (!files.empty())
        QTimer::singleShot(200, &mainForm, [&mainForm, files] { mainForm.OpenFiles(files); });
    return QApplication::exec();
}
