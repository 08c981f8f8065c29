#include "model/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/error.h"

namespace zeltra {

namespace {

// The file a path names once symbolic links are followed, so that saving
// through a link replaces the file it points to, not the link.
std::string resolveTarget(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf) != nullptr) return buf;
    return path;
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

}  // namespace

void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string target = resolveTarget(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw Error("Cannot create file " + path);
    std::string tmpl = target + ".zeltra-XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) throw Error("Cannot create file " + path);
    // The first failure's reason is the one worth telling (a full disk
    // shows in write, fsync or close depending on the file system).
    int why = 0;
    auto step = [&why](bool done) {
        if (!done && why == 0) why = errno != 0 ? errno : EIO;
        return done;
    };
    bool ok = step(::fchmod(fd, newFileMode(target)) == 0);
    ok = ok && step(writeAll(fd, bytes.data(), bytes.size()));
    ok = ok && step(::fsync(fd) == 0);
    ok = step(::close(fd) == 0) && ok;
    ok = ok && step(::rename(tmpl.c_str(), target.c_str()) == 0);
    if (!ok) {
        ::unlink(tmpl.c_str());
        throw Error("Stream write error: cannot write file " + path + ": " + std::strerror(why));
    }
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::uint64_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Error("Cannot open file " + path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Error("Cannot open file " + path);
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        throw Error("Stream read error");
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const ssize_t r = ::read(fd, chunk, sizeof chunk);
        if (r < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            throw Error("Stream read error");
        }
        if (r == 0) break;
        if (bytes.size() + static_cast<std::size_t>(r) > maxBytes) {
            ::close(fd);
            throw Error("Stream read error");
        }
        bytes.insert(bytes.end(), chunk, chunk + r);
    }
    ::close(fd);
    return bytes;
}

}  // namespace zeltra
