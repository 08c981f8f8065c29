/*
 * Sorts argv into files to open and one action, without calling Qt, and supplies the text of
 * --help. The scan runs left to right and stops at the first argument that settles the outcome, so
 * of --help, --version and a wrong option the earliest wins; files gathered before it stay in the
 * result. Qt's options are recognised by name and stepped over without being stored, because
 * QApplication reads the same argv later. A scan that reaches the end leaves the action at its
 * default, OpenWindow.
 */
#include "app/programarguments.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zeltra {

namespace {

// Qt's command-line options (QGuiApplication, QApplication and the X11
// platform), which QApplication takes out of argv itself; each is accepted
// with one dash or two.
constexpr std::array<std::string_view, 16> kQtWithValue = {"platform",
                                                           "platformpluginpath",
                                                           "platformtheme",
                                                           "plugin",
                                                           "qwindowgeometry",
                                                           "qwindowicon",
                                                           "qwindowtitle",
                                                           "session",
                                                           "display",
                                                           "geometry",
                                                           "name",
                                                           "title",
                                                           "visual",
                                                           "ncols",
                                                           "style",
                                                           "stylesheet"};
// These take no value. One written with a value, such as -sync=1, matches neither table's rule and
// is refused as unknown.
constexpr std::array<std::string_view, 7> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb",
                                                      "sync",    "testability", "cmap"};

// An exact, case-sensitive match on the name without dashes; the generic parameter lets arrays of
// different length share it.
bool listed(const auto& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

ProgramArguments ReadProgramArguments(int argc, const char* const argv[]) {
    ProgramArguments read;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The length test makes "-" and an empty argument files, and also guarantees that arg[1]
        // exists below. Because optionsEnded is tested first, "-- -a.bmp --" gives the files
        // "-a.bmp" and "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            read.files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            read.action = ProgramArguments::Action::ShowHelp;
            return read;
        }
        if (arg == "--version" || arg == "-v") {
            read.action = ProgramArguments::Action::ShowVersion;
            return read;
        }
        // Strips one dash or two, not more: "---style" leaves "-style", which no table holds.
        std::string_view name = arg.substr(arg[1] == '-' ? 2 : 1);
        const std::size_t eq = name.find('=');
        const bool valueAttached = eq != std::string_view::npos;
        // "-style=fusion" is looked up as "style". An empty value, as in "-style=", still counts
        // as attached, so the next argument is not swallowed.
        if (valueAttached) name = name.substr(0, eq);
        if (listed(kQtFlags, name) && !valueAttached) continue;
        if (listed(kQtWithValue, name) || name == "qmljsdebugger") {
            // qmljsdebugger never takes the following argument as its value, so it is passed over
            // with or without "=".
            if (valueAttached || name == "qmljsdebugger") continue;
            if (i + 1 < argc) {
                // The value is skipped unread, even if it looks like an option: in "-title --help
                // a.bmp" no help is shown and a.bmp is the file. The loop's own ++i then moves
                // past it.
                ++i;
                continue;
            }
            read.action = ProgramArguments::Action::Refuse;
            read.problem = "Missing value after '" + std::string(arg) + "'.";
            return read;
        }
        read.action = ProgramArguments::Action::Refuse;
        read.problem = "Unknown option '" + std::string(arg) +
                       "'. A file whose name begins with '-' follows '--'.";
        return read;
    }
    return read;
}

// The caller writes this with fputs, which adds no line end, so the text brings its own.
std::string ProgramUsage() {
    return "Usage: zeltra [options] [--] [file ...]\n"
           "Warps and morphs images by pairs of corresponding feature lines, in a window.\n"
           "\n"
           "Files named on the command line are opened as they would be when dropped\n"
           "on a project window:\n"
           "  PROJECT.zeltra  a project (pictures, pairs, settings), each in a window\n"
           "                  of its own\n"
           "  SEQUENCE.zeltraseq\n"
           "                  a sequence: each of its projects in a window of its\n"
           "                  own, and the sequence dialog with them in order\n"
           "  PAIRS.vek       a vector file: line pairs for the pictures\n"
           "  PICTURE         any other file is a picture (BMP, PNG, JPEG, GIF and\n"
           "                  the other formats Qt reads): the first is the start\n"
           "                  image (and the end image), a later one the end image\n"
           "Pictures and vector files go into one new project window, in the order\n"
           "given.\n"
           "\n"
           "Options:\n"
           "  -h, --help     Displays this help and exits.\n"
           "  -v, --version  Displays the version and exits.\n"
           "  --             Ends the options: every argument after it is a file.\n"
           "Qt's own options (-platform NAME, -style NAME, -reverse, ...) are passed on.\n"
           "\n"
           "Exit status: 0 when the program ends normally, 2 for a wrong option.\n"
           "See also zeltra-batch(1) for the warp and the morph without a window.\n";
}

}  // namespace zeltra
