// Zeltra: warping and morphing images by pairs of feature lines.

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <string>
#include <vector>

#include "windows/tmainform.h"

int main(int argc, char* argv[]) {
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
    // for the room it really has. The names are argv's own bytes (Qt has
    // taken its options out of argv): QApplication::arguments() decodes them,
    // and a name that is not UTF-8 would then name another file.
    const std::vector<std::string> files(argv + 1, argv + argc);
    if (!files.empty())
        QTimer::singleShot(200, &mainForm, [&mainForm, files] { mainForm.OpenFiles(files); });
    return QApplication::exec();
}
