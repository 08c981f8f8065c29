// The project file: floats bit for bit, pictures relative to the file, and
// files that are not project files refused with the reason.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#include "model/error.h"
#include "model/projectfile.h"
#include "tests/support/memorylimit.h"
#include "tests/support/testutil.h"

using namespace zeltra;
namespace fs = std::filesystem;

namespace {

// Copying the bytes keeps the exact pattern, where converting the integer's value would not:
// 0x3fc00000 becomes 1.5, not 1069547520.
float fromBits(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
// The inverse of fromBits, for comparing floats as integers. With == a NaN would differ from
// itself, and 0 and -0 would count as equal.
std::uint32_t bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// A folder for one test, removed by the destructor, so it also goes when an ASSERT_ macro returns
// early from the test or an exception leaves it.
struct Dir {
    std::string path = test::TempDir();
    ~Dir() { fs::remove_all(path); }
};

}  // namespace

// The parameter is the bit pattern and not the float, so a NaN's payload reaches the test as an
// integer and a failing case is named by its pattern.
class FloatRoundTrip : public ::testing::TestWithParam<std::uint32_t> {};

// Each parameter gives one project with eleven pairs. It is saved and loaded once, then both sides
// are laid out as flat arrays in the same field order and compared by their bits.
TEST_P(FloatRoundTrip, EveryFieldComesBackBitForBit) {
    const float v = fromBits(GetParam());
    ProjectFileData data;
    data.newA = v;
    // The negated value covers the other sign as well: the parameter 0x00000000 puts 0 in newA and
    // -0 (0x80000000) in newB.
    data.newB = -v;
    // The value in each of the eleven places of a pair, the others plain.
    for (int place = 0; place < 11; ++place) {
        // Eight coordinates, then A, B and P. For place 8 the pair holds 1 to 8 as its
        // coordinates, v as A, and keeps 1.5 and 0.5 as B and P, so a mix-up between fields shows
        // up as a wrong plain number.
        float f[11] = {1, 2, 3, 4, 5, 6, 7, 8, 20, 1.5f, 0.5f};
        f[place] = v;
        PairValues p;
        p.start = vektor({f[0], f[1]}, {f[2], f[3]});
        p.end = vektor({f[4], f[5]}, {f[6], f[7]});
        p.A = f[8];
        p.B = f[9];
        p.P = f[10];
        data.pairs.push_back(p);
    }
    Dir dir;
    const std::string path = dir.path + "/p.zeltra";
    SaveProjectFile(path, data);
    const ProjectFileData back = LoadProjectFile(path);
    EXPECT_EQ(bits(back.newA), bits(data.newA));
    EXPECT_EQ(bits(back.newB), bits(data.newB));
    // This has to stop the test when the counts differ, because the loop below indexes both lists
    // with the same i.
    ASSERT_EQ(back.pairs.size(), data.pairs.size());
    for (std::size_t i = 0; i < data.pairs.size(); ++i) {
        const PairValues &a = data.pairs[i], &b = back.pairs[i];
        const float fa[11] = {a.start.P.x, a.start.P.y, a.start.Q.x, a.start.Q.y,
                              a.end.P.x,   a.end.P.y,   a.end.Q.x,   a.end.Q.y,
                              a.A,         a.B,         a.P};
        const float fb[11] = {b.start.P.x, b.start.P.y, b.start.Q.x, b.start.Q.y,
                              b.end.P.x,   b.end.P.y,   b.end.Q.x,   b.end.Q.y,
                              b.A,         b.B,         b.P};
        for (int k = 0; k < 11; ++k)
            EXPECT_EQ(bits(fb[k]), bits(fa[k])) << "pair " << i << " field " << k;
    }
    // Written again, the same text.
    EXPECT_EQ(ProjectJson(back, path), ProjectJson(data, path));
}

INSTANTIATE_TEST_SUITE_P(Values, FloatRoundTrip,
                         ::testing::Values(0x00000000u,  // 0
                                           0x80000000u,  // -0
                                           0x3fc00000u,  // 1.5
                                           0x3dcccccdu,  // 0.1
                                           0x00000001u,  // smallest denormal
                                           0x807fffffu,  // largest negative denormal
                                           0x00800000u,  // smallest normal
                                           0x7f7fffffu,  // largest float
                                           0xff7fffffu,  // its negative
                                           0x4b800001u,  // 16777218, a whole float above 2^24
                                           0x5f000000u,  // 2^63
                                           0x7149f2cau,  // 1e30
                                           0x7f800000u,  // inf
                                           0xff800000u,  // -inf
                                           0x7fc00000u,  // the usual NaN
                                           0x7fa00001u,  // a signalling NaN with a payload
                                           0xffc12345u   // a negative NaN with a payload
                                           ));

// The saved text is checked first, then the whole tree is renamed and loaded from its new place.
// The absolute names that come back must start with the new folder, which works only if they are
// worked out from the path given to the load.
TEST(ProjectFile, PicturesAreStoredRelativeToTheFileAndFollowAMovedFolder) {
    Dir dir;
    fs::create_directories(dir.path + "/work/proj");
    ProjectFileData data;
    data.startPicture = dir.path + "/work/pics/a b.bmp";
    data.endPicture = dir.path + "/work/proj/e.bmp";
    const std::string path = dir.path + "/work/proj/p.zeltra";
    SaveProjectFile(path, data);
    const std::vector<std::uint8_t> bytes = test::ReadFile(path);
    const std::string text(bytes.begin(), bytes.end());
    // From work/proj the picture in work/pics is one folder up and one down, hence ../pics. The
    // space in the name stays as it is.
    EXPECT_NE(text.find("\"start\": \"../pics/a b.bmp\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"end\": \"e.bmp\""), std::string::npos) << text;

    // The pictures themselves were never created: saving and loading work on their names alone, so
    // moving the folder is enough here.
    fs::rename(dir.path + "/work", dir.path + "/moved");
    const ProjectFileData back = LoadProjectFile(dir.path + "/moved/proj/p.zeltra");
    EXPECT_EQ(back.startPicture, dir.path + "/moved/pics/a b.bmp");
    EXPECT_EQ(back.endPicture, dir.path + "/moved/proj/e.bmp");

    // Names a save must give back as they were, however odd: one above the
    // project's folder, the project's folder itself, one beside it, one
    // elsewhere.
    for (const std::string& odd : {dir.path + "/moved", dir.path + "/moved/proj",
                                   dir.path + "/moved/proj.bmp", std::string("/elsewhere/x.bmp")}) {
        ProjectFileData named;
        named.startPicture = odd;
        const std::string at = dir.path + "/moved/proj/p.zeltra";
        // Text is made and parsed in memory with the same project path on both sides, so nothing
        // is written. The path serves as the base for storing the name and for restoring it.
        EXPECT_EQ(ParseProjectJson(ProjectJson(named, at), at).startPicture, odd);
    }

    // No pictures: null, and none read back.
    SaveProjectFile(path.substr(0, 0) + dir.path + "/none.zeltra", ProjectFileData{});
    // A null picture comes back as an empty string, the same value a fresh ProjectFileData holds,
    // and newA keeps its default of 20.
    const ProjectFileData none = LoadProjectFile(dir.path + "/none.zeltra");
    EXPECT_EQ(none.startPicture, "");
    EXPECT_EQ(none.endPicture, "");
    EXPECT_EQ(none.newA, 20.0f);
}

// A project opened through a link finds its pictures beside the file the
// link leads to, not beside the link.
TEST(ProjectFile, ALinkToAProjectFindsItsPictures) {
    // Both links lie one folder above the project. Resolved beside a link, the stored name s.bmp
    // would give a path without /real, which the comparison at the end would catch.
    Dir dir;
    fs::create_directories(dir.path + "/real");
    ProjectFileData data;
    data.startPicture = dir.path + "/real/s.bmp";
    SaveProjectFile(dir.path + "/real/p.zeltra", data);
    // A relative link target counts from the folder of the link, so this leads to real/p.zeltra
    // under the test folder whatever the working directory is.
    fs::create_symlink("real/p.zeltra", dir.path + "/link.zeltra");
    // A link to a link: following one step would end at link.zeltra, still in the wrong folder, so
    // the chain has to be followed to its end.
    fs::create_symlink(dir.path + "/link.zeltra", dir.path + "/link2.zeltra");
    for (const char* link : {"/link.zeltra", "/link2.zeltra"})
        EXPECT_EQ(LoadProjectFile(dir.path + link).startPicture, dir.path + "/real/s.bmp") << link;
}

// The y of the start point marks each pair, so reading it from the first and third list nodes
// shows whether the order held through text, vector and linked list.
TEST(ProjectFile, PairsKeepTheirOrderAndGetTheirGeometry) {
    ProjectFileData data;
    for (float y : {1.0f, 2.0f, 3.0f}) {
        PairValues p;
        // The differences are 3.9 and 4.9, but the values expected below are Dx 3 and length 5,
        // which belong to whole steps of 3 and 4 (9 + 16 = 25). The unrounded differences would
        // give a length of about 6.26.
        p.start = vektor({0, y}, {3.9f, y + 4.9f});
        p.end = p.start;
        data.pairs.push_back(p);
    }
    // The parsed data is a temporary that is gone after this statement, so the list has to stand
    // on its own from here on. The test owns it and frees it at the end.
    RadaVektoru* head =
        PairListOf(ParseProjectJson(ProjectJson(data, "/x/p.zeltra"), "/x/p.zeltra").pairs);
    // Checked with ASSERT because the lines below follow Next twice, which needs at least three
    // nodes.
    ASSERT_EQ(CountPairs(head), 3);
    EXPECT_EQ(head->StartVec.P.y, 1.0f);
    EXPECT_EQ(head->Next->Next->StartVec.P.y, 3.0f);
    EXPECT_EQ(head->LengthP, 5.0f);
    EXPECT_EQ(head->StartVec.Dx, 3);
    FreePairList(head);
}

// Pairs as the program writes them are read straight from the text; any
// other spelling of the same pair (members in another order, one more, a
// repeated one, whole numbers, "inf") reads the same as it always did.
TEST(ProjectFile, EverySpellingOfAPairReadsAlike) {
    // The text stops inside the open pairs list. Each use below adds one pair and then closes the
    // list and the object with "]}".
    const std::string head =
        R"({"zeltra": 1, "start": null, "end": null, "newPairs": {"A": 1, "B": 1, "P": 1}, "pairs": [)";
    // All of these must give the same numbers. In the fourth, A appears first as 2 and again as
    // 9.0, and the expected 9 means that the last one counts.
    const char* spellings[] = {
        R"({"start": [1.5, 2, 3, 4], "end": [5, 6, 7, 8], "A": 9, "B": 1.5, "P": 0.5})",
        R"({"P": 0.5, "B": 1.5, "A": 9, "end": [5, 6, 7, 8], "start": [1.5, 2, 3, 4]})",
        R"({"start": [1.5, 2, 3, 4], "note": "x", "end": [5, 6, 7, 8], "A": 9, "B": 1.5, "P": 0.5})",
        R"({"start": [1.5, 2, 3, 4], "end": [5, 6, 7, 8], "A": 2, "B": 1.5, "P": 0.5, "A": 9.0})",
        R"({"start": [1.5, 2.0, 3e0, 4], "end": [5, 6, 7, 8], "A": 9, "B": 1.5, "P": 0.5})",
    };
    for (const char* pair : spellings) {
        const ProjectFileData data = ParseProjectJson(head + pair + "]}", "/x/p.zeltra");
        // A wrong count ends the test here, before the first element is taken from a list that may
        // be empty.
        ASSERT_EQ(data.pairs.size(), 1u) << pair;
        const PairValues& p = data.pairs[0];
        EXPECT_EQ(p.start.P.x, 1.5f) << pair;
        EXPECT_EQ(p.start.Q.y, 4.0f) << pair;
        EXPECT_EQ(p.end.P.x, 5.0f) << pair;
        EXPECT_EQ(p.end.Q.y, 8.0f) << pair;
        EXPECT_EQ(p.A, 9.0f) << pair;
        EXPECT_EQ(p.B, 1.5f) << pair;
        EXPECT_EQ(p.P, 0.5f) << pair;
    }
    // JSON has no number for infinity, so it is spelled as a string, both inside a coordinate list
    // and as a plain member.
    const ProjectFileData infinite = ParseProjectJson(
        head + R"({"start": ["inf", 2, 3, 4], "end": [5, 6, 7, 8], "A": "-inf", "B": 1, "P": 1}]})",
        "/x/p.zeltra");
    EXPECT_EQ(infinite.pairs.at(0).start.P.x, INFINITY);
    EXPECT_EQ(infinite.pairs.at(0).A, -INFINITY);
}

// Each text is written to the same file and loaded, and the message must name the path and the
// reason. The cases go from texts that are not JSON at all to a well-formed project with one bad
// value.
TEST(ProjectFile, ForeignAndDamagedFilesAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"", "not a project file"},
        {"BM6\x01", "not a project file"},
        {"[1, 2]", "not a project file (no \"zeltra\" version)"},
        {R"({"zeltra": 2})", "a project file of version 2, this program reads version 1"},
        {R"({"zeltra": 1, "start": null, "end": null, "newPairs": {"A": 1, "B": 1, "P": 1}})",
         "the project has no \"pairs\""},
        {R"({"zeltra": 1, "start": 7, "end": null})", "\"start\" is not a file name"},
        {R"({"zeltra": 1, "start": null, "end": null, "newPairs": {"A": 1, "B": 1, "P": 1},
             "pairs": [{"start": [1, 2, 3], "end": [1, 2, 3, 4], "A": 1, "B": 1, "P": 1}]})",
         "pair 1 start is not a list of four numbers (P.x, P.y, Q.x, Q.y)"},
        {R"({"zeltra": 1, "start": null, "end": null, "newPairs": {"A": 1, "B": 1, "P": 1},
             "pairs": [{"start": [1, 2, 3, 4], "end": [1, 2, 3, 4], "A": "nan:zz", "B": 1, "P": 1}]})",
         "pair 1 A is not a number"},
        {R"({"zeltra": 1, "start": null, "end": null, "newPairs": {"A": 1, "B": 1, "P": "nan:3f800000"},
             "pairs": []})",
         "\"newPairs\" P is not a number"},  // the bits of 1.0 are no NaN
    };
    Dir dir;
    const std::string path = dir.path + "/bad.zeltra";
    for (const Case& c : cases) {
        // The length comes from strlen, so these texts must not hold a NUL byte. The cases that
        // need one are built as std::string in the next test.
        test::WriteFile(path, std::vector<std::uint8_t>(c.text, c.text + std::strlen(c.text)));
        try {
            LoadProjectFile(path);
            // ADD_FAILURE records the failure without leaving the loop, so the remaining cases
            // still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Error& e) {
            const std::string expected = "Cannot open project " + path + ": " + c.reason;
            // Only the start of the message is compared, which leaves room for details after the
            // reason, as for the texts that are refused with just "not a project file".
            EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected) << e.what();
        }
    }
    // A file that cannot be read fails before there is any text to judge, so its message says
    // "Cannot open file" and not "Cannot open project".
    try {
        LoadProjectFile(dir.path + "/missing.zeltra");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file " + dir.path + "/missing.zeltra: no such file or directory");
    }
}

