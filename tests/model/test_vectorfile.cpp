#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "model/error.h"
#include "model/radavektoru.h"
#include "model/vectorfile.h"
#include "tests/support/testutil.h"

using namespace zeltra;

namespace {

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t off) {
    return std::uint32_t{b[off]} | std::uint32_t{b[off + 1]} << 8 |
           std::uint32_t{b[off + 2]} << 16 | std::uint32_t{b[off + 3]} << 24;
}

// The eleven stored values of a pair, in record order.
std::vector<std::uint32_t> storedBits(const RadaVektoru& r) {
    return {bits(r.StartVec.P.x), bits(r.StartVec.P.y), bits(r.StartVec.Q.x), bits(r.StartVec.Q.y),
            bits(r.EndVec.P.x),   bits(r.EndVec.P.y),   bits(r.EndVec.Q.x),   bits(r.EndVec.Q.y),
            bits(r.ParamA),       bits(r.ParamB),       bits(r.ParamP)};
}

// A pair whose values all derive from `tag`, so a pair is known by its tag.
void pushTagged(RadaVektoru*& head, float tag) {
    RadaVektoru* r = PushPair(head, vektor({tag, tag + 1}, {tag + 12, tag + 23}),
                              vektor({tag + 2, tag + 3}, {tag + 4, tag + 5}));
    r->ParamA = tag + 0.5f;
    r->ParamB = tag + 0.25f;
    r->ParamP = tag + 0.125f;
}

// Tags of the list from its head (the start P.x of each pair).
std::vector<float> tags(const RadaVektoru* head) {
    std::vector<float> out;
    for (; head != nullptr; head = head->Next) out.push_back(head->StartVec.P.x);
    return out;
}

// A 44-byte little-endian record of the given bit patterns.
std::vector<std::uint8_t> record(const std::vector<std::uint32_t>& values) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t u : values)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    return out;
}

class VectorFile : public testing::Test {
protected:
    void SetUp() override { dir = test::TempDir(); }
    void TearDown() override {
        FreePairList(list);
        FreePairList(other);
        std::filesystem::remove_all(dir);
    }
    std::string dir;
    RadaVektoru* list = nullptr;
    RadaVektoru* other = nullptr;
};

TEST(SerializePairs, RecordsAreElevenLittleEndianFloatsHeadFirst) {
    RadaVektoru* head = nullptr;
    pushTagged(head, 200.0f);
    pushTagged(head, 100.0f);  // now the head
    const std::vector<std::uint8_t> bytes = SerializePairs(head);
    ASSERT_EQ(bytes.size(), 88u);
    std::vector<std::uint8_t> expect = record(storedBits(*head));
    const std::vector<std::uint8_t> second = record(storedBits(*head->Next));
    expect.insert(expect.end(), second.begin(), second.end());
    EXPECT_EQ(bytes, expect);
    // Byte order and field order spelled out for the head: 100.0f is 0x42C80000,
    // start Q.x (offset 8) is 112, ParamP (offset 40) comes last.
    EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4)),
              (std::vector<std::uint8_t>{0x00, 0x00, 0xC8, 0x42}));
    EXPECT_EQ(u32At(bytes, 8), bits(112.0f));
    EXPECT_EQ(u32At(bytes, 40), bits(100.125f));
    EXPECT_TRUE(SerializePairs(nullptr).empty());
    FreePairList(head);
}

TEST_F(VectorFile, LoadingReversesTheFileInFrontOfTheOldPairs) {
    // A, B, C saved and loaded into an empty list give C, B, A; again A, B, C.
    pushTagged(list, 3.0f);
    pushTagged(list, 2.0f);
    pushTagged(list, 1.0f);
    const std::string path = dir + "/abc.vek";
    SaveVectorFile(path, list);
    EXPECT_EQ(test::ReadFile(path), SerializePairs(list));
    EXPECT_EQ(LoadVectorFile(path, other), 3);
    EXPECT_EQ(tags(other), (std::vector<float>{3, 2, 1}));
    SaveVectorFile(path, other);
    FreePairList(list);
    EXPECT_EQ(LoadVectorFile(path, list), 3);
    EXPECT_EQ(tags(list), (std::vector<float>{1, 2, 3}));

    // R1, R2 loaded into X, Y give R2, R1, X, Y; a second load doubles them.
    FreePairList(other);
    pushTagged(other, 51.0f);  // R2
    pushTagged(other, 50.0f);  // R1, the head, saved first
    SaveVectorFile(path, other);
    FreePairList(list);
    pushTagged(list, 91.0f);  // Y
    pushTagged(list, 90.0f);  // X
    EXPECT_EQ(LoadVectorFile(path, list), 2);
    EXPECT_EQ(tags(list), (std::vector<float>{51, 50, 90, 91}));
    EXPECT_EQ(LoadVectorFile(path, list), 2);
    EXPECT_EQ(tags(list), (std::vector<float>{51, 50, 51, 50, 90, 91}));
}

