/*
 * Makes small, repeatable BMP pictures and projects for tests, and wraps temporary folders and
 * whole-file reading and writing. MakeTwoPictureProject takes both its pictures from CoordinateBmp
 * and its vektor pairs from AddPair; the file helpers stand apart.
 */
#include "tests/support/testutil.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "model/bmpimage.h"

namespace zeltra::test {

std::vector<std::uint8_t> CoordinateBmp(std::int32_t w, std::int32_t h) {
    MemoryStream bmp = MakeBmp(w, h);
    // Bytes per stored row, rounded up to a multiple of 4: w = 5 gives 15, so 16.
    const std::size_t row = (3 * static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            // The file stores the bottom row first, so y = 0 lies in the last row of the data.
            std::uint8_t* p = bmp.Data() + kBmpHeaderSize + row * (h - 1 - y) + 3 * x;
            // Values wrap at 256, so a pixel at x = 256 has blue 0 again.
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>(7 * x + y);
        }
    return bmp.Vector();
}

void AddPair(Project& p, vektor start, vektor end, float A, float B, float P) {
    RadaVektoru* r = PushPair(p.Pairs, start, end);
    r->ParamA = A;
    r->ParamB = B;
    r->ParamP = P;
}

void MakeTwoPictureProject(Project& p, std::int32_t w, std::int32_t h) {
    p.SetStartImage(MemoryStream(CoordinateBmp(w, h)));
    MemoryStream end(CoordinateBmp(w, h));
    // Starts past the header, which must stay valid. The rest is inverted at half strength into
    // 128 to 255: 0 becomes 255 and 100 becomes 205.
    for (std::size_t i = kBmpHeaderSize; i < end.Size(); ++i)
        end.Data()[i] = static_cast<std::uint8_t>(255 - end.Data()[i] / 2);
    p.SetEndImage(std::move(end), "end");
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    AddPair(p, V(3, 4, W - 5, 6), V(6, 2, W - 3, 10), 5, 1.5f, 0.5f);
    AddPair(p, V(4, H - 3, W / 2, H / 2), V(2, H - 8, W / 2 + 3, H / 2 - 2), 20, 1.0f, 0.8f);
}

std::string TempDir() {
    // mkdtemp writes the real name over the X's in place, so the string returned is the created
    // folder.
    std::string tmpl = "/tmp/zeltra-test-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return tmpl;
}

std::set<std::string> FileNames(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // Stream buffer iterators take the raw bytes, whitespace included. A file that cannot be
    // opened gives an empty vector.
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace zeltra::test