TEST(ProjectFile, HostileFilesAreRefusedInTheProgramsWords) {
    const std::string head = R"({"zeltra": 1, "start": null, "end": null, )";
    const std::string newPairs = R"("newPairs": {"A": 1, "B": 1, "P": 1}, )";
    // Builds n lists inside each other: deep(3) is [[[]]].
    const auto deep = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
    // One zero and then kMaxProjectPairs more make one element over the limit. The bracket is left
    // open here and closed by the "]}" of the case that uses it. The elements are not even pairs,
    // yet the expected reason is the count.
    std::string tooMany = "[0";
    for (std::size_t i = 1; i <= kMaxProjectPairs; ++i) tooMany += ",0";
    // Builds a closed list of exactly n zeros: zeros(3) is [0,0,0]. The case for pair 2 uses 64 of
    // them against a limit of 64, so its refusal depends on the list or the pair itself being
    // counted too.
    const auto zeros = [](std::size_t n) {
        std::string list = "[0";
        for (std::size_t i = 1; i < n; ++i) list += ",0";
        return list + "]";
    };
    struct Case {
        std::string text;
        std::string reason;
    };
    // The byte in the NUL case counts from 1: head has 42 bytes, newPairs 38 and the closing
    // members 12, together 92, so the NUL is byte 93. Changing the spacing of any of these texts
    // changes that number. 1e+39 is refused because the largest float is about 3.4e38.
    const Case cases[] = {
        // Deep nesting in a member that is not the last one crashed the reader.
        {head + R"("newPairs": )" + deep(50000) + R"(, "pairs": []})",
         "lists and objects are nested deeper than 64 levels"},
        {deep(65), "lists and objects are nested deeper than 64 levels"},
        {head + newPairs + R"("pairs": )" + tooMany + "]}",
         "the project holds more than 4194304 line pairs"},
        {R"({"zeltra": 1, "start": "a.bmp\u0000.png", "end": null})",
         "\"start\" is not a file name (it holds a NUL character)"},
        {R"({"zeltra": 1, "start": "a.bmp", "end": "b\u0000"})",
         "\"end\" is not a file name (it holds a NUL character)"},
        {R"({"zeltra": 1, "start": "a.bmp", "end": "//"})",
         "\"end\" is not a file name (it names a folder)"},
        {R"({"zeltra": 1, "start": "pictures/", "end": null})",
         "\"start\" is not a file name (it names a folder)"},
        {head + R"("newPairs": {"A": 1e+39, "B": 1, "P": 1}, "pairs": []})",
         "the number 1e+39 is beyond the range of a float"},
        {R"({"zeltra": 1, "start": null, "end": "b.bmp"})",
         "\"end\" names a picture but \"start\" is null (an end picture needs a start picture)"},
        // The library's reader stopped at a NUL and ignored the rest.
        {head + newPairs + R"("pairs": []})" + std::string(1, '\0') + "garbage",
         "not a project file (a NUL byte at byte 93)"},
        // What is read is bounded: a member, a pair.
        {head + R"("newPairs": {"A": 1, "B": 1, "P": 1, "x": )" + zeros(4096) + "}, \"pairs\": []}",
         "\"newPairs\" holds more than 4096 values"},
        {head + newPairs +
             R"("pairs": [{"start": [1, 2, 3, 4], "end": [1, 2, 3, 4], "A": 1, "B": 1, "P": 1},
                                       {"start": )" +
             zeros(64) + "}]}",
         "pair 2 holds more than 64 values"},
        // A bad pair is told after the members before the list.
        {R"({"zeltra": 1, "start": null, "end": null, "pairs": [7], "newPairs": {"A": 1}})",
         "\"newPairs\" has no \"B\""},
        {head + newPairs +
             R"("pairs": [{"start": [1, 2, 3, 4], "end": [1, 2, 3, 4], "A": 1, "B": 1, "P": 1}, 7, []]})",
         "pair 2 is not an object"},
    };
    Dir dir;
    const std::string path = dir.path + "/bad.zeltra";
    for (const Case& c : cases) {
        // The iterators take the whole string, including a NUL and what follows it, which a C
        // string would cut off.
        test::WriteFile(path, std::vector<std::uint8_t>(c.text.begin(), c.text.end()));
        try {
            LoadProjectFile(path);
            // The text is cut to 80 characters because one of these cases is over 8 MB long.
            ADD_FAILURE() << "accepted: " << c.text.substr(0, 80);
        } catch (const Error& e) {
            // The whole message is compared, unlike in the test before, so nothing may follow the
            // reason.
            EXPECT_EQ(std::string(e.what()), "Cannot open project " + path + ": " + c.reason);
        }
    }
    // The nesting a project has, and a little more, is read.
    const std::string nested =
        head + R"("newPairs": {"A": 1, "B": 1, "P": 1, "x": )" + deep(60) + R"(}, "pairs": []})";
    // The 60 lists sit inside newPairs, which sits inside the project object: 62 levels, under the
    // limit of 64.
    EXPECT_NO_THROW(ParseProjectJson(nested, path));
}

