// The window program and the batch tool as a user meets them on a terminal:
// their help and version (with no display at all), one version for both,
// their manual pages and their bash completion, each against what the
// programs themselves say.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/testutil.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
    int status = -1;
    std::string out, err;
};

std::string textOf(const std::string& path) {
    const auto bytes = zeltra::test::ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

class Programs : public testing::Test {
protected:
    void SetUp() override { dir = zeltra::test::TempDir(); }
    void TearDown() override { fs::remove_all(dir); }

    // Runs `command` (shell text) in the test's folder with no display and
    // no Qt platform named: a program that made its QApplication first
    // would abort.
    Ran run(const std::string& command) const {
        const std::string line = "cd '" + dir +
                                 "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "
                                 "timeout 60 " +
                                 command + " >out.txt 2>err.txt";
        const int status = std::system(line.c_str());
        Ran r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = textOf(dir + "/out.txt");
        r.err = textOf(dir + "/err.txt");
        return r;
    }

    std::string dir;
};

const std::string kProgram = std::string("'") + ZELTRA_PROGRAM + "'";
const std::string kBatch = std::string("'") + ZELTRA_BATCH + "'";

// The long and one-letter names of the options a --help lists, as they
// are typed ("--start", "-q").
std::vector<std::string> optionsOf(const std::string& help) {
    std::vector<std::string> names;
    const std::regex row(R"(^  (-[a-zA-Z], )?(--[a-z0-9-]+))");
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, row)) continue;
        if (m[1].matched) names.push_back(m[1].str().substr(0, 2));
        names.push_back(m[2].str());
    }
    return names;
}

// "warp, morph, ... or check" of the batch tool's "command" argument.
std::vector<std::string> commandsOf(const std::string& help) {
    std::smatch m;
    const std::regex row(R"(\n  command +([a-z, ]+)\n?)");
    if (!std::regex_search(help, m, row)) return {};
    std::vector<std::string> commands;
    std::istringstream words(std::regex_replace(m[1].str(), std::regex(",| or "), " "));
    for (std::string w; words >> w;) commands.push_back(w);
    return commands;
}

