#include "model/fileopen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "model/error.h"

namespace zeltra {

int OpenRegularFile(const std::string& path) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer. The type is then checked on what was opened, not on the name,
    // so nothing can be swapped in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (fd < 0) {
        const int err = errno;
        // A socket cannot be opened at all; say what it is, not ENXIO.
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            throw Error("Cannot open file " + path + ": not a regular file");
        throw Error("Cannot open file " + path + ": " + ErrnoText(err));
    }
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throw Error("Cannot open file " + path + ": " + ErrnoText(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Error("Cannot open file " + path + ": not a regular file");
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        throw Error("Cannot open file " + path + ": " + ErrnoText(err));
    }
    return fd;
}

}  // namespace zeltra