// Members the program does not read are skipped, not built, and pairs are
// read one at a time: under an address-space limit far below what a tree of
// the whole text would take, a large project opens; below the size of the
// text itself it is refused with a message, and the program goes on.
TEST(ProjectFile, ALargeProjectIsReadInLittleMoreMemoryThanItsText) {
#if defined(__SANITIZE_ADDRESS__)
    // The skip returns from the test at run time; the code below is still compiled.
    GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
    constexpr std::size_t kPairs = 200000;
    constexpr std::size_t kNumbers = 8000000;
    std::string text = R"({"zeltra": 1, "start": null, "end": null, "unknown": [0)";
    // One allocation for the whole text. A pair takes at most 59 bytes with its comma and a
    // six-digit P, and each number of the unknown list takes 2, so the 28000200 bytes reserved are
    // enough.
    text.reserve(kPairs * 60 + kNumbers * 2 + 200);
    for (std::size_t i = 1; i < kNumbers; ++i) text += ",0";
    text += R"(], "newPairs": {"A": 1, "B": 1, "P": 1}, "pairs": [)";
    for (std::size_t i = 0; i < kPairs; ++i)
        text += std::string(i ? "," : "") +
                R"({"start":[1,2,3,4],"end":[5,6,7,8],"A":9,"B":1,"P":)" + std::to_string(i) + "}";
    text += "]}";
    Dir dir;
    const std::string path = dir.path + "/big.zeltra";
    test::WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    const std::size_t textBytes = text.size();
    // Swapping with an empty string gives the buffer back at once, where clear() would keep its
    // capacity. It has to happen before the measurement below, or this copy of the text would
    // count as memory in use.
    std::string().swap(text);

    const std::size_t used = test::AddressSpaceUsed();
    // Both limits are built on this number. A reading of 0 would set them below what the process
    // already holds.
    ASSERT_GT(used, 0u);
    // The text, the pairs (48 bytes each) and the vector's growth; a tree of
    // the text took over 300 MB.
    test::AddressSpaceLimit limit(used + textBytes + (64u << 20));
    // Results are kept in variables and checked after the limit is lifted, because a failing
    // assertion needs memory for its own message.
    std::optional<ProjectFileData> data;
    std::string failure;
    try {
        data = LoadProjectFile(path);
    } catch (const std::exception& e) {
        // Any standard exception is caught here, a plain std::bad_alloc included, so that running
        // out of memory is reported as a failed test with its text.
        failure = e.what();
    }
    // The text is about 27.7 MB and this leaves about 7 MB above the earlier use, too little for a
    // buffer that holds it. The pairs of the first load are still alive in data as well.
    limit.Set(used + textBytes / 4);
    std::string refused;
    try {
        LoadProjectFile(path);
    } catch (const Error& e) {
        refused = e.what();
    }
    // The limit must go before the checks, which build strings and may print.
    limit.Lift();
    ASSERT_TRUE(data) << failure;
    ASSERT_EQ(data->pairs.size(), kPairs);
    // P holds the index of its pair, so the last one shows that the list was read to its end.
    // 199999 is below 2^24 and therefore exact as a float.
    EXPECT_EQ(data->pairs.back().P, static_cast<float>(kPairs - 1));
    EXPECT_EQ(data->pairs.front().end.Q.y, 8.0f);
    EXPECT_EQ(refused, "Cannot open project " + path + ": out of memory");
}

