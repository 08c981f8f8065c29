#pragma once
// Where the program's modules (shared objects loaded only when a run needs
// them) lie: beside the running executable in the build tree, and in the
// installed module folder after an install. Only those two folders are
// looked in, whatever the environment or the working folder says.

#include <string>

namespace zeltra {

// The path of the module `file` (a file name): beside the executable when it
// is there, else in the installed module folder (given relative to the
// installed executable's folder). `file` alone when the executable's own
// path cannot be read.
std::string ModulePath(const std::string& file);

}  // namespace zeltra
