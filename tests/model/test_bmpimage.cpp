#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "model/atomicfile.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "tests/support/testutil.h"

using namespace zeltra;

namespace {

// Pixel x of file row i (in stored order) of a canonical file of width w.
const std::uint8_t* fileRowPixel(const std::vector<std::uint8_t>& file, int w, int i, int x) {
    // Rounds the row up to a multiple of 4 bytes: for w = 5, (15 + 3) & ~3 = 16, so one fill byte;
    // for w = 8 the 24 bytes stay 24.
    const std::size_t row = (3 * static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
    return file.data() + kBmpHeaderSize + row * i + 3 * x;
}

TEST(NormalizeWidth, FiveByTwoGivesTheExactBytes) {
    const auto file = test::CoordinateBmp(5, 2);
    ASSERT_EQ(file.size(), 54u + 16 * 2);
    MemoryStream buf(file);
    ASSERT_TRUE(NormalizeWidth(buf));
    ASSERT_EQ(buf.Size(), file.size() + 18);
    EXPECT_EQ(buf.ReadInt32At(kOffWidth), 8);
    EXPECT_EQ(buf.ReadInt32At(kOffHeight), 2);
    // Header passes through but for the width and the two sizes, which
    // describe what a file written from the buffer holds: all its bytes, and
    // rows of the widened width.
    EXPECT_EQ(0, std::memcmp(buf.Data(), file.data(), 2));
    EXPECT_EQ(buf.ReadUInt32At(2), buf.Size());
    EXPECT_EQ(0, std::memcmp(buf.Data() + 6, file.data() + 6, 12));
    EXPECT_EQ(0, std::memcmp(buf.Data() + 22, file.data() + 22, 12));
    EXPECT_EQ(buf.ReadUInt32At(34), 24u * 2);
    EXPECT_EQ(0, std::memcmp(buf.Data() + 38, file.data() + 38, 16));
    const int sourceColumn[8] = {0, 1, 2, 3, 4, 2, 3, 4};
    for (int i = 0; i < 2; ++i)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(0, std::memcmp(buf.Data() + 54 + 24 * i + 3 * x,
                                     fileRowPixel(file, 5, i, sourceColumn[x]), 3))
                << "row " << i << " column " << x;
    // The two bytes no row writes are zero.
    EXPECT_EQ(buf.Data()[buf.Size() - 1], 0);
    EXPECT_EQ(buf.Data()[buf.Size() - 2], 0);
}

TEST(NormalizeWidth, RepeatsTheLastColumnsForEveryRemainder) {
    struct Case {
        int w, newW;
        std::vector<int> added;  // source columns of the added columns
    };
    // With k columns missing to the next multiple of 4, the last k columns are repeated: 9 needs
    // three to reach 12 and gets 6, 7, 8, while 7 needs one and gets 6.
    const Case cases[] = {{6, 8, {4, 5}}, {7, 8, {6}}, {9, 12, {6, 7, 8}}};
    for (const auto& c : cases) {
        const int h = 3;
        const auto file = test::CoordinateBmp(c.w, h);
        MemoryStream buf(file);
        ASSERT_TRUE(NormalizeWidth(buf));
        ASSERT_EQ(buf.ReadInt32At(kOffWidth), c.newW);
        // A width that is a multiple of 4 gives rows without fill, so the widened rows follow each
        // other at 3 * newW bytes, while fileRowPixel still steps over the fill of the source.
        for (int i = 0; i < h; ++i) {
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(0, std::memcmp(buf.Data() + 54 + 3 * c.newW * i + 3 * x,
                                         fileRowPixel(file, c.w, i, x), 3));
            for (std::size_t k = 0; k < c.added.size(); ++k)
                EXPECT_EQ(0, std::memcmp(buf.Data() + 54 + 3 * c.newW * i + 3 * (c.w + k),
                                         fileRowPixel(file, c.w, i, c.added[k]), 3))
                    << "width " << c.w << " row " << i;
        }
    }
}

TEST(NormalizeWidth, EightWideIsUnchangedAndOneWideReachesBack) {
    const auto eight = test::CoordinateBmp(8, 2);
    MemoryStream same(eight);
    EXPECT_FALSE(NormalizeWidth(same));
    EXPECT_EQ(same.Vector(), eight);

    // One pixel wide: rows of 4 bytes (3 pixel, 1 fill). The three added
    // pixels are the 9 bytes ending where the pixel ends, 6 of them before it.
    const auto one = test::CoordinateBmp(1, 2);
    MemoryStream buf(one);
    ASSERT_TRUE(NormalizeWidth(buf));
    EXPECT_EQ(buf.ReadInt32At(kOffWidth), 4);
    for (int i = 0; i < 2; ++i) {
        const std::size_t from = 54 + 4 * i;
        EXPECT_EQ(0, std::memcmp(buf.Data() + 54 + 12 * i, one.data() + from, 3));
        // The 9 bytes are taken from the unwidened data. For row 0 they are 48 to 56, so the last
        // six header bytes become pixels; for row 1 they are 52 to 60: two header bytes, the four
        // bytes of row 0 and the pixel itself.
        EXPECT_EQ(0, std::memcmp(buf.Data() + 54 + 12 * i + 3, one.data() + from + 3 - 9, 9));
    }
}

TEST(InspectBmp, SortsFilesIntoOwnLayoutOthersAndRefused) {
    const auto good = test::CoordinateBmp(5, 3);
    // Writes v low byte first into a copy, as BMP fields are stored, so good stays usable for the
    // next case. Fields of 16 bits need bytes = 2, or the field behind them would be overwritten
    // too.
    auto with = [&](std::size_t off, std::uint32_t v, int bytes = 4) {
        auto f = good;
        for (int i = 0; i < bytes; ++i) f[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return f;
    };
    auto cut = [&](std::size_t n) {
        return std::vector<std::uint8_t>(good.begin(), good.begin() + n);
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        BmpInspection::Kind kind;
    };
    // The good file has 54 + 3 * 16 = 102 bytes. Refused covers sizes that are not positive or
    // that need more bytes than the file has: a height of 30000 would take 480000 bytes of rows.
    // Foreign is for data in another format or another BMP variant.
    const Case cases[] = {
        {"own layout", good, BmpInspection::Canonical},
        {"trailing bytes are kept",
         [&] {
             auto f = good;
             f.resize(f.size() + 10);
             return f;
         }(),
         BmpInspection::Canonical},
        {"not a BMP", {0x89, 'P', 'N', 'G'}, BmpInspection::Foreign},
        {"empty", {}, BmpInspection::Foreign},
        {"truncated header", cut(40), BmpInspection::Refused},
        {"truncated pixels", cut(good.size() - 1), BmpInspection::Refused},
        {"32-bit", with(28, 32, 2), BmpInspection::Refused},  // rows of 20 bytes do not fit
        {"16-bit", with(28, 16, 2), BmpInspection::Foreign},
        {"compressed", with(30, 1), BmpInspection::Foreign},
        {"V5 header", with(14, 124), BmpInspection::Foreign},
        {"top-down", with(22, static_cast<std::uint32_t>(-3)), BmpInspection::Foreign},
        {"width 0", with(18, 0), BmpInspection::Refused},
        {"negative width", with(18, static_cast<std::uint32_t>(-5)), BmpInspection::Refused},
        {"height 0", with(22, 0), BmpInspection::Refused},
        {"absurd size in a short file", with(18, 100000), BmpInspection::Refused},
        {"large but short", with(22, 30000), BmpInspection::Refused},
    };
    for (const auto& c : cases) {
        const BmpInspection r = InspectBmp(c.bytes);
        EXPECT_EQ(r.kind, c.kind) << c.what << ": " << r.problem;
        if (c.kind == BmpInspection::Refused) {
            EXPECT_FALSE(r.problem.empty()) << c.what;
        }
    }
}

TEST(BmpFileBytes, AlignedBuffersAreWrittenAsTheyAreOthersArePadded) {
    MemoryStream aligned(test::CoordinateBmp(8, 2));
    aligned.SetSize(aligned.Size() + 5);  // trailing bytes travel along
    EXPECT_EQ(BmpFileBytes(aligned, 8, 2), aligned.Vector());

    // A 5 x 2 buffer in the engine's layout (rows of 15 bytes, no fill).
    MemoryStream raw = MakeBmp(5, 2);
    raw.SetSize(54 + 30);
    // The values 1 to 30 contain no zero, so a fill byte cannot be mistaken for a pixel byte.
    for (int i = 0; i < 30; ++i) raw.Data()[54 + i] = static_cast<std::uint8_t>(i + 1);
    const auto file = BmpFileBytes(raw, 5, 2);
    ASSERT_EQ(file.size(), 54u + 32);
    MemoryStream f(file);
    EXPECT_EQ(f.ReadUInt32At(2), 86u);
    EXPECT_EQ(f.ReadUInt32At(34), 32u);
    EXPECT_EQ(0, std::memcmp(file.data() + 54, raw.Data() + 54, 15));
    // The fill byte of the first row, at 54 + 15. From here file and buffer are shifted by one:
    // the second row starts at 70 in the file but at 69 in the buffer.
    EXPECT_EQ(file[69], 0);
    EXPECT_EQ(0, std::memcmp(file.data() + 70, raw.Data() + 69, 15));
    EXPECT_EQ(InspectBmp(file).kind, BmpInspection::Canonical);
}

TEST(AtomicWrite, FailuresLeaveTheOldFileAndNoStrayFile) {
    // The checks are EXPECT and not ASSERT, so a failed one still reaches the step that makes the
    // folder writable again and the removal at the end.
    const std::string dir = test::TempDir();
    const std::string path = dir + "/keep.bmp";
    test::WriteFile(path, {1, 2, 3});
    WriteFileAtomically(path, std::vector<std::uint8_t>{9, 9});
    EXPECT_EQ(test::ReadFile(path), (std::vector<std::uint8_t>{9, 9}));

    EXPECT_THROW(WriteFileAtomically(dir + "/missing/x.bmp", std::vector<std::uint8_t>{1}), Error);
    EXPECT_THROW(WriteFileAtomically(dir, std::vector<std::uint8_t>{1}), Error);  // a folder

    if (::geteuid() != 0) {  // root writes into read-only folders anyway
        ::chmod(dir.c_str(), 0555);
        // The old file itself is still writable here; the write fails because a new file has to be
        // created in the folder. The error is caught by hand so that its text can be compared.
        try {
            WriteFileAtomically(path, std::vector<std::uint8_t>{7});
            ADD_FAILURE() << "write into a read-only folder succeeded";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + path + ": permission denied");
        }
        ::chmod(dir.c_str(), 0755);
        EXPECT_EQ(test::ReadFile(path), (std::vector<std::uint8_t>{9, 9}));
    }
    // One entry means keep.bmp alone: a temporary file left by one of the failed writes would be
    // counted as well.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1);
    std::filesystem::remove_all(dir);
}

TEST(ReadWholeFile, MissingFilesAndFoldersCannotBeOpened) {
    const std::string dir = test::TempDir();
    try {
        ReadWholeFile(dir + "/none.bmp", 100);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file " + dir + "/none.bmp: no such file or directory");
    }
    EXPECT_THROW(ReadWholeFile(dir, 100), Error);
    std::filesystem::remove_all(dir);
}

}  // namespace

// A picture whose width is no multiple of 4 is kept widened; a file saved
// from it has size fields that match the file, and a file written with the
// sizes of the unwidened rows (as earlier versions did) still loads.
TEST(NormalizeWidth, SavedFilesSizeFieldsMatchTheFile) {
    const std::string dir = test::TempDir();
    MemoryStream buf(test::CoordinateBmp(741, 3));
    ASSERT_TRUE(NormalizeWidth(buf));
    const std::string path = dir + "/wide.bmp";
    SaveBmpBuffer(path, buf, 744, 3);
    const std::vector<std::uint8_t> file = test::ReadFile(path);
    const MemoryStream saved(file);
    EXPECT_EQ(saved.ReadInt32At(kOffWidth), 744);
    EXPECT_EQ(saved.ReadUInt32At(2), file.size());
    EXPECT_EQ(saved.ReadUInt32At(34), 744u * 3 * 3);
    EXPECT_EQ(file.size(), 54u + 744 * 3 * 3 + 3);  // the old rows' fill stays at the end

    // The old header: sizes of 741-pixel rows over 744-pixel rows.
    std::vector<std::uint8_t> old = file;
    MemoryStream oldHeader(old);
    oldHeader.WriteUInt32At(2, 54 + 2224 * 3);
    oldHeader.WriteUInt32At(34, 2224 * 3);
    EXPECT_EQ(InspectBmp(oldHeader.Bytes()).kind, BmpInspection::Canonical);
    std::filesystem::remove_all(dir);
}
