// Landmark model files made here in dlib's encoding: a small sound model is
// read and used, and models whose indices, sizes or numbers do not agree are
// refused with the file's name before dlib reads them.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "faces/facefinder.h"
#include "faces/facemodel.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "tests/support/memorylimit.h"
#include "tests/support/testutil.h"

namespace zeltra::faces {
namespace {

using Bytes = std::vector<std::uint8_t>;

// dlib's integers: a length byte (with the sign in its top bit for signed
// types), then the magnitude's bytes, lowest first.
void putInt(Bytes& out, std::uint64_t magnitude, bool negative = false) {
    Bytes digits;
    do {
        digits.push_back(static_cast<std::uint8_t>(magnitude));
        magnitude >>= 8;
    } while (magnitude != 0);
    out.push_back(static_cast<std::uint8_t>(digits.size() | (negative ? 0x80 : 0)));
    out.insert(out.end(), digits.begin(), digits.end());
}
void putSigned(Bytes& out, std::int64_t v) {
    putInt(out, static_cast<std::uint64_t>(v < 0 ? -v : v), v < 0);
}
// dlib's float: mantissa * 2^exponent, or an exponent of 32000 (infinity)
// or 32002 (NaN).
void putFloat(Bytes& out, float v) {
    if (std::isnan(v)) {
        putSigned(out, 0);
        putSigned(out, 32002);
        return;
    }
    int e = 0;
    const double m = std::frexp(static_cast<double>(v), &e);
    putSigned(out, static_cast<std::int64_t>(m * (1 << 24)));
    putSigned(out, e - 24);
}

struct Split {
    std::uint64_t a = 0, b = 1;
    float threshold = 0;
};
struct Tree {
    std::vector<Split> splits;
    std::vector<std::vector<float>> leaves;
};
struct Cascade {
    std::vector<Tree> trees;
    std::vector<std::uint64_t> anchors;
    std::vector<std::pair<float, float>> offsets;
};
struct Model {
    std::vector<float> shape;  // x, y of each point, in the face's box
    std::vector<Cascade> cascades;
    // Lists of anchors and of offsets; -1: one per cascade.
    std::int64_t anchorLists = -1, offsetLists = -1;
};

void putColumn(Bytes& out, const std::vector<float>& values) {
    putSigned(out, -static_cast<std::int64_t>(values.size()));
    putSigned(out, -1);
    for (float v : values) putFloat(out, v);
}

Bytes Serialised(const Model& m) {
    Bytes out;
    putSigned(out, 1);  // the version
    putColumn(out, m.shape);
    putInt(out, m.cascades.size());
    for (const Cascade& c : m.cascades) {
        putInt(out, c.trees.size());
        for (const Tree& t : c.trees) {
            putInt(out, t.splits.size());
            for (const Split& s : t.splits) {
                putInt(out, s.a);
                putInt(out, s.b);
                putFloat(out, s.threshold);
            }
            putInt(out, t.leaves.size());
            for (const auto& leaf : t.leaves) putColumn(out, leaf);
        }
    }
    putInt(out, m.anchorLists < 0 ? m.cascades.size() : static_cast<std::uint64_t>(m.anchorLists));
    for (const Cascade& c : m.cascades) {
        putInt(out, c.anchors.size());
        for (std::uint64_t a : c.anchors) putInt(out, a);
    }
    putInt(out, m.offsetLists < 0 ? m.cascades.size() : static_cast<std::uint64_t>(m.offsetLists));
    for (const Cascade& c : m.cascades) {
        putInt(out, c.offsets.size());
        for (auto [x, y] : c.offsets) {
            putFloat(out, x);
            putFloat(out, y);
        }
    }
    return out;
}

// 68 points on an ellipse in the box; one cascade of one tree that splits
// on the two feature pixels and moves every point by +-1/32 of the box.
Model SoundModel() {
    Model m;
    for (int i = 0; i < 68; ++i) {
        const double t = 2 * M_PI * i / 68;
        m.shape.push_back(static_cast<float>(0.5 + 0.375 * std::cos(t)));
        m.shape.push_back(static_cast<float>(0.5 + 0.25 * std::sin(t)));
    }
    Tree tree;
    tree.splits = {{0, 1, 0.0f}};
    tree.leaves = {std::vector<float>(136, 1.0f / 32), std::vector<float>(136, -1.0f / 32)};
    m.cascades = {{{tree}, {0, 34}, {{0.0f, 0.0f}, {0.125f, 0.0f}}}};
    return m;
}

std::string LoadFails(const std::string& path) {
    try {
        FaceModel model(path);
    } catch (const Error& e) {
        return e.what();
    }
    return "loaded";
}

class LandmarkModelFile : public testing::Test {
protected:
    void SetUp() override { dir = test::TempDir(); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const Bytes& bytes) {
        test::WriteFile(dir + "/" + name, bytes);
        return dir + "/" + name;
    }
    std::string dir;
};

TEST_F(LandmarkModelFile, ASoundModelIsReadAndPlacesItsPointsInTheFace) {
    const std::string path = Write("small.dat", Serialised(SoundModel()));
    const FaceModel model(path);
    MemoryStream portrait(test::ReadFile(ZELTRA_TEST_PORTRAIT));
    const FacePicture picture{portrait, portrait.ReadInt32At(kOffWidth),
                              portrait.ReadInt32At(kOffHeight), "portrait"};
    const auto face = FindLargestFace(model, picture);
    ASSERT_TRUE(face);
    // Each point is the mean shape's, moved by 1/32 of the box one way or
    // the other by the one tree, within a pixel of rounding.
    const float w = face->box.right - face->box.left, h = face->box.bottom - face->box.top;
    const Model m = SoundModel();
    for (int i = 0; i < 68; ++i) {
        const float x = face->box.left + m.shape[2 * i] * w;
        const float y = face->box.top + m.shape[2 * i + 1] * h;
        const souradnice p = face->points[static_cast<std::size_t>(i)];
        EXPECT_LE(std::fabs(std::fabs(p.x - x) - w / 32), 1.5f) << i;
        EXPECT_LE(std::fabs(std::fabs(p.y - y) - h / 32), 1.5f) << i;
    }
}

// dlib took each of these and read out of bounds, made landmarks of 4e18
// or NaN, or asked for terabytes.
TEST_F(LandmarkModelFile, ModelsThatDisagreeWithThemselvesAreRefused) {
    struct Case {
        std::string what;
        std::function<void(Model&)> change;
        std::string reason;
    };
    const std::string nf = "not a face landmark model (";
    const auto tree = [](Model& m) -> Tree& { return m.cascades[0].trees[0]; };
    const Case cases[] = {
        {"split beyond the feature pixels", [&](Model& m) { tree(m).splits[0].b = 2; },
         nf + "a split of cascade 1 compares feature pixel 3 of 2)"},
        {"anchor beyond the points", [](Model& m) { m.cascades[0].anchors[1] = 68; },
         nf + "an anchor of cascade 1 is no point of the 68)"},
        {"a leaf too many", [&](Model& m) { tree(m).leaves.push_back(tree(m).leaves[0]); },
         nf + "tree 1 of cascade 1 has 1 splits and 3 leaves, not a full tree)"},
        {"three splits and four leaves: a full tree of two levels",
         [&](Model& m) {
             tree(m).splits.assign(3, Split{});
             tree(m).leaves.assign(4, std::vector<float>(136, 0.0f));
         },
         "loaded"},
        {"two splits, three leaves",
         [&](Model& m) {
             tree(m).splits.assign(2, Split{});
             tree(m).leaves.assign(3, std::vector<float>(136, 0.0f));
         },
         nf + "tree 1 of cascade 1 has 2 splits and 3 leaves, not a full tree)"},
        {"a short leaf", [&](Model& m) { tree(m).leaves[1].resize(10); },
         nf + "a leaf of tree 1 of cascade 1 does not move all 68 points)"},
        {"fewer offsets than anchors", [](Model& m) { m.cascades[0].offsets.pop_back(); },
         nf + "the pixel offsets of cascade 1 are not one per feature pixel)"},
        {"anchor lists for two cascades", [](Model& m) { m.anchorLists = 2; },
         nf + "the anchors are not one list per cascade)"},
        {"a NaN leaf value",
         [&](Model& m) { tree(m).leaves[0][7] = std::numeric_limits<float>::quiet_NaN(); },
         nf + "a leaf value is infinite or not a number)"},
        {"a leaf value of 4e18", [&](Model& m) { tree(m).leaves[0][7] = 4e18f; },
         nf + "a leaf value is 4e+18, beyond 16)"},
        {"an offset of 1e30", [](Model& m) { m.cascades[0].offsets[0].first = 1e30f; },
         nf + "a pixel offset is 1e+30, beyond 16)"},
        {"2000 trees moving each point by 1",
         [&](Model& m) {
             tree(m).leaves.assign(2, std::vector<float>(136, 1.0f));
             m.cascades[0].trees.resize(2000, tree(m));
         },
         nf + "its trees can move a landmark 2000.88 times the face's size away, beyond 1024)"},
        {"a mean shape in one point", [](Model& m) { m.shape.assign(136, 0.5f); },
         nf + "the points of the mean shape almost coincide)"},
        {"five points", [](Model& m) { m.shape.resize(10); },
         "a landmark model of 5 points, not 68"},
        {"no cascades", [](Model& m) { m.cascades.clear(); }, nf + "it has no cascades)"},
    };
    for (const Case& c : cases) {
        Model m = SoundModel();
        c.change(m);
        // Bytes after the model (which dlib does not read) let a short list
        // pass the count check and reach the check of what it holds.
        Bytes bytes = Serialised(m);
        bytes.resize(bytes.size() + 1024, 0);
        const std::string path = Write("model.dat", bytes);
        const std::string expected = c.reason == "loaded"
                                         ? c.reason
                                         : "Cannot load the face model " + path + ": " + c.reason;
        EXPECT_EQ(LoadFails(path), expected) << c.what;
    }
}

// Counts are checked against the bytes left before dlib sizes anything by
// them; the rest of the file's faults in its encoding.
TEST_F(LandmarkModelFile, CountsBeyondTheFileAndBrokenNumbersAreRefused) {
    const Bytes sound = Serialised(SoundModel());
    // The mean shape ends at 3 + 136 floats; the cascades' count follows.
    Bytes head;
    putSigned(head, 1);
    putColumn(head, SoundModel().shape);
    ASSERT_TRUE(std::equal(head.begin(), head.end(), sound.begin()));
    const auto after = [&](std::initializer_list<std::uint64_t> counts) {
        Bytes b = head;
        for (std::uint64_t n : counts) putInt(b, n);
        b.resize(b.size() + 5000, 0x01);
        return b;
    };
    Bytes text = head;
    text[6] = '0';  // the first coordinate (after 1, -136, -1) in dlib's old text form
    Bytes hugeExponent = head;
    putInt(hugeExponent, 1);
    putInt(hugeExponent, 1);
    putInt(hugeExponent, 1);
    putInt(hugeExponent, 0);
    putInt(hugeExponent, 1);
    putSigned(hugeExponent, 1);
    putSigned(hugeExponent, 30000);  // a threshold of 2^30000
    hugeExponent.resize(hugeExponent.size() + 5000, 0x01);
    struct Case {
        std::string what;
        Bytes bytes;
        std::string reason;
    };
    const std::string nf = "not a face landmark model (";
    const Case cases[] = {
        {"2^40 cascades", after({1ull << 40}), nf + "the model claims 1099511627776 cascades"},
        {"2000 cascades", after({2000}), nf + "the model claims 2000 cascades, more than 1024)"},
        {"2^40 trees", after({1, 1ull << 40}), nf + "cascade 1 claims 1099511627776 trees"},
        {"2^30 splits", after({1, 1, 1ull << 30}),
         nf + "tree 1 of cascade 1 claims 1073741824 splits"},
        {"cut in the mean shape", Bytes(sound.begin(), sound.begin() + 100),
         nf + "the file ends early)"},
        {"a number in text", text, nf + "a mean shape coordinate is written as text"},
        {"a threshold of 2^30000", hugeExponent, nf + "a split's threshold is infinite)"},
        {"version 2", Bytes{0x01, 0x02}, nf + "not a shape predictor of dlib's version 1)"},
        {"a length byte of 9", Bytes{0x09}, nf + "the version is not a number)"},
    };
    for (const Case& c : cases) {
        const std::string path = Write("model.dat", c.bytes);
        const std::string expected = "Cannot load the face model " + path + ": " + c.reason;
        EXPECT_EQ(LoadFails(path).substr(0, expected.size()), expected) << c.what;
    }
}

// Memory that runs out while the real model is read is said to be that,
// not that the file is no model. (It needs a process of its own, as ctest
// gives every test: threads that other tests ran leave malloc arenas behind
// whose reserved space the model could be read into.)
TEST(FaceModelMemory, TheRealModelWithoutMemoryForItSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
    const std::string path = DefaultFaceModelPath();
    const std::size_t used = test::AddressSpaceUsed();
    ASSERT_GT(used, 0u);
    test::AddressSpaceLimit limit(used + (48u << 20));
    const std::string got = LoadFails(path);
    limit.Lift();
    EXPECT_EQ(got, "Cannot load the face model " + path +
                       ": out of memory (the model takes about " +
                       std::to_string(std::filesystem::file_size(path) >> 20) + " MB)");
}

}  // namespace
}  // namespace zeltra::faces
