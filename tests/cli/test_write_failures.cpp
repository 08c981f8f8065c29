// Every file the program writes (end image, vector file, morph frames, the
// batch tool's output) on a folder that refuses it: read-only, full or
// missing. The old file must stay as it was, no temporary file may be left
// behind, and the message must name the file.
//
// Root ignores permission bits, so as root the read-only and full folders are
// small tmpfs mounts of the test's own; without root the read-only folder is
// a chmod and the full disk is skipped.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/morph.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/project.h"
#include "model/vectorfile.h"
#include "tests/support/testutil.h"

using namespace zeltra;
namespace fs = std::filesystem;

namespace {

enum class Failure { ReadOnly, Full, Missing };

const char* name(Failure f) {
    return f == Failure::ReadOnly ? "read-only folder"
           : f == Failure::Full   ? "full disk"
                                  : "missing folder";
}

const std::vector<std::uint8_t> kOld = {'o', 'l', 'd'};

class WriteFailures : public testing::Test {
protected:
    void SetUp() override {
        base = test::TempDir();
        test::WriteFile(base + "/s.bmp", test::CoordinateBmp(40, 30));
        std::vector<std::uint8_t> vek;
        for (float v : {2.f, 2.f, 30.f, 20.f, 3.f, 1.f, 31.f, 22.f, 1.f, 2.f, 0.5f}) {
            const auto u = std::bit_cast<std::uint32_t>(v);
            for (int i = 0; i < 4; ++i) vek.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
        }
        test::WriteFile(base + "/p.vek", vek);
        project.SetStartImage(MemoryStream(test::CoordinateBmp(40, 30)));
        AddPairsFromRecords(vek, project.Pairs);
    }
    void TearDown() override {
        Cleanup();
        fs::remove_all(base);
    }

    void Cleanup() {
        if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
        mounted = false;
        if (!folder.empty()) {
            ::chmod(folder.c_str(), 0755);
            fs::remove_all(folder);
        }
    }

    // Makes `folder` fail the given way, with kOld in folder/file beforehand
    // (the missing folder has nothing). Returns false (and says why) when this
    // machine cannot set that up.
    bool Prepare(Failure f, const std::string& file) {
        folder = base + "/out";
        if (f == Failure::Missing) return true;
        fs::create_directory(folder);
        const bool root = ::geteuid() == 0;
        if (root) {
            // In a mount namespace of the test's own, a mount left by a test
            // that dies half-way vanishes with the process.
            static const bool ownNamespace =
                ::unshare(CLONE_NEWNS) == 0 &&
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
            (void)ownNamespace;
            if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
                skip = "cannot mount a tmpfs here";
                return false;
            }
            mounted = true;
        } else if (f == Failure::Full) {
            skip = "a full disk needs a tmpfs mount, which needs root";
            return false;
        }
        test::WriteFile(folder + "/" + file, kOld);
        if (f == Failure::Full) {
            // Fill every remaining block.
            const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
            const std::vector<char> block(4096, 'x');
            while (::write(fd, block.data(), block.size()) > 0) {
            }
            ::close(fd);
        } else if (root) {
            if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k") !=
                0) {
                skip = "cannot make the tmpfs read-only";
                return false;
            }
        } else {
            ::chmod(folder.c_str(), 0555);
        }
        return true;
    }

    std::string base, folder, skip;
    bool mounted = false;
    Project project;
};

TEST_F(WriteFailures, OldFilesStayAndNoTemporaryFileIsLeft) {
    struct Writer {
        const char* what;
        std::string file;  // the one file the writer writes first
        std::function<std::string(const std::string& folder)> write;  // the error message
    };
    auto caught = [](const std::function<void()>& f) -> std::string {
        try {
            f();
        } catch (const Error& e) {
            return e.what();
        }
        return "(no error)";
    };
    const Writer writers[] = {
        {"end image", "end.bmp",
         [&](const std::string& d) {
             return caught([&] {
                 SaveBmpBuffer(d + "/end.bmp", *project.EndBmp, project.ImgWidth,
                               project.ImgHeight);
             });
         }},
        {"vector file", "pairs.vek",
         [&](const std::string& d) {
             return caught([&] { SaveVectorFile(d + "/pairs.vek", project.Pairs); });
         }},
        {"morph frames", "frame1.bmp",
         [&](const std::string& d) {
             return caught([&] { RunMorph(project, 2, d + "/frame", {}); });
         }},
        {"batch warp output", "out.bmp",
         [&](const std::string& d) {
             const std::string cmd = std::string("'") + ZELTRA_BATCH + "' warp -q --start '" +
                                     base + "/s.bmp' --vectors '" + base + "/p.vek' --out '" + d +
                                     "/out.bmp' 2>'" + base + "/err.txt'";
             const int status = std::system(cmd.c_str());
             EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
             const auto err = test::ReadFile(base + "/err.txt");
             std::string text(err.begin(), err.end());
             const std::string tag = "zeltra-batch: ";
             if (text.rfind(tag, 0) == 0) text.erase(0, tag.size());
             if (!text.empty() && text.back() == '\n') text.pop_back();
             return text;
         }},
    };
    std::vector<std::string> skipped;
    for (Failure f : {Failure::ReadOnly, Failure::Full, Failure::Missing})
        for (const Writer& w : writers) {
            SCOPED_TRACE(std::string(w.what) + " on a " + name(f));
            if (!Prepare(f, w.file)) {
                skipped.push_back(std::string(name(f)) + ": " + skip);
                Cleanup();
                continue;
            }
            const std::string target = folder + "/" + w.file;
            const std::string message = w.write(folder);
            EXPECT_EQ(message,
                      f == Failure::Full ? "Stream write error: cannot write file " + target +
                                               ": No space left on device"
                      : f == Failure::ReadOnly
                          ? "Cannot create file " + target + ": read-only file system"
                          : "Cannot create file " + target + ": no such file or directory");
            if (f == Failure::Missing) {
                EXPECT_FALSE(fs::exists(folder));
            } else {
                EXPECT_EQ(test::ReadFile(target), kOld);
                std::set<std::string> expect{w.file};
                if (f == Failure::Full) expect.insert("filler");
                EXPECT_EQ(test::FileNames(folder), expect);
            }
            Cleanup();
        }
    if (!skipped.empty()) {
        std::string all;
        for (const auto& s : skipped) all += s + "; ";
        GTEST_SKIP() << "rows skipped: " << all;
    }
}

}  // namespace
