// Writes the seed corpora of the fuzz targets into DIR/bmp, DIR/picture,
// DIR/vectors, DIR/engine, DIR/project and, where dlib was found,
// DIR/facemodel: a handful of tiny, valid or nearly valid files of each kind,
// from which the fuzzer mutates.
//
//   fuzz_seeds DIR

#if defined(ZELTRA_FUZZ_FACES)
#include <dlib/image_processing.h>

#include <sstream>
#endif

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "model/atomicfile.h"
#include "model/bmpimage.h"
#include "tests/support/bmpvariants.h"

using namespace zeltra;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Makes the folder itself when it is not there yet, so a corpus needs no setup before its first
// seed.
void put(const std::filesystem::path& dir, const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(dir);
    WriteFileAtomically((dir / name).string(), bytes);
}

Bytes canonical(std::int32_t w, std::int32_t h) {
    return test::WriteBmpVariant(test::PatternImage(w, h, 24), {});
}

// Colours a small gradient and has Qt encode it in memory. The factors keep each channel within a
// byte up to 9 x 5 pixels (30 * 8 and 60 * 4 are both 240); a larger picture would wrap round.
// When Qt cannot write the format the result is empty, and main then leaves that seed out.
Bytes qtFile(const char* format, std::int32_t w, std::int32_t h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(30 * x, 60 * y, 90));
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, format)) return {};
    return {out.begin(), out.end()};
}

// Writes each float low byte first whatever the machine's own order: 1.0f has the bits 3F800000
// and becomes 00 00 80 3F. Taking the bits as they are keeps NaN, infinite and subnormal values
// exact. A pair takes eleven values: four for the start, four for the end, then A, B and P.
Bytes record(std::initializer_list<float> values) {
    Bytes out;
    for (float f : values) {
        const auto u = std::bit_cast<std::uint32_t>(f);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    return out;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& b : parts) out.insert(out.end(), b.begin(), b.end());
    return out;
}