TEST(ProjectFile, AFailedSaveLeavesTheOldFile) {
    Dir dir;
    const std::string path = dir.path + "/p.zeltra";
    test::WriteFile(path, {'o', 'l', 'd'});
    ProjectFileData data;
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8, so the name cannot be put into JSON
    // text and the save has to fail.
    data.startPicture = dir.path + "/\xff\xfe.bmp";  // not UTF-8
    EXPECT_THROW(SaveProjectFile(path, data), Error);
    // Had the save emptied or replaced the file before it failed, the three old bytes would be
    // gone.
    EXPECT_EQ(test::ReadFile(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

TEST(ProjectFile, OutputSettingsComeBackAndAreOptional) {
    Dir dir;
    const std::string path = dir.path + "/p.zeltra";
    ProjectFileData data;
    SaveProjectFile(path, data);
    // Without settings the file has no "output" member, as files written
    // before there were settings, and reads back without them.
    const std::vector<std::uint8_t> plain = test::ReadFile(path);
    EXPECT_EQ(std::string(plain.begin(), plain.end()).find("\"output\""), std::string::npos);
    EXPECT_FALSE(LoadProjectFile(path).output.has_value());

    OutputSettings s;
    s.edges = Edges::Extend;
    s.sampling = Sampling::Bilinear;
    s.ease = Ease::Smooth;
    s.frameFormat = FrameFormat::Png;
    s.fps = 12;
    s.withEnds = true;
    s.bounce = true;
    s.quality = 18;
    s.dither = Dither::Bayer;
    data.output = s;
    SaveProjectFile(path, data);
    // The shape's and the colour's own easing are written only where given,
    // so that the files of projects without them stay as they were.
    const std::vector<std::uint8_t> without = test::ReadFile(path);
    // The capital E and the closing quote match both shapeEase" and colourEase", but not the plain
    // "ease" member, which this file does contain.
    EXPECT_EQ(std::string(without.begin(), without.end()).find("Ease\""), std::string::npos);
    EXPECT_EQ(std::string(without.begin(), without.end()).find("matchColours"), std::string::npos);
    s.shapeEase = Ease::Linear;
    s.colourEase = Ease::Smooth;
    s.matchColours = true;
    data.output = s;
    SaveProjectFile(path, data);
    const ProjectFileData back = LoadProjectFile(path);
    ASSERT_TRUE(back.output.has_value());
    // The file was saved over twice by now, and the comparison covers the whole struct, including
    // the two easings and matchColours set last.
    EXPECT_EQ(*back.output, s);

    // Members left out keep their defaults.
    const char* partial = R"({"zeltra": 1, "start": null, "end": null,
        "newPairs": {"A": 1, "B": 1, "P": 1}, "pairs": [], "output": {"edges": "extend"}})";
    test::WriteFile(path, std::vector<std::uint8_t>(partial, partial + std::strlen(partial)));
    OutputSettings expected;
    expected.edges = Edges::Extend;
    // An optional without a value is unequal to any OutputSettings, so this also fails when the
    // output member was not read at all.
    EXPECT_EQ(LoadProjectFile(path).output, expected);
}

// The last morph's prefix, video and frame count: written only where set,
// so that other files keep their bytes, and read back as written.
TEST(ProjectFile, MorphTargetsComeBackAndAreOptional) {
    Dir dir;
    const std::string path = dir.path + "/p.zeltra";
    ProjectFileData data;
    // One pair is present in all of these files, so the count checked after each load shows that
    // the morph member does not disturb the rest.
    data.pairs.push_back({vektor({1, 2}, {3, 4}), vektor({5, 6}, {7, 8}), 20, 1.5f, 0.5f});
    SaveProjectFile(path, data);
    const std::vector<std::uint8_t> before = test::ReadFile(path);
    EXPECT_EQ(std::string(before.begin(), before.end()).find("\"morph\""), std::string::npos);
    EXPECT_TRUE(LoadProjectFile(path).morph.Empty());

    // The first literal is split because a hex escape takes in all hex digits that follow:
    // "\xa1ba" would be read as one escape. The last row sets a prefix that is empty but present,
    // which must not come back as absent, and the largest 32-bit frame count.
    const MorphTargets rows[] = {
        {std::string("/tmp/a very long folder/\xc5\xbe\xc3\xa1"
                     "ba/frame"),
         std::nullopt, 24},
        {std::nullopt, std::string("out/m.mp4"), std::nullopt},
        {std::string(""), std::string("v.webm"), 2147483647},
    };
    for (const MorphTargets& t : rows) {
        // The whole struct is replaced, so a prefix or frame count left over from the row before
        // would make the comparison fail.
        data.morph = t;
        SaveProjectFile(path, data);
        const ProjectFileData back = LoadProjectFile(path);
        EXPECT_EQ(back.morph, t);
        EXPECT_EQ(back.pairs.size(), 1u);
    }
    // Cleared again, the file is byte for byte what it was.
    data.morph = {};
    SaveProjectFile(path, data);
    EXPECT_EQ(test::ReadFile(path), before);

    struct Bad {
        const char* morph;
        const char* reason;
    };
    // The frame counts lie just outside what is accepted: 0 is one below the smallest, 2147483648
    // is 2^31 and one above the largest, and 2.5 is in range but not whole.
    const Bad bad[] = {
        {"[]", "\"morph\" is not an object"},
        {R"({"frames": 0})", "\"morph\" frames is not a frame count (1 to 2147483647): 0"},
        {R"({"frames": 2.5})", "\"morph\" frames is not a frame count (1 to 2147483647): 2.5"},
        {R"({"frames": 2147483648})",
         "\"morph\" frames is not a frame count (1 to 2147483647): 2147483648"},
        {R"({"prefix": 3})", "\"morph\" prefix is not a text"},
        {R"({"video": "a\u0000b"})", "\"morph\" video holds a NUL character"},
    };
    for (const Bad& c : bad) {
        const std::string text =
            std::string(
                R"({"zeltra": 1, "start": null, "end": null, "newPairs": {"A": 1, "B": 1, "P": 1}, "pairs": [], "morph": )") +
            c.morph + "}";
        test::WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
        try {
            LoadProjectFile(path);
            ADD_FAILURE() << "accepted: " << c.morph;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open project " + path + ": " + c.reason);
        }
    }
}

TEST(ProjectFile, BadOutputSettingsAreRefusedWithTheReason) {
    struct Case {
        const char* output;
        const char* reason;
    };
    // A null colourEase is refused although the member may be left out: absent and null are not
    // the same here. Likewise 1 is not taken for true, and the fps of 2.5 is refused for not being
    // whole although it lies within 1 to 1000.
    const Case cases[] = {
        {"[]", "\"output\" is not an object"},
        {R"({"edges": "wrap"})", "\"output\" edges is not one of black|extend"},
        {R"({"sampling": 1})", "\"output\" sampling is not one of nearest|bilinear"},
        {R"({"ease": "cubic"})", "\"output\" ease is not one of linear|smooth"},
        {R"({"colourEase": null})", "\"output\" colourEase is not one of linear|smooth"},
        {R"({"frameFormat": "tiff"})", "\"output\" frameFormat is not one of bmp|png"},
        {R"({"fps": 0})", "\"output\" fps is not between 1 and 1000"},
        {R"({"fps": 2.5})", "\"output\" fps is not a whole number"},
        {R"({"quality": 99})", "\"output\" quality is not between 0 and 51"},
        {R"({"bounce": "yes"})", "\"output\" bounce is not true or false"},
        {R"({"matchColours": 1})", "\"output\" matchColours is not true or false"},
        {R"({"dither": "floyd"})", "\"output\" dither is not one of none|bayer|sierra"},
    };
    Dir dir;
    const std::string path = dir.path + "/bad.zeltra";
    for (const Case& c : cases) {
        // Everything around the tested member is a complete, valid project, so the refusal can
        // come only from the output settings.
        const std::string text =
            std::string(
                R"({"zeltra": 1, "start": null, "end": null, "newPairs": {"A": 1, "B": 1, "P": 1}, "pairs": [], "output": )") +
            c.output + "}";
        test::WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
        try {
            LoadProjectFile(path);
            ADD_FAILURE() << "accepted: " << c.output;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open project " + path + ": " + c.reason);
        }
    }
}
