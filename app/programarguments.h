#pragma once
// The window program's command line, read before any Qt object exists, so
// that --help, --version and a wrong option are answered on a terminal with
// no display at all.
//
//   zeltra [options] [--] [file ...]
//
// The files are kept as argv's bytes, in order (a name that is not UTF-8
// still names its file). Qt's own options (-platform NAME, -style NAME,
// -reverse, ...) are let through for QApplication, with their values; any
// other argument that begins with '-' (other than "-" itself) before "--" is
// a wrong option.

#include <string>
#include <vector>

namespace zeltra {

struct ProgramArguments {
    enum class Action { OpenWindow, ShowHelp, ShowVersion, Refuse };
    Action action = Action::OpenWindow;
    // Refuse: what is wrong, as one sentence.
    std::string problem;
    std::vector<std::string> files;
};

ProgramArguments ReadProgramArguments(int argc, const char* const argv[]);

// The text of --help: the usage, the kinds of files opened, the options.
std::string ProgramUsage();

}  // namespace zeltra
