/*
 * Loads a project file for a batch run and checks with stat that its pictures can be reached, so
 * that a missing one is reported before the work starts.
 */
#include "cli/batchproject.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "model/error.h"

namespace zeltra::cli {

namespace {

void requirePicture(const std::string& project, const std::string& picture, const char* which) {
    struct stat st {};
    if (::stat(picture.c_str(), &st) == 0) return;
    // errno is saved at once, as building the message could change it.
    const int why = errno;
    throw Error("Cannot open project " + project + ": its " + which + " picture " + picture +
                (why == ENOENT ? " is missing" : std::string(": ") + std::strerror(why)));
}

}  // namespace

ProjectFileData LoadBatchProject(const std::string& path) {
    ProjectFileData data = LoadProjectFile(path);
    if (data.startPicture.empty())
        throw Error("Cannot open project " + path + ": it has no start picture");
    requirePicture(path, data.startPicture, "start");
    // The end picture is optional; it is checked only when named.
    if (!data.endPicture.empty()) requirePicture(path, data.endPicture, "end");
    return data;
}

}  // namespace zeltra::cli
