#pragma once
// The landmark model's file checked before dlib reads it. dlib's reader
// takes a shape predictor whose split, anchor and leaf indices disagree with
// the arrays they index (the search then reads out of bounds), sizes its
// arrays by counts it has not checked (an 825-byte file asks for gigabytes)
// and takes numbers that make landmarks of 4e18 or NaN. The file's bytes are
// walked here in dlib's own encoding, counts against the bytes left and
// every index against what it indexes, without building anything; dlib
// reads them only once they have passed. No dlib in this file.

#include <cstdint>
#include <string>
#include <vector>

namespace zeltra::faces {

inline constexpr unsigned long kLandmarkCount = 68;

// The file's bytes as read, in pieces (the loader hands each piece to dlib
// and frees it as soon as dlib has read it).
using ModelBytes = std::vector<std::vector<std::uint8_t>>;

// "" when the bytes begin with a dlib shape predictor of kLandmarkCount
// points that can be used safely: every index within its array, the
// leaves of every tree filling it, every number finite and within bounds
// that keep landmarks near the face they are found on. Else the reason, to
// follow "Cannot load the face model <path>: ": "a landmark model of <n>
// points, not 68" or "not a face landmark model (<what is wrong>)".
std::string LandmarkModelProblem(const ModelBytes& bytes);

}  // namespace zeltra::faces
