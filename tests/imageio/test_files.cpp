// Opening, reading and writing the files a user names: only regular files
// are read, a refusal says why, and a write replaces the target whole or not
// at all, through symbolic links, for any legal name.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "imageio/pictureload.h"
#include "model/atomicfile.h"
#include "model/error.h"
#include "model/vectorfile.h"
#include "tests/support/testutil.h"

using namespace zeltra;
namespace fs = std::filesystem;

namespace {

std::string caught(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

std::vector<std::string> listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class Files : public testing::Test {
protected:
    void SetUp() override { dir = test::TempDir(); }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
};

// A named pipe, a socket or a device would block a reader or never end: it
// is refused at once by every reader of the program.
TEST_F(Files, ReadersRefuseWhatIsNotARegularFile) {
    const std::string fifo = dir + "/pipe.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string sock = dir + "/sock.bmp";
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // A reader that blocks would hang the test; the alarm ends it instead.
    ::alarm(30);
    for (const std::string& path : {fifo, sock, std::string("/dev/zero"), dir}) {
        SCOPED_TRACE(path);
        const std::string expect = "Cannot open file " + path + ": not a regular file";
        EXPECT_EQ(caught([&] { ReadWholeFile(path, 100); }), expect);
        EXPECT_EQ(caught([&] { LoadPicture(path); }), expect);
        RadaVektoru* list = nullptr;
        EXPECT_EQ(caught([&] { LoadVectorFile(path, list); }), expect);
        EXPECT_EQ(list, nullptr);
    }
    ::alarm(0);
    ::close(s);
}

TEST_F(Files, AVectorFileOfTooManyPairsSaysSo) {
    const std::string path = dir + "/big.vek";
    test::WriteFile(path, {});
    // Sparse: one record more than the limit costs no disk.
    fs::resize_file(path, kMaxVectorFileBytes + kVectorRecordSize);
    RadaVektoru* list = nullptr;
    EXPECT_EQ(caught([&] { LoadVectorFile(path, list); }),
              "Stream read error: " + path + " holds more than 4194304 line pairs");
    EXPECT_EQ(list, nullptr);
}

// Names up to the file system's 255 bytes, whatever the temporary file is
// called; nothing but the file is left.
TEST_F(Files, LongestNamesCanBeWritten) {
    for (std::size_t length : {240u, 242u, 250u, 255u}) {
        const std::string path = dir + "/" + std::string(length - 4, 'n') + ".bmp";
        WriteFileAtomically(path, std::vector<std::uint8_t>{1, 2});
        WriteFileAtomically(path, std::vector<std::uint8_t>{3});  // over an existing one
        EXPECT_EQ(test::ReadFile(path), (std::vector<std::uint8_t>{3})) << length;
        EXPECT_EQ(listing(dir), std::vector<std::string>{fs::path(path).filename()});
        fs::remove(path);
    }
}

// Saving through a link writes the file it points to, even one that does not
// exist yet; the link stays a link. An existing file keeps its mode.
TEST_F(Files, WritesGoThroughLinksAndKeepTheMode) {
    const std::string target = dir + "/target.bmp";
    fs::create_symlink("target.bmp", dir + "/dangling.bmp");
    WriteFileAtomically(dir + "/dangling.bmp", std::vector<std::uint8_t>{5});
    EXPECT_TRUE(fs::is_symlink(dir + "/dangling.bmp"));
    EXPECT_EQ(test::ReadFile(target), (std::vector<std::uint8_t>{5}));

    ::chmod(target.c_str(), 0640);
    fs::create_symlink(target, dir + "/absolute.bmp");
    WriteFileAtomically(dir + "/absolute.bmp", std::vector<std::uint8_t>{6});
    EXPECT_TRUE(fs::is_symlink(dir + "/absolute.bmp"));
    EXPECT_EQ(test::ReadFile(target), (std::vector<std::uint8_t>{6}));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(listing(dir),
              (std::vector<std::string>{"absolute.bmp", "dangling.bmp", "target.bmp"}));

    // A link into a missing folder is refused like the folder itself.
    fs::create_symlink("nowhere/x.bmp", dir + "/lost.bmp");
    EXPECT_EQ(caught([&] { WriteFileAtomically(dir + "/lost.bmp", std::vector<std::uint8_t>{1}); }),
              "Cannot create file " + dir + "/lost.bmp: no such file or directory");
}

// The checks a save and a run's output make before anything is computed.
TEST_F(Files, CheckCanCreateTellsWhy) {
    test::WriteFile(dir + "/file", {1});
    fs::create_directory(dir + "/sub");
    struct Case {
        std::string path, reason;  // empty reason: may be created
    };
    const Case cases[] = {
        {dir + "/new.bmp", ""},
        {dir + "/file", ""},
        {dir + "/missing/f1.bmp", "no such file or directory"},
        {dir + "/file/f1.bmp", "not a directory"},
        {dir + "/sub", "not a regular file"},
    };
    for (const Case& c : cases) {
        const std::string got = caught([&] { CheckCanCreate(c.path); });
        EXPECT_EQ(got, c.reason.empty() ? "(no error)"
                                        : "Cannot create file " + c.path + ": " + c.reason);
    }
}

// A file the user may not write is not replaced through the folder's
// permission: the save is refused as a plain open would be, for the user
// who saves. Root may write any file, so the refusal is shown by a child
// process that has become an ordinary user.
TEST_F(Files, AFileTheUserMayNotWriteIsNotReplaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    const std::string path = dir + "/theirs.bmp";
    test::WriteFile(path, {1, 2, 3});
    ::chmod(path.c_str(), 0444);
    ::chmod(dir.c_str(), 0777);  // the folder itself lets anyone rename into it
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string message = "(could not become nobody)";
        if (::setgid(65534) == 0 && ::setuid(65534) == 0)
            message = caught([&] { WriteFileAtomically(path, std::vector<std::uint8_t>{9}); });
        (void)!::write(pipeFds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string message;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        message.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(message, "Cannot create file " + path + ": permission denied");
    EXPECT_EQ(test::ReadFile(path), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(listing(dir), std::vector<std::string>{"theirs.bmp"});

    // Root's own open would succeed, and so does its save; the mode stays.
    WriteFileAtomically(path, std::vector<std::uint8_t>{4});
    EXPECT_EQ(test::ReadFile(path), (std::vector<std::uint8_t>{4}));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

}  // namespace
