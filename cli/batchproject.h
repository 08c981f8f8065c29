#pragma once
// A project file as the batch tool's input.

#include <string>

#include "model/projectfile.h"

namespace zeltra::cli {

// The project at `path`, its pictures checked to be there. Throws Error
// ("Cannot open project <path>: ...") for a file that is not a project, and
// for a project without a start picture or with a picture file that is
// missing (naming that file).
ProjectFileData LoadBatchProject(const std::string& path);

}  // namespace zeltra::cli