TEST_F(VectorFile, ValuesTravelBitForBitAndGeometryIsRecomputed) {
    const std::uint32_t quietNanPayload = 0x7FC12345u;
    const std::uint32_t signallingNan = 0xFF812345u;
    const std::vector<std::uint32_t> values = {
        bits(10.1f),
        bits(20.3f),
        bits(13.7f),
        bits(24.9f),
        bits(-0.0f),
        quietNanPayload,
        bits(std::numeric_limits<float>::infinity()),
        bits(1e30f),
        bits(1.0f / 3.0f),
        bits(std::numeric_limits<float>::denorm_min()),
        signallingNan,
    };
    const std::string path = dir + "/exact.vek";
    test::WriteFile(path, record(values));
    ASSERT_EQ(LoadVectorFile(path, list), 1);
    EXPECT_EQ(storedBits(*list), values);
    // Saved again, the file is the same to the byte.
    SaveVectorFile(dir + "/again.vek", list);
    EXPECT_EQ(test::ReadFile(dir + "/again.vek"), record(values));

    // Derived fields of both vektors come from the loaded points, LengthP from
    // the start vektor's truncated extents (3, 4).
    const vektor& s = list->StartVec;
    EXPECT_EQ(s.Dx, 3);
    EXPECT_EQ(s.Dy, 4);
    EXPECT_EQ(s.LineA, static_cast<float>(double{24.9f} - double{20.3f}));
    EXPECT_EQ(s.Length, 5.0f);
    EXPECT_EQ(list->LengthP, 5.0f);
    const vektor& e = list->EndVec;
    EXPECT_EQ(e.Dx, std::numeric_limits<std::int32_t>::max());  // inf - (-0) clamps
    EXPECT_EQ(e.Dy, 0);                                         // 1e30 - NaN is NaN
    EXPECT_TRUE(std::isnan(e.LineA));
}

TEST_F(VectorFile, LengthPComesFromTruncatedExtents) {
    const std::vector<std::uint8_t> file = [] {
        auto a = record({bits(10), bits(20), bits(13), bits(24), 0, 0, 0, 0, 0, 0, 0});
        auto b = record({0, 0, bits(3.9f), bits(4.9f), 0, 0, 0, 0, 0, 0, 0});
        auto c = record({bits(2), bits(3), bits(2.5f), bits(3.5f), 0, 0, 0, 0, 0, 0, 0});
        a.insert(a.end(), b.begin(), b.end());
        // Both extents clamp to the 32-bit minimum: their squares sum to one
        // past the 64-bit range.
        auto d =
            record({bits(1e30f), bits(1e30f), bits(-1e30f), bits(-1e30f), 0, 0, 0, 0, 0, 0, 0});
        a.insert(a.end(), c.begin(), c.end());
        a.insert(a.end(), d.begin(), d.end());
        return a;
    }();
    test::WriteFile(dir + "/len.vek", file);
    ASSERT_EQ(LoadVectorFile(dir + "/len.vek", list), 4);
    // Head is the last record.
    EXPECT_EQ(list->StartVec.Dx, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(list->StartVec.Dy, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(list->LengthP, static_cast<float>(std::sqrt(9223372036854775807.0)));
    EXPECT_EQ(list->Next->LengthP, 0.0f);
    EXPECT_EQ(list->Next->Next->LengthP, 5.0f);
    EXPECT_EQ(list->Next->Next->Next->LengthP, 5.0f);
}

TEST_F(VectorFile, EmptyListAndEmptyFile) {
    const std::string path = dir + "/empty.vek";
    test::WriteFile(path, {1, 2, 3});
    SaveVectorFile(path, nullptr);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    pushTagged(list, 7.0f);
    EXPECT_EQ(LoadVectorFile(path, list), 0);
    EXPECT_EQ(tags(list), (std::vector<float>{7}));
}

TEST_F(VectorFile, IncompleteTailKeepsCompleteRecordsAndAddsNoPartialPair) {
    const std::vector<std::uint32_t> r1 = {bits(1.5f), 0, 0,          0,          0,         0,
                                           0,          0, bits(1.0f), bits(2.0f), bits(0.5f)};
    const std::vector<std::uint32_t> r2 = {bits(2.5f), 0, 0,          0,          0,          0,
                                           0,          0, bits(3.0f), bits(4.0f), bits(0.75f)};
    std::vector<std::uint8_t> two = record(r1);
    const auto tail = record(r2);
    two.insert(two.end(), tail.begin(), tail.end());
    struct Case {
        std::size_t length;
        std::vector<float> expectTags;  // X (tag 9) was there before
    };
    const Case cases[] = {
        {43, {9}},
        {45, {1.5f, 9}},
        {87, {1.5f, 9}},
        {1, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        FreePairList(list);
        pushTagged(list, 9.0f);
        const std::string path = dir + "/cut.vek";
        test::WriteFile(path, std::vector<std::uint8_t>(two.begin(), two.begin() + c.length));
        try {
            LoadVectorFile(path, list);
            ADD_FAILURE() << "no error for an incomplete record";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Stream read error");
        }
        EXPECT_EQ(tags(list), c.expectTags);
        if (c.expectTags.size() == 2) {
            EXPECT_EQ(storedBits(*list), r1);
        }
    }
}

TEST_F(VectorFile, FailuresNameTheFileAndChangeNothing) {
    pushTagged(list, 4.0f);
    try {
        LoadVectorFile(dir + "/none.vek", list);
        ADD_FAILURE() << "missing file loaded";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file " + dir + "/none.vek: no such file or directory");
    }
    EXPECT_EQ(tags(list), (std::vector<float>{4}));

    // A failed save leaves an existing file as it was and no stray file.
    const std::string kept = dir + "/kept.vek";
    test::WriteFile(kept, {1, 2, 3, 4});
    const std::string bad = dir + "/missing/kept.vek";
    try {
        SaveVectorFile(bad, list);
        ADD_FAILURE() << "save into a missing folder succeeded";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file " + bad + ": no such file or directory");
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
    EXPECT_EQ(test::ReadFile(kept), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    int entries = 0;
    for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(tags(list), (std::vector<float>{4}));
}

}  // namespace
