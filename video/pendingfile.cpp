#include "video/pendingfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include "model/error.h"

namespace zeltra::video {

namespace {

std::string resolveTarget(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf) != nullptr) return buf;
    return path;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

mode_t newFileMode(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string reason(int error) { return std::strerror(error); }

}  // namespace

PendingFile::PendingFile(const std::string& path) : path_(path), target_(resolveTarget(path)) {
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw Error("Cannot create file " + path_ + ": not a regular file");
    // An unnamed file needs /proc to be given a name at the end.
    bool folderRefused = false;
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd_ = ::open(folderOf(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        folderRefused = fd_ < 0 && (errno == ENOENT || errno == EACCES || errno == EROFS ||
                                    errno == ENOTDIR || errno == ENOSPC || errno == EDQUOT);
    }
    if (fd_ < 0 && !folderRefused) {
        // No unnamed files here: a named temporary instead.
        named_ = target_ + ".zeltra-XXXXXX";
        fd_ = ::mkostemp(named_.data(), O_CLOEXEC);
        if (fd_ < 0) named_.clear();
    }
    if (fd_ < 0) throw Error("Cannot create file " + path_ + ": " + reason(errno));
}

PendingFile::~PendingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!named_.empty()) ::unlink(named_.c_str());
}

void PendingFile::fail(int error) const {
    throw Error("Stream write error: cannot write file " + path_ + ": " +
                reason(error != 0 ? error : EIO));
}

void PendingFile::Write(const std::uint8_t* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::pwrite(fd_, bytes, n, static_cast<off_t>(position_));
        if (w < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        bytes += w;
        n -= static_cast<std::size_t>(w);
        position_ += static_cast<std::uint64_t>(w);
    }
    if (position_ > size_) size_ = position_;
}

void PendingFile::ReadAt(std::uint64_t offset, std::uint8_t* bytes, std::size_t n) const {
    while (n > 0) {
        const ssize_t r = ::pread(fd_, bytes, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) throw Error("Stream read error: cannot read back file " + path_);
        bytes += r;
        n -= static_cast<std::size_t>(r);
        offset += static_cast<std::uint64_t>(r);
    }
}

void PendingFile::Commit() {
    if (::fchmod(fd_, newFileMode(target_)) != 0 || ::fsync(fd_) != 0) fail(errno);
    if (named_.empty()) {
        // Name the unnamed file beside the target, then rename it over the
        // target: linkat cannot replace a file.
        const std::string fdPath = "/proc/self/fd/" + std::to_string(fd_);
        std::random_device random;
        for (int attempt = 0;; ++attempt) {
            std::string name = target_ + ".zeltra-" + std::to_string(random());
            if (::linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) ==
                0) {
                named_ = std::move(name);
                break;
            }
            if (errno != EEXIST || attempt == 100) fail(errno);
        }
    }
    const int closed = ::close(fd_);
    const int closeError = errno;
    fd_ = -1;
    if (closed != 0) fail(closeError);
    if (::rename(named_.c_str(), target_.c_str()) != 0) fail(errno);
    named_.clear();
}

}  // namespace zeltra::video
