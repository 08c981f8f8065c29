/*
 * Runs dlib's face detector through functions looked up in a shared module. Make serializes a
 * detector, and the module builds its own copy from the bytes behind an opaque handle. Detect
 * passes pixels in and receives finds through a callback, and the destructor gives the handle back
 * to the module. Failures cross the boundary as a status and a message, and become exceptions
 * again on this side.
 */
#include "faces/vectordetector.h"

#include <dlfcn.h>

#include <atomic>
#include <exception>
#include <new>
#include <sstream>
#include <string>

#include "faces/detectorchoice.h"
#include "faces/vectordetectorabi.h"
#include "model/error.h"
#include "model/modulepath.h"

namespace zeltra::faces {

namespace {

struct Module {
    VectorDetectorNewFn make = nullptr;
    VectorDetectorRunFn run = nullptr;
    VectorDetectorFreeFn free = nullptr;
};

// Read when a detector is made, not when it runs: clearing it leaves existing detectors working.
std::atomic<bool> allowed{true};

// The module's functions, loaded on first use; null where the processor
// cannot run it or it cannot be loaded (the detector of the program itself
// then does the work: nothing is lost but time).
const Module* module() {
    // The static's initializer runs once even with several threads, so a failed load is remembered
    // too and not tried again.
    static const Module* const found = []() -> const Module* {
#ifdef ZELTRA_VECTOR_DETECTOR_MODULE
        // Comes before dlopen, as loading can already run code from the module.
        if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return nullptr;
        void* handle =
            ::dlopen(ModulePath(ZELTRA_VECTOR_DETECTOR_MODULE).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return nullptr;
        static Module m;
        m.make = reinterpret_cast<VectorDetectorNewFn>(::dlsym(handle, kVectorDetectorNewSymbol));
        m.run = reinterpret_cast<VectorDetectorRunFn>(::dlsym(handle, kVectorDetectorRunSymbol));
        m.free = reinterpret_cast<VectorDetectorFreeFn>(::dlsym(handle, kVectorDetectorFreeSymbol));
        if (m.make == nullptr || m.run == nullptr || m.free == nullptr) return nullptr;
        return &m;
#else
        return nullptr;
#endif
    }();
    return found;
}

// The module where new detectors may use it.
const Module* loaded() { return allowed ? module() : nullptr; }

[[noreturn]] void throwStatus(VectorStatus status, const char* message) {
    if (status == VectorStatus::OutOfMemory) throw std::bad_alloc();
    throw Error(std::string("The face detector's vector module failed: ") + message);
}

// Collects the finds the module reports; what collecting throws waits here.
struct Collected {
    std::vector<dlib::rect_detection>* out;
    std::exception_ptr failure;
};

// An exception must not unwind through the module, so it is stored and false ends the run.
bool collect(void* context, const VectorFind& f) {
    auto* c = static_cast<Collected*>(context);
    try {
        dlib::rect_detection d;
        d.rect = dlib::rectangle(f.left, f.top, f.right, f.bottom);
        d.detection_confidence = f.confidence;
        d.weight_index = f.detector;
        c->out->push_back(d);
        return true;
    } catch (...) {
        c->failure = std::current_exception();
        return false;
    }
}

}  // namespace

std::unique_ptr<VectorDetector> VectorDetector::Make(const dlib::frontal_face_detector& like) {
    const Module* module = loaded();
    if (module == nullptr) return nullptr;
    std::ostringstream bytes;
    dlib::serialize(like, bytes);
    const std::string serialized = bytes.str();
    void* handle = nullptr;
    char message[256] = {};
    const VectorStatus status =
        module->make(serialized.data(), serialized.size(), &handle, message, sizeof message);
    if (status != VectorStatus::Ok) throwStatus(status, message);
    return std::unique_ptr<VectorDetector>(new VectorDetector(handle));
}

// Uses module(), not loaded(), which would be null once the vector detector is disallowed while
// this handle still needs freeing.
VectorDetector::~VectorDetector() { module()->free(handle_); }

void VectorDetector::Detect(const GrayPicture& picture, std::vector<dlib::rect_detection>& out) {
    out.clear();
    if (picture.size() == 0) return;
    // The module reads the rows as one block, as dlib's pictures hold them.
    std::vector<unsigned char> copy;
    const auto* pixels = static_cast<const unsigned char*>(dlib::image_data(picture));
    // Rows may be padded: with 10 columns and a step of 16, row 1 starts at byte 16, but the
    // module reads it at byte 10.
    if (dlib::width_step(picture) != picture.nc()) {
        copy.resize(static_cast<std::size_t>(picture.nr() * picture.nc()));
        for (long y = 0; y < picture.nr(); ++y)
            for (long x = 0; x < picture.nc(); ++x)
                copy[static_cast<std::size_t>(y * picture.nc() + x)] = picture[y][x];
        pixels = copy.data();
    }
    Collected collected{&out, nullptr};
    char message[256] = {};
    const VectorStatus status = module()->run(handle_, pixels, picture.nc(), picture.nr(), collect,
                                              &collected, message, sizeof message);
    // Comes before the status test: a run stopped by collect also returns a status other than Ok,
    // and throwStatus would hide the original exception.
    if (collected.failure) std::rethrow_exception(collected.failure);
    if (status != VectorStatus::Ok) throwStatus(status, message);
}

void AllowVectorDetector(bool allow) { allowed = allow; }

bool VectorDetectorInUse() { return loaded() != nullptr; }

}  // namespace zeltra::faces
