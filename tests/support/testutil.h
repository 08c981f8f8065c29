#pragma once
// Small fixtures shared by the core tests.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "model/memorystream.h"
#include "model/project.h"
#include "model/vektor.h"

namespace zeltra::test {

// A canonical 24-bit BMP file of w x h pixels, rows padded as on disk, in
// which pixel (x, y) (y from the top) holds B = x, G = y, R = 7 * x + y, so a
// pixel tells where it came from.
std::vector<std::uint8_t> CoordinateBmp(std::int32_t w, std::int32_t h);

// A fresh, empty folder for one test, removed by the caller if it likes.
std::string TempDir();

// The names of the entries of a folder (files left behind, or missing).
std::set<std::string> FileNames(const std::string& dir);

// The vektor from (px, py) to (qx, qy).
inline vektor V(float px, float py, float qx, float qy) { return vektor({px, py}, {qx, qy}); }

// Puts a pair in front of the project's list with the given parameters.
void AddPair(Project& p, vektor start, vektor end, float A = 20, float B = 1.5f, float P = 0.5f);

// A w x h project with two different pictures (the end picture differs from
// the start's CoordinateBmp in every byte) and two pairs that bend and
// stretch; for the preview's tests.
void MakeTwoPictureProject(Project& p, std::int32_t w, std::int32_t h);

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFile(const std::string& path);

}  // namespace zeltra::test
