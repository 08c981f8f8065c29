// Any bytes as a landmark model file: the check refuses what dlib could not
// use safely; what it passes, dlib reads without an error into a 68-point
// model, and that model finds landmarks in a small picture without reading
// out of bounds (AddressSanitizer watches) and places every one finitely,
// near the face's box.

#include <dlib/image_processing.h>

#include <cmath>
#include <sstream>
#include <string>

#include "faces/landmarkmodelcheck.h"
#include "fuzz/fuzzsupport.h"

using namespace zeltra::faces;

namespace {

// A 48 x 40 picture of a few edges, so that the splits go both ways.
dlib::array2d<unsigned char> Picture() {
    dlib::array2d<unsigned char> p(40, 48);
    for (long y = 0; y < p.nr(); ++y)
        for (long x = 0; x < p.nc(); ++x)
            p[y][x] = static_cast<unsigned char>((x * 37 + y * 11) % 256 ^ (x > 20 ? 0xFF : 0));
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ModelBytes bytes{std::vector<std::uint8_t>(data, data + size)};
    if (!LandmarkModelProblem(bytes).empty()) return 0;

    dlib::shape_predictor model;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        dlib::deserialize(model, in);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dlib refused a checked model: %s\n", e.what());
        ZELTRA_FUZZ_CHECK(false);
    }
    ZELTRA_FUZZ_CHECK(model.num_parts() == kLandmarkCount);

    static const dlib::array2d<unsigned char> picture = Picture();
    // The box as the finder gives it, and one reaching out of the picture.
    for (const dlib::rectangle box :
         {dlib::rectangle(8, 6, 39, 33), dlib::rectangle(-20, 30, 60, 70)}) {
        const dlib::full_object_detection shape = model(picture, box);
        ZELTRA_FUZZ_CHECK(shape.num_parts() == kLandmarkCount);
        // The check bounds how far the trees move a point: 1024 boxes.
        const double reach = 1100.0 * static_cast<double>(box.width() + box.height());
        for (unsigned long i = 0; i < shape.num_parts(); ++i) {
            const dlib::point p = shape.part(i);
            ZELTRA_FUZZ_CHECK(std::fabs(static_cast<double>(p.x() - box.left())) <= reach);
            ZELTRA_FUZZ_CHECK(std::fabs(static_cast<double>(p.y() - box.top())) <= reach);
        }
    }
    return 0;
}
