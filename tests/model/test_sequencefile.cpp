/*
 * Tests sequence files from both sides: one test writes a file to a temporary folder and loads it
 * again, the other feeds bad JSON text straight to the parser. The round trip also looks at the
 * raw bytes, since equal data alone would not show how paths are stored. The parser test compares
 * whole error messages, so rewording one breaks it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/error.h"
#include "model/sequencefile.h"
#include "tests/support/testutil.h"

using namespace zeltra;
namespace fs = std::filesystem;

namespace {

// Saved and read back, the projects come back as the same whole paths (kept
// relative to the file inside it, so a moved folder still opens) and the
// frame count as it was.
TEST(SequenceFile, ReadsBackWhatWasSaved) {
    const std::string dir = test::TempDir();
    fs::create_directories(dir + "/steps");
    SequenceFileData data;
    // None of these project files is created, so saving and loading have to work on the names
    // alone.
    data.projects = {dir + "/steps/ab.zeltra", dir + "/bc.zeltra", "/elsewhere/cd.zeltra"};
    data.frames = 24;
    SaveSequenceFile(dir + "/s.zeltraseq", data);
    const std::vector<std::uint8_t> bytes = test::ReadFile(dir + "/s.zeltraseq");
    const std::string text(bytes.begin(), bytes.end());
    // The opening quote right before steps rules out an absolute path, which would have the folder
    // in between.
    EXPECT_NE(text.find("\"steps/ab.zeltra\""), std::string::npos) << text;
    const SequenceFileData back = LoadSequenceFile(dir + "/s.zeltraseq");
    EXPECT_EQ(back.projects, data.projects);
    EXPECT_EQ(back.frames, 24);
    // EXPECT checks do not end the test, so this cleanup still runs after a mismatch.
    fs::remove_all(dir);
}

TEST(SequenceFile, RefusesWhatIsNotOne) {
    struct Case {
        std::string text, why;
    };
    for (const Case& c : {
             Case{"{\"zeltra\": 1}", "it is not a sequence file (no \"zeltraSequence\")"},
             Case{"[1]", "it is not a sequence file (not a JSON object)"},
             Case{"{\"zeltraSequence\": 2, \"projects\": []}", "its version is not 1"},
             Case{"{\"zeltraSequence\": 1}", "\"projects\" is not a list of project files"},
             Case{"{\"zeltraSequence\": 1, \"frames\": -1, \"projects\": []}",
                  "\"frames\" is not a frame count"},
             Case{"{\"zeltraSequence\": 1, \"projects\": [null]}", "\"projects\" holds a null"},
             Case{"{\"zeltraSequence\": 1, \"projects\": [\"a/\"]}",
                  "a member of \"projects\" is not a file name (it names a folder)"},
             Case{"{\"zeltraSequence\": 1, \"projects\": [3]}",
                  "a member of \"projects\" is not a file name"},
             Case{"{\"zeltraSequence\": 1", "it is not a sequence file (not JSON text)"},
         }) {
        try {
            ParseSequenceJson(c.text, "/x/s.zeltraseq");
            // Reached only if nothing was thrown; the loop then goes on to the next case.
            ADD_FAILURE() << c.text;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.why) << c.text;
        }
    }
}

}  // namespace
