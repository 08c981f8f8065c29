#include "model/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "model/error.h"
#include "model/fileopen.h"
#include "model/leftovers.h"
#include "model/prefault.h"

namespace zeltra {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a path names once symbolic links are followed, so that saving
// through a link replaces the file it points to, not the link. A dangling
// link is followed too: the file it names is created.
std::string resolveTarget(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf) != nullptr) return buf;
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf);
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return p;
        const std::string to(buf, static_cast<std::size_t>(n));
        p = to.front() == '/' ? to : folderOf(p) + "/" + to;
    }
    return p;
}

mode_t newFileMode(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// A short name in `folder` that is not taken yet, whatever the length of
// the target's name: the target may use all 255 bytes a name may have.
std::string freshTempName(const std::string& folder) {
    static std::atomic<unsigned> counter{0};
    const unsigned n = counter.fetch_add(1, std::memory_order_relaxed);
    char name[40];
    std::snprintf(name, sizeof name, "/.zeltra-%x-%x", static_cast<unsigned>(::getpid()), n);
    return folder + name;
}

void checkTarget(const std::string& path, const std::string& target) {
    auto refuse = [&](const std::string& why) {
        throw Error("Cannot create file " + path + ": " + why);
    };
    const std::string folder = folderOf(target);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) refuse(ErrnoText(errno));
    if (!S_ISDIR(st.st_mode)) refuse(ErrnoText(ENOTDIR));
    // AT_EACCESS: decided for the effective user, as an open would be.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        refuse(ErrnoText(errno));
    if (::stat(target.c_str(), &st) != 0) {
        // Only a file that is not there yet may be created; a name too long
        // or a loop of links would fail later, or be replaced by a file.
        if (errno != ENOENT) refuse(ErrnoText(errno));
        return;
    }
    if (!S_ISREG(st.st_mode)) refuse("not a regular file");
    // The rename would replace a file the user may not write (the folder's
    // permission is all it asks for); a plain save would be refused.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) refuse(ErrnoText(errno));
}

// The new content's file. Unnamed (O_TMPFILE) where the file system allows
// it, so that even a killed process leaves nothing behind; `name` is empty
// then until it is linked in.
struct TempFile {
    int fd = -1;
    std::string name;
};

TempFile createTemp(const std::string& folder) {
    TempFile t;
    // Read and write: some writers read back what they wrote.
    t.fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (t.fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return t;
    std::string tmpl = folder + "/.zeltra-XXXXXX";
    t.fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (t.fd >= 0) t.name = tmpl;
    return t;
}

// Gives an unnamed temporary file a short name beside the target.
bool linkIn(TempFile& t, const std::string& folder) {
    const std::string self = "/proc/self/fd/" + std::to_string(t.fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = freshTempName(folder);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno == ENOENT && ::linkat(t.fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
            t.name = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void CheckCanCreate(const std::string& path) { checkTarget(path, resolveTarget(path)); }

AtomicFile::AtomicFile(const std::string& path) : path_(path), target_(resolveTarget(path)) {
    checkTarget(path_, target_);
    folder_ = folderOf(target_);
    RemoveLeftoversOnce(folder_);
    TempFile tmp = createTemp(folder_);
    if (tmp.fd < 0) throw Error("Cannot create file " + path_ + ": " + ErrnoText(errno));
    fd_ = tmp.fd;
    tempName_ = tmp.name;
    if (::fchmod(fd_, newFileMode(target_)) != 0) fail(errno);
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!tempName_.empty()) ::unlink(tempName_.c_str());
}

void AtomicFile::fail(int why) {
    if (why == 0) why = EIO;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempName_.empty()) ::unlink(tempName_.c_str());
    tempName_.clear();
    throw Error("Stream write error: cannot write file " + path_ + ": " + std::strerror(why));
}

void AtomicFile::Write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) fail(EBADF);
    if (!writeAll(fd_, bytes.data(), bytes.size())) fail(errno);
}

void AtomicFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) fail(EBADF);
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        const ssize_t w = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
        if (w < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        p += w;
        n -= static_cast<std::size_t>(w);
        offset += static_cast<std::uint64_t>(w);
    }
}

void AtomicFile::ReadAt(std::uint64_t offset, std::uint8_t* bytes, std::size_t n) const {
    while (n > 0) {
        const ssize_t r = fd_ < 0 ? -1 : ::pread(fd_, bytes, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) throw Error("Stream read error: cannot read back file " + path_);
        bytes += r;
        n -= static_cast<std::size_t>(r);
        offset += static_cast<std::uint64_t>(r);
    }
}

void AtomicFile::Commit() {
    if (fd_ < 0) fail(EBADF);
    // The first failure's reason is the one worth telling (a full disk
    // shows in write, fsync or close depending on the file system).
    if (::fsync(fd_) != 0) fail(errno);
    TempFile tmp{fd_, tempName_};
    if (tempName_.empty()) {
        if (!linkIn(tmp, folder_)) fail(errno);
        tempName_ = tmp.name;
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) fail(errno);
    if (::rename(tempName_.c_str(), target_.c_str()) != 0) fail(errno);
    tempName_.clear();
    syncFolder(folder_);
}

void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    AtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::uint64_t maxBytes,
                                        const HeadCheck& check) {
    const int fd = OpenRegularFile(path);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const auto tooLarge = [&] {
        return FileTooLarge("Stream read error: " + path + " is larger than " +
                            std::to_string(maxBytes) + " bytes");
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw Error("Stream read error: " + path + ": " + ErrnoText(errno));
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > maxBytes) throw tooLarge();
    std::vector<std::uint8_t> bytes;
    // Appends up to `limit` bytes in all; false at the end of the file.
    std::uint8_t chunk[1 << 16];
    const auto readUpTo = [&](std::uint64_t limit) {
        while (bytes.size() < limit) {
            const ssize_t r =
                ::read(fd, chunk, std::min<std::uint64_t>(sizeof chunk, limit - bytes.size()));
            if (r < 0) {
                if (errno == EINTR) continue;
                throw Error("Stream read error: " + path + ": " + ErrnoText(errno));
            }
            if (r == 0) return false;
            bytes.insert(bytes.end(), chunk, chunk + r);
        }
        return true;
    };
    // The head first, so that a check can refuse a foreign file before the
    // rest of it is read.
    if (check) {
        readUpTo(std::min<std::uint64_t>(kHeadBytes, maxBytes));
        check(bytes, size);
    }
    bytes.reserve(static_cast<std::size_t>(size));
    PrefaultForWrite(bytes.data(), bytes.capacity());
    // One byte beyond the limit tells a file that grew while being read.
    if (readUpTo(maxBytes) && readUpTo(maxBytes + 1)) throw tooLarge();
    return bytes;
}

}  // namespace zeltra
