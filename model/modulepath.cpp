/*
 * Finds a module by the executable's real location, trying its own folder before the installed
 * one.
 */
#include "model/modulepath.h"

#include <limits.h>
#include <unistd.h>

namespace zeltra {

namespace {

// The folder of the running executable, with a slash; empty if unknown.
std::string executableFolder() {
    char buf[PATH_MAX];
    // readlink writes no terminating NUL, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    const std::string self(buf, static_cast<std::size_t>(n));
    const std::size_t slash = self.find_last_of('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
}

}  // namespace

std::string ModulePath(const std::string& file) {
    const std::string folder = executableFolder();
    if (folder.empty()) return file;
    const std::string beside = folder + file;
    // Only existence is tested here; the installed path below is returned unchecked.
    if (::access(beside.c_str(), F_OK) == 0) return beside;
    return folder + ZELTRA_INSTALLED_MODULES + "/" + file;
}

}  // namespace zeltra
