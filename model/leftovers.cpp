/*
 * Deletes the files of dead writers from a folder. RemoveLeftoversOnce lets each folder name
 * through once and passes it to RemoveWriterLeftovers, which tests each entry's name, then its
 * process, then its type and age, and unlinks what passes them all.
 */
#include "model/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>
#include <set>

namespace zeltra {

namespace {

// 1 to 8 lowercase hexadecimal digits (as "%x" writes them) from `pos` up
// to `end`; false for anything else.
bool hexRun(const std::string& s, std::size_t pos, std::size_t end, unsigned long& value) {
    // Eight digits fit 32 bits, so value cannot overflow. "1a3" gives 1, 26, then 419; an empty
    // run is refused.
    if (end <= pos || end - pos > 8) return false;
    value = 0;
    for (std::size_t i = pos; i < end; ++i) {
        const char c = s[i];
        const bool digit = c >= '0' && c <= '9';
        if (!digit && !(c >= 'a' && c <= 'f')) return false;
        value = value * 16 + static_cast<unsigned long>(digit ? c - '0' : c - 'a' + 10);
    }
    // "%x" writes no leading zeros.
    return s[pos] != '0' || end - pos == 1;
}

// Signal 0 delivers nothing and only tests for the process. Failure with EPERM means it exists
// under another user, so only ESRCH counts as gone.
bool processGone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

bool IsWriterLeftoverName(const std::string& name, long& pid) {
    static const std::string kStart = ".zeltra-";
    if (name.compare(0, kStart.size(), kStart) != 0) return false;
    const std::size_t dash = name.find('-', kStart.size());
    if (dash == std::string::npos) return false;
    unsigned long p = 0, n = 0;
    if (!hexRun(name, kStart.size(), dash, p) || !hexRun(name, dash + 1, name.size(), n))
        return false;
    // To kill, 0 would mean the caller's own process group, and a larger number could turn
    // negative as a pid_t.
    if (p == 0 || p > 0x7FFFFFFF) return false;
    pid = static_cast<long>(p);
    return true;
}

int RemoveWriterLeftovers(const std::string& folder, std::chrono::seconds minAge) {
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 0;
    // On success the DIR owns dirFd and closedir closes it; on failure it must be closed here.
    DIR* dir = ::fdopendir(dirFd);
    if (dir == nullptr) {
        ::close(dirFd);
        return 0;
    }
    const std::time_t now = std::time(nullptr);
    const long self = static_cast<long>(::getpid());
    int removed = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        long pid = 0;
        if (!IsWriterLeftoverName(name, pid) || pid == self || !processGone(pid)) continue;
        struct stat st {};
        // Links are not followed, so a symbolic link fails the regular-file test. A status time in
        // the future gives a negative age and the file stays.
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            now - st.st_ctime < minAge.count())
            continue;
        if (::unlinkat(dirFd, name.c_str(), 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

void RemoveLeftoversOnce(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> done;
    {
        // The lock covers only the set, not the scan: a second caller returns at once, perhaps
        // while the first still scans.
        const std::lock_guard<std::mutex> lock(mutex);
        if (!done.insert(folder).second) return;
    }
    RemoveWriterLeftovers(folder, std::chrono::minutes(1));
}

}  // namespace zeltra
