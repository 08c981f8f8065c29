// The face detector compiled for AVX2 and FMA, loaded by the face search
// (vectordetector.h) only on a processor that runs them. dlib's filters and
// features are templates that take the vector width they are compiled with:
// built into the program beside the copies for any x86-64 they would share
// names with them, and the linker would keep one of each. In a module of its
// own, with its symbols hidden, each copy stays with its own caller.

#include <dlib/image_processing/frontal_face_detector.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "faces/vectordetectorabi.h"

namespace {

using zeltra::faces::VectorFind;
using zeltra::faces::VectorFindFn;
using zeltra::faces::VectorStatus;

void tell(const char* what, char* message, std::size_t size) {
    if (size == 0) return;
    const std::size_t n = std::min(std::strlen(what), size - 1);
    std::memcpy(message, what, n);
    message[n] = '\0';
}

// What was thrown, as a status and a message.
VectorStatus failure(char* message, std::size_t size) {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        tell("out of memory", message, size);
        return VectorStatus::OutOfMemory;
    } catch (const std::exception& e) {
        tell(e.what(), message, size);
    } catch (...) {
        tell("an unknown failure", message, size);
    }
    return VectorStatus::Failed;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) VectorStatus zeltra_face_detector_new_v1(
    const char* bytes, std::size_t size, void** detector, char* message, std::size_t messageSize) {
    *detector = nullptr;
    try {
        auto made = std::make_unique<dlib::frontal_face_detector>();
        std::istringstream in(std::string(bytes, size));
        dlib::deserialize(*made, in);
        *detector = made.release();
        return VectorStatus::Ok;
    } catch (...) {
        return failure(message, messageSize);
    }
}

__attribute__((visibility("default"))) VectorStatus zeltra_face_detector_run_v1(
    void* detector, const unsigned char* pixels, long width, long height, VectorFindFn found,
    void* context, char* message, std::size_t messageSize) {
    try {
        if (width <= 0 || height <= 0) return VectorStatus::Ok;
        dlib::array2d<unsigned char> picture(height, width);
        for (long y = 0; y < height; ++y)
            std::memcpy(&picture[y][0], pixels + y * width, static_cast<std::size_t>(width));
        std::vector<dlib::rect_detection> finds;
        (*static_cast<dlib::frontal_face_detector*>(detector))(picture, finds);
        for (const dlib::rect_detection& f : finds)
            if (!found(context, {f.rect.left(), f.rect.top(), f.rect.right(), f.rect.bottom(),
                                 f.detection_confidence, f.weight_index}))
                return VectorStatus::Stopped;
        return VectorStatus::Ok;
    } catch (...) {
        return failure(message, messageSize);
    }
}

__attribute__((visibility("default"))) void zeltra_face_detector_free_v1(void* detector) {
    delete static_cast<dlib::frontal_face_detector*>(detector);
}

}  // extern "C"
