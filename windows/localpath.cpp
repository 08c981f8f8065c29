/*
 * Converts file names between QString and the bytes the system uses, and answers questions about
 * such a name without ever throwing a file system error.
 */
#include "windows/localpath.h"

#include <QFile>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zeltra {

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString ShownName(const std::string& file) { return QFile::decodeName(file.c_str()); }

std::string AbsoluteName(const std::string& file) {
    // std::filesystem keeps a name's bytes on POSIX; QFileInfo would decode it.
    std::error_code failed;
    std::filesystem::path absolute = std::filesystem::absolute(file, failed);
    // With no absolute form to be had, the name goes on as given and is still normalised.
    if (failed) absolute = file;
    return absolute.lexically_normal().string();
}

bool HasSuffix(const std::string& file, const char* suffix) {
    const std::size_t slash = file.rfind('/');
    const std::size_t dot = file.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::size_t n = std::strlen(suffix);
    if (file.size() - dot - 1 != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(file[dot + 1 + i]);
        const char lower =
            c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
        // Only the name's letter is lowered, so `suffix` must come in lower case and without its
        // dot.
        if (lower != suffix[i]) return false;
    }
    return true;
}

bool NameExists(const std::string& file) {
    std::error_code failed;
    // A failed lookup counts as not there.
    return std::filesystem::exists(file, failed);
}

}  // namespace zeltra
