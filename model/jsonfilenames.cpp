#include "model/jsonfilenames.h"

#include "model/error.h"

namespace zeltra {

namespace fs = std::filesystem;

std::filesystem::path folderOf(const std::string& path) {
    // The names inside are relative to where the file really lies: a link
    // to it elsewhere finds the same pictures.
    fs::path file = fs::absolute(fs::path(path));
    std::error_code ec;
    for (int i = 0; i < 40 && fs::is_symlink(file, ec); ++i) {
        const fs::path target = fs::read_symlink(file, ec);
        if (ec) break;
        file = (target.is_absolute() ? target : file.parent_path() / target).lexically_normal();
    }
    return file.parent_path();
}

ProjectJsonValue FileNameJson(const std::string& picture, const fs::path& folder) {
    if (picture.empty()) return nullptr;
    const fs::path absolute = fs::absolute(fs::path(picture)).lexically_normal();
    const fs::path relative = absolute.lexically_relative(folder);
    // A name that would end in ".." (a folder above the project's) or be
    // "." (the project's folder itself) reads back as that folder with a
    // trailing separator: it is kept whole.
    if (relative.empty() || relative.filename() == ".." || relative.filename() == ".")
        return absolute.generic_string();
    return relative.generic_string();
}

std::string JsonFileName(const ProjectJsonValue& j, const fs::path& folder, const char* what) {
    if (j.is_null()) return {};
    if (!j.is_string() || j.get_ref<const std::string&>().empty())
        throw Error(std::string(what) + " is not a file name");
    const std::string& name = j.get_ref<const std::string&>();
    // The system would end the name at the NUL and open another file.
    if (name.find('\0') != std::string::npos)
        throw Error(std::string(what) + " is not a file name (it holds a NUL character)");
    const fs::path p(name);
    const fs::path resolved = (p.is_absolute() ? p : (folder / p)).lexically_normal();
    // A folder ("//", "pictures/") is no picture, and its name would not
    // come back the same from a save.
    if (!resolved.has_filename())
        throw Error(std::string(what) + " is not a file name (it names a folder)");
    return resolved.string();
}

}  // namespace zeltra
