// Hidden files of writers killed between linking their content in and
// renaming it: removed from the folders written to, but only when their
// writer is certainly gone.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "model/atomicfile.h"
#include "model/leftovers.h"
#include "tests/support/testutil.h"

using namespace zeltra;
namespace fs = std::filesystem;

namespace {

// A process id that no process has any more: a child that has ended.
long deadPid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

std::string hex(long v) {
    char text[20];
    std::snprintf(text, sizeof text, "%lx", v);
    return text;
}

TEST(Leftovers, OnlyExactNamesOfGoneWritersAreRemoved) {
    const std::string dir = test::TempDir();
    const std::string dead = hex(deadPid());
    const std::string alive = hex(::getppid());
    const std::vector<std::uint8_t> content = {'B', 'M'};
    struct Case {
        std::string name;
        bool gone;
    };
    const Case cases[] = {
        {".zeltra-" + dead + "-0", true},
        {".zeltra-" + dead + "-1f", true},
        {".zeltra-" + alive + "-0", false},            // its writer runs
        {".zeltra-" + hex(::getpid()) + "-3", false},  // ours
        {".zeltra-" + dead + "-0x", false},            // not the pattern
        {".zeltra-" + dead + "-01", false},            // "%x" writes no leading 0
        {".zeltra-" + dead + "-", false},
        {".zeltra-" + dead, false},
        {".zeltra-Ab12cd", false},  // a named temporary file
        {"x.zeltra-" + dead + "-0", false},
        {".zeltra-" + dead + "-123456789", false},  // more than 8 digits
    };
    for (const Case& c : cases) test::WriteFile(dir + "/" + c.name, content);
    fs::create_directory(dir + "/.zeltra-" + dead + "-2");  // not a file
    fs::create_symlink(dir + "/.zeltra-" + dead + "-0", dir + "/.zeltra-" + dead + "-3");

    // Just written: a writer elsewhere could still be about to rename it.
    EXPECT_EQ(RemoveWriterLeftovers(dir, std::chrono::seconds(60)), 0);
    EXPECT_EQ(RemoveWriterLeftovers(dir, std::chrono::seconds(0)), 2);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(dir + "/" + c.name), !c.gone) << c.name;
    EXPECT_TRUE(fs::is_directory(dir + "/.zeltra-" + dead + "-2"));
    EXPECT_TRUE(fs::is_symlink(dir + "/.zeltra-" + dead + "-3"));
    fs::remove_all(dir);
}

// A save looks at its folder (once a run) and leaves young leftovers alone.
TEST(Leftovers, ASaveKeepsAFreshLeftover) {
    const std::string dir = test::TempDir();
    const std::string leftover = dir + "/.zeltra-" + hex(deadPid()) + "-0";
    test::WriteFile(leftover, {'x'});
    WriteFileAtomically(dir + "/a.bmp", std::vector<std::uint8_t>{'a'});
    EXPECT_TRUE(fs::exists(leftover));
    EXPECT_EQ(test::ReadFile(dir + "/a.bmp"), std::vector<std::uint8_t>{'a'});
    fs::remove_all(dir);
}

}  // namespace