#if defined(ZELTRA_FUZZ_FACES)
// A 68-point landmark model as dlib writes it: `cascades` cascades of
// `trees` trees of `depth` levels of splits over `pixels` feature pixels.
Bytes landmarkModel(int cascades, int trees, int depth, int pixels) {
    // The x and y of 68 points by turns. 68 steps of 0.0924 make about one full turn, so the
    // points lie on an ellipse inside the unit square, x from 0.1 to 0.9 and y from 0.2 to 0.8.
    dlib::matrix<float, 0, 1> shape(136);
    for (long i = 0; i < 68; ++i) {
        const double angle = 0.0924 * static_cast<double>(i);
        shape(2 * i) = static_cast<float>(0.5 + 0.4 * std::cos(angle));
        shape(2 * i + 1) = static_cast<float>(0.5 + 0.3 * std::sin(angle));
    }
    std::vector<std::vector<dlib::impl::regression_tree>> forests(
        static_cast<std::size_t>(cascades));
    std::vector<std::vector<dlib::vector<float, 2>>> coordinates(
        static_cast<std::size_t>(cascades));
    for (int c = 0; c < cascades; ++c) {
        for (int p = 0; p < pixels; ++p) {
            const float share = static_cast<float>(p) / static_cast<float>(pixels);
            coordinates[c].push_back({0.1f + 0.8f * share, 0.9f - 0.7f * share});
        }
        for (int t = 0; t < trees; ++t) {
            dlib::impl::regression_tree tree;
            // A full binary tree: depth 2 gives 3 splits and needs 4 leaves, hence the leaf loop
            // that runs up to and including `splits`. The modulo keeps both feature indices below
            // `pixels`, so no split names a feature pixel its cascade lacks.
            const unsigned long splits = (1ul << depth) - 1;
            for (unsigned long s = 0; s < splits; ++s)
                tree.splits.push_back({s % static_cast<unsigned long>(pixels),
                                       (s + 1) % static_cast<unsigned long>(pixels),
                                       static_cast<float>(s) - 2.0f});
            for (unsigned long l = 0; l <= splits; ++l) {
                dlib::matrix<float, 0, 1> leaf(136);
                for (long k = 0; k < 136; ++k)
                    leaf(k) = 0.01f * static_cast<float>((k + l) % 5) - 0.02f;
                tree.leaf_values.push_back(leaf);
            }
            forests[c].push_back(tree);
        }
    }
    std::ostringstream out;
    // The constructor pairs forests[c] with coordinates[c], so both lists must have one entry per
    // cascade.
    dlib::serialize(dlib::shape_predictor(shape, forests, coordinates), out);
    const std::string s = out.str();
    return Bytes(s.begin(), s.end());
}
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // The own layout, at every width remainder, and two near misses.
    const auto bmpDir = dir / "bmp";
    // Rows are filled up to a multiple of four bytes, which takes w mod 4 bytes: 1 for width 5, 0
    // for 8, 1 for 1 and 2 for 6.
    put(bmpDir, "5x3.bmp", canonical(5, 3));
    put(bmpDir, "8x2.bmp", canonical(8, 2));
    put(bmpDir, "1x1.bmp", canonical(1, 1));
    put(bmpDir, "6x2.bmp", canonical(6, 2));
    Bytes cut = canonical(7, 3);
    // Width 7 has 3 fill bytes a row, so this drops fill and no pixel; only the file's length is
    // wrong.
    cut.pop_back();
    put(bmpDir, "7x3-cut.bmp", cut);

    // Other BMP variants and other formats.
    const auto picDir = dir / "picture";
    struct Variant {
        const char* name;
        test::BmpVariant v;
    };
    // The values are bits per pixel, size of the info header, top-down rows and RLE.
    const Variant variants[] = {
        {"1bit", {1, 40, false, false}},    {"4bit", {4, 40, false, false}},
        {"8bit", {8, 40, false, false}},    {"rle8", {8, 40, false, true}},
        {"16bit", {16, 40, false, false}},  {"32bit", {32, 40, false, false}},
        {"os2", {24, 12, false, false}},    {"v4", {24, 108, false, false}},
        {"v5-32", {32, 124, false, false}}, {"topdown", {24, 40, true, false}},
    };
    // The pattern is made at the variant's own depth. At width 5 the uncompressed rows need fill
    // at each depth but 32: 8 bits give 5 bytes, 16 bits 10 and 24 bits 15.
    for (const auto& [name, v] : variants)
        put(picDir, std::string(name) + ".bmp",
            test::WriteBmpVariant(test::PatternImage(5, 3, v.bits), v));
    put(picDir, "own.bmp", canonical(3, 2));
    for (const char* format : {"PNG", "PPM", "XPM", "JPG", "GIF", "ICO"}) {
        const Bytes b = qtFile(format, 4, 3);
        if (!b.empty()) put(picDir, std::string("small.") + format, b);
    }

    // Vector files: ordinary pairs, absurd values, an incomplete tail.
    const Bytes plain = record({10, 10, 20, 10, 12, 11, 22, 9, 1, 2, 0.5f});
    // Bad end points first, then A = 0, B = 1e6 and P = NaN.
    const Bytes absurd = record({nan, 1, inf, -inf, 1e30f, -1e30f, 0, 0, 0, 1e6f, nan});
    const auto vekDir = dir / "vectors";
    put(vekDir, "one.vek", plain);
    put(vekDir, "absurd.vek", join({plain, absurd}));
    put(vekDir, "tail.vek", join({plain, Bytes{1}}));

    // The engine: size and frame bytes, then records.
    const auto engDir = dir / "engine";
    const Bytes sizes{4, 5, 1};  // 12 x 11, 2 frames
    put(engDir, "plain", join({sizes, plain}));
    put(engDir, "two", join({sizes, plain, record({2, 2, 2, 12, 3, 1, 4, 13, 0.5f, 1, 1})}));
    // A = 0 with a pair through a pixel (distance 0), B = 1e6, a point pair.
    put(engDir, "zero-a", join({sizes, record({0, 0, 10, 0, 1, 1, 11, 1, 0, 2, 0})}));
    put(engDir, "big-b", join({sizes, record({3, 3, 3, 9, 4, 3, 4, 9, 1, 1e6f, 1})}));
    put(engDir, "point", join({sizes, record({5, 5, 5, 5, 6, 6, 6, 6, 1, 2, 1})}));
    // The largest picture the engine target makes: 8 + 16 by 6 + 10, with one frame.
    put(engDir, "absurd", join({Bytes{16, 10, 0}, plain, absurd}));
    // The divisors' edges: pairs of one pixel and of a sub-pixel (no) extent,
    // the longest pairs a fast pass has and longer, subnormal, NaN and
    // infinite end points, and end points far outside the picture (squared
    // distances around 2^24 and far beyond).
    const float big = 4194304.0f;  // 2^22
    const float sub = 1e-40f;
    put(engDir, "one-pixel",
        join({sizes, record({3, 3, 4, 3, 2, 5, 2, 4, 1, 1, 1}),
              record({6, 2, 7, 3, 5, 5, 6.9f, 6.9f, 0.5f, 1.5f, 0.5f}),
              record({1, 1, 1.9f, 1.2f, 4, 4, 4.3f, 4.9f, 1, 1, 1})}));
    put(engDir, "longest",
        join({sizes, record({-big, -big, big, big, 1, 1, 2, 6, 1, 1, 1}),
              record({0, 4, 1, 4, big, -big, -big, big - 1, 1, 0.7f, 0.2f})}));
    // The x extent is 2^23 + 1, one more than the 2^23 of "longest". Floats of this size are 0.5
    // apart, so big + 1 is exact and not rounded back to big.
    put(engDir, "past-longest",
        join({sizes, plain, record({big + 1, 0, -big, 1, 1, 1, 5, 5, 1, 1, 1})}));
    // 1e-45f and 1.4e-45f both round to the smallest float above zero, and 2.8e-45f to twice that.
    put(engDir, "subnormal",
        join({sizes, plain, record({sub, 2, 3e-39f, 5, 0, 2, 1e-45f, 5, 1, 1, 1}),
              record({0, 0, 6, 1.4e-45f, 0, 0, 6, 2.8e-45f, 1, 1, 1})}));
    // Pairs are put in front as they are read, so the NaN pair heads the list and the ordinary one
    // follows it.
    put(engDir, "nan-end", join({sizes, plain, record({1, 1, nan, 5, 1, 1, 5, 5, 1, 1, 1})}));
    put(engDir, "inf-end", join({sizes, plain, record({1, 1, 5, 5, -inf, 1, 5, inf, 1, 1, 1})}));
    // The picture is 15 x 9 with one frame. From column 0 to x = -4096 the squared distance is
    // 2^24, past which a float no longer holds every whole number. The point (-40000, -30000)
    // gives 2.5e9, above 2^31, and (70000, 50000) gives 7.4e9, above 2^32.
    put(engDir, "far-ends",
        join({Bytes{7, 3, 0}, record({-4108, 2, -4090, 4, -4110, 3, -4091, 3, 1, 1, 1}),
              record({-4096, -3, -4086, 0, -4097, -2, -4086, 0, 2, 1, 1}),
              record({-40000, -30000, -39000, -30500, -40010, -30000, -39000, -30400, 1, 1, 1}),
              record({70000, 50000, 90000, 52000, 70000, 50020, 90000, 52010, 1, 0.5f, 0.5f})}));

    // Project files: a saved one, every spelling of a float, and near misses.
    const auto text = [](const char* s) { return Bytes(s, s + std::strlen(s)); };
    const auto projDir = dir / "project";
    put(projDir, "plain.zeltra", text(R"({
  "zeltra": 1,
  "start": "pictures/a.bmp",
  "end": "/abs/b.png",
  "newPairs": { "A": 20.0, "B": 1.5, "P": 0.5 },
  "pairs": [
    { "start": [10.5, 20.0, 40.0, 22.25], "end": [12.0, 21.0, 41.5, 20.0],
      "A": 20.0, "B": 1.5, "P": 0.5 }
  ]
}
)"));
    // The project target compares floats by their bits, so the sign of -0.0 and the payload of
    // each NaN must survive: ffc00001 is a quiet NaN, 7f800001 a signalling one. The long integers
    // are the limits of 64 bits, 2^64 - 1 and -2^63.
    put(projDir, "floats.zeltra", text(R"({"zeltra": 1, "start": "../x.bmp", "end": null,
"newPairs": {"A": "inf", "B": "-inf", "P": "nan:ffc00001"},
"pairs": [{"start": [-0.0, 1e-45, 3.4028235e38, 18446744073709551615],
"end": [-9223372036854775808, 1, 2, 3], "A": "nan:7f800001", "B": 0, "P": -1}]})"));
    put(projDir, "empty.zeltra",
        text(R"({"zeltra":1,"start":null,"end":null,"newPairs":{"A":1,"B":1,"P":1},"pairs":[]})"));
    put(projDir, "nested.zeltra",
        text(R"({"zeltra":1,"start":null,"end":null,"newPairs":[[[[[]]]]],"pairs":[]})"));
    // 1e39 is a sound JSON number and fits a double, but lies above the largest float, about
    // 3.4e38.
    put(projDir, "overflow.zeltra",
        text(
            R"({"zeltra":1,"start":null,"end":null,"newPairs":{"A":1e39,"B":1,"P":1},"pairs":[]})"));
#if defined(ZELTRA_FUZZ_FACES)
    // Landmark models: small sound ones and a cut one.
    const auto faceDir = dir / "facemodel";
    put(faceDir, "one-tree.dat", landmarkModel(1, 1, 1, 2));
    put(faceDir, "two-cascades.dat", landmarkModel(2, 3, 2, 5));
    Bytes cutModel = landmarkModel(1, 2, 2, 4);
    // Half the bytes, so the file begins like a sound model and stops partway.
    cutModel.resize(cutModel.size() / 2);
    put(faceDir, "cut.dat", cutModel);
#endif
    return 0;
}