// As roff writes a name in bold: "\fB\-\-start\fR".
std::string bold(const std::string& name) {
    std::string roff;
    for (char c : name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    return "\\fB" + roff + "\\fR";
}

TEST_F(Programs, HelpVersionAndWrongOptionsNeedNoDisplay) {
    struct Case {
        std::string args;
        int status;
        bool onOut;
        std::string begins;
    };
    const std::string version = std::string("zeltra ") + ZELTRA_PROJECT_VERSION + "\n";
    const Case cases[] = {
        {"--help", 0, true, "Usage: zeltra [options] [--] [file ...]\n"},
        {"-h", 0, true, "Usage: zeltra "},
        {"start.bmp --help", 0, true, "Usage: zeltra "},
        {"--version", 0, true, version},
        {"-v", 0, true, version},
        {"--bogus", 2, false, "zeltra: Unknown option '--bogus'."},
        // Qt's own options and their values are left to Qt.
        {"-platform offscreen --style=fusion -reverse -x", 2, false,
         "zeltra: Unknown option '-x'."},
        {"-style", 2, false, "zeltra: Missing value after '-style'."},
    };
    for (const Case& c : cases) {
        const Ran r = run(kProgram + " " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
        const std::string& text = c.onOut ? r.out : r.err;
        EXPECT_EQ(text.rfind(c.begins, 0), 0u) << c.args << ": " << text;
        if (c.status == 2) {
            EXPECT_NE(r.err.find("Try 'zeltra --help'"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "") << c.args;
        }
    }
    // The usage names every kind of file the program opens.
    const std::string usage = run(kProgram + " --help").out;
    for (const char* kind : {".zeltra", ".vek", "BMP, PNG, JPEG"})
        EXPECT_NE(usage.find(kind), std::string::npos) << kind;
}

TEST_F(Programs, BothTellTheProjectsVersion) {
    const std::string version = ZELTRA_PROJECT_VERSION;
    EXPECT_EQ(run(kProgram + " --version").out, "zeltra " + version + "\n");
    EXPECT_EQ(run(kBatch + " --version").out, "zeltra-batch " + version + "\n");
    EXPECT_EQ(run(kBatch + " -v").out, "zeltra-batch " + version + "\n");
}

// A new option or command of the tool without its entry in the manual page
// fails here.
TEST_F(Programs, ManualPagesListEveryOptionAndCommand) {
    const std::string help = run(kBatch + " --help").out;
    const std::vector<std::string> options = optionsOf(help);
    const std::vector<std::string> commands = commandsOf(help);
    ASSERT_GT(options.size(), 30u) << help;
    ASSERT_EQ(commands.size(), 6u) << help;

    const std::string batchPage = textOf(ZELTRA_BATCH_MAN);
    for (const std::string& o : options)
        EXPECT_NE(batchPage.find(bold(o)), std::string::npos) << o << " is not in zeltra-batch.1";
    const std::size_t section = batchPage.find("\n.SH COMMANDS\n");
    const std::size_t next = batchPage.find("\n.SH ", section + 1);
    ASSERT_NE(section, std::string::npos);
    const std::string commandSection = batchPage.substr(section, next - section);
    for (const std::string& c : commands)
        EXPECT_NE(commandSection.find("\n.TP\n.B " + c + "\n"), std::string::npos)
            << c << " is not among the commands of zeltra-batch.1";

    const std::string programPage = textOf(ZELTRA_PROGRAM_MAN);
    for (const std::string& o : optionsOf(run(kProgram + " --help").out))
        EXPECT_NE(programPage.find(bold(o)), std::string::npos) << o << " is not in zeltra.1";
    for (const std::string* page : {&batchPage, &programPage})
        EXPECT_NE(page->find(std::string("\"Zeltra ") + ZELTRA_PROJECT_VERSION + "\""),
                  std::string::npos);
}

// `cmake --install` puts the pages and the completions where man and bash
// look for them; the batch tool's component carries its own.
TEST_F(Programs, InstallPutsPagesAndCompletionsInPlace) {
    const auto install = [&](const std::string& prefix, const std::string& component) {
        const std::string line = std::string("'") + CMAKE_COMMAND + "' --install '" +
                                 ZELTRA_BUILD_DIR + "'" + component + " --prefix '" + prefix +
                                 "' >/dev/null";
        return std::system(line.c_str());
    };
    const std::string all = dir + "/all", batch = dir + "/batch";
    ASSERT_EQ(install(all, ""), 0);
    ASSERT_EQ(install(batch, " --component batch"), 0);
    for (const char* program : {"zeltra", "zeltra-batch"}) {
        const std::string page = std::string("/share/man/man1/") + program + ".1";
        const std::string completion = std::string("/share/bash-completion/completions/") + program;
        EXPECT_EQ(textOf(all + page),
                  textOf(std::string(program) == "zeltra" ? ZELTRA_PROGRAM_MAN : ZELTRA_BATCH_MAN))
            << page;
        EXPECT_EQ(textOf(all + completion), textOf(std::string(ZELTRA_COMPLETIONS) + "/" + program))
            << completion;
        EXPECT_EQ(fs::exists(batch + page), std::string(program) == "zeltra-batch") << page;
    }
    EXPECT_TRUE(fs::exists(all + "/share/applications/zeltra.desktop"));
}

// Each completion run in bash as bash runs it on a Tab, the program found
// on the PATH; the words offered, sorted, one string.
TEST_F(Programs, CompletionOffersCommandsOptionsValuesAndFilesByKind) {
    for (const char* f : {"a.vek", "b.bmp", "c.PNG", "d.zeltra", "e.mp4", "f.txt", "g.zeltraseq"})
        zeltra::test::WriteFile(dir + "/" + f, {});
    fs::create_directory(dir + "/sub");
    const std::string script = R"sh(source "$1/$2"; shift 2
COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
"$(complete -p "$1" | sed 's/.*-F \([^ ]*\) .*/\1/')"
for w in "${COMPREPLY[@]}"; do echo "$w"; done | sort | tr '\n' ' ')sh";
    zeltra::test::WriteFile(dir + "/complete.sh", {script.begin(), script.end()});
    const std::string path = "env PATH='" + fs::path(ZELTRA_BATCH).parent_path().string() + "':'" +
                             fs::path(ZELTRA_PROGRAM).parent_path().string() + "':\"$PATH\" ";

    struct Case {
        std::string words;  // shell words; the last is the one being completed
        std::string offered;
    };
    const Case cases[] = {
        {"zeltra-batch ''", "average check morph pairs sequence warp "},
        {"zeltra-batch mo", "morph "},
        {"zeltra-batch -q --threads 4 s", "sequence "},
        {"zeltra-batch morph --sam", "--sampling "},
        {"zeltra-batch morph --fit ''", "contain cover faces stretch "},
        {"zeltra-batch morph --frame-format ''", "bmp png "},
        {"zeltra-batch morph --start ''", "b.bmp c.PNG sub "},
        {"zeltra-batch morph --vectors ''", "a.vek sub "},
        {"zeltra-batch sequence --pictures b.bmp ''", "b.bmp c.PNG sub "},
        {"zeltra-batch sequence --project ''", "d.zeltra sub "},
        {"zeltra-batch sequence --sequence ''", "g.zeltraseq sub "},
        {"zeltra-batch morph --video ''", "e.mp4 sub "},
        {"zeltra-batch pairs --out ''", "a.vek sub "},
        {"zeltra-batch warp --out ''", "b.bmp sub "},
        {"zeltra-batch morph --frames ''", ""},
        {"zeltra --h", "--help "},
        {"zeltra ''", "a.vek b.bmp c.PNG d.zeltra g.zeltraseq sub "},
        {"zeltra -- -", ""},
    };
    for (const Case& c : cases) {
        const std::string program = c.words.substr(0, c.words.find(' '));
        const Ran r =
            run(path + "bash complete.sh '" + ZELTRA_COMPLETIONS + "' " + program + " " + c.words);
        EXPECT_EQ(r.status, 0) << c.words << ": " << r.err;
        EXPECT_EQ(r.out, c.offered) << c.words;
        EXPECT_EQ(r.err, "") << c.words;
    }
}

}  // namespace
