#pragma once
// File names inside the program's JSON files (projects, sequences): written
// relative to the file's own folder, read back as whole paths.

#include <filesystem>
#include <string>

#include "model/outputsettingsjson.h"

namespace zeltra {

// The folder of the JSON file at `path`, as a whole path; where `path` is a
// link, the folder of the file it leads to.
std::filesystem::path folderOf(const std::string& path);

// `name` (a file; empty for none, written as null) relative to `folder`, or
// whole when it lies above it.
ProjectJsonValue FileNameJson(const std::string& name, const std::filesystem::path& folder);

// The file a member names, resolved from `folder`; empty for null. Throws
// Error("<what> is not a file name ...") for anything else, a name holding a
// NUL character or one that names a folder.
std::string JsonFileName(const ProjectJsonValue& j, const std::filesystem::path& folder,
                         const char* what);

}  // namespace zeltra
