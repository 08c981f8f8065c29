/*
 * Guards the files a run is about to write: an output that is one of the inputs is refused, and so
 * is a frame file that cannot be created. The identities of the inputs are taken once into a list,
 * and each output is then compared with it by device and inode, so another spelling, a hard link
 * or a symbolic link still counts as the same file.
 */
#include "cli/outputcheck.h"

#include <sys/stat.h>

#include "engine/framefile.h"
#include "model/atomicfile.h"
#include "model/error.h"

namespace zeltra::cli {

namespace {

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool exists = false;
};

FileId idOf(const std::string& path) {
    // stat follows symbolic links. An empty path or a failed stat gives exists == false, which
    // matches nothing.
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, true};
}

struct Inputs {
    std::vector<std::pair<FileId, const NamedInput*>> ids;
    explicit Inputs(const std::vector<NamedInput>& inputs) {
        // Keeps pointers into the caller's vector, which must outlive this object.
        for (const NamedInput& in : inputs) ids.emplace_back(idOf(in.second), &in);
    }
    void refuse(const std::string& output) const {
        const FileId out = idOf(output);
        // A file that does not exist yet cannot be an input.
        if (!out.exists) return;
        for (const auto& [id, in] : ids)
            if (id.exists && id.dev == out.dev && id.ino == out.ino)
                throw Error("Cannot write " + output + ": it is the " + in->first + " file " +
                            in->second);
    }
};

}  // namespace

void RefuseOutputOverInput(const std::string& output, const std::vector<NamedInput>& inputs) {
    Inputs(inputs).refuse(output);
}

void CheckFrameOutputs(const std::string& prefix, std::int32_t first, std::int32_t last,
                       FrameFormat format, const std::vector<NamedInput>& inputs, void (*stop)()) {
    const Inputs ids(inputs);
    // Counted in 64 bits: the last frame may be the largest 32-bit number,
    // past which a 32-bit counter would wrap and never end the loop.
    for (std::int64_t k = first; k <= last; ++k) {
        // Called at the first frame and every 1024 after it: for 1..3000 at 1, 1025 and 2049.
        if (stop != nullptr && (k - first) % 1024 == 0) stop();
        const std::string name = FrameFileName(prefix, k, format);
        ids.refuse(name);
        CheckCanCreate(name);
    }
}

}  // namespace zeltra::cli
