#pragma once
// Small fixtures shared by the core tests.

#include <cstdint>
#include <string>
#include <vector>

#include "project/memorystream.h"

namespace zeltra::test {

// A canonical 24-bit BMP file of w x h pixels, rows padded as on disk, in
// which pixel (x, y) (y from the top) holds B = x, G = y, R = 7 * x + y, so a
// pixel tells where it came from.
std::vector<std::uint8_t> CoordinateBmp(std::int32_t w, std::int32_t h);

// A fresh, empty folder for one test, removed by the caller if it likes.
std::string TempDir();

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFile(const std::string& path);

}  // namespace zeltra::test
