#pragma once
// What the face detector's vector module (vectordetectormodule.cpp) and the
// face search (vectordetector.cpp) pass between them: plain values only, and
// no exception, as the module's dlib types are laid out for wider vectors
// than the program's.

#include <cstddef>

namespace zeltra::faces {

// One find on a grey picture, in its pixels.
struct VectorFind {
    long left, top, right, bottom;
    double confidence;
    unsigned long detector;  // which of the detector's filters found it
};

enum class VectorStatus : int { Ok = 0, Failed = 1, OutOfMemory = 2, Stopped = 3 };

// Called for each find; false stops the run (the caller could not keep it).
using VectorFindFn = bool (*)(void* context, const VectorFind& find);

// A detector made from the bytes dlib::serialize writes for a
// frontal_face_detector; the message (at most messageSize bytes with its
// terminating zero) says why not.
using VectorDetectorNewFn = VectorStatus (*)(const char* bytes, std::size_t size, void** detector,
                                             char* message, std::size_t messageSize);
// The finds of the detector on the grey picture of width x height pixels,
// row by row from the top.
using VectorDetectorRunFn = VectorStatus (*)(void* detector, const unsigned char* pixels,
                                             long width, long height, VectorFindFn found,
                                             void* context, char* message, std::size_t messageSize);
using VectorDetectorFreeFn = void (*)(void* detector);

inline constexpr const char* kVectorDetectorNewSymbol = "zeltra_face_detector_new_v1";
inline constexpr const char* kVectorDetectorRunSymbol = "zeltra_face_detector_run_v1";
inline constexpr const char* kVectorDetectorFreeSymbol = "zeltra_face_detector_free_v1";

}  // namespace zeltra::faces
