#include "faces/facefinder.h"

#include <dlib/image_transforms/interpolation.h>

#include <algorithm>
#include <vector>

#include "faces/facemodelparts.h"
#include "faces/graypicture.h"

namespace zeltra::faces {

namespace {

// A face scored under this share of the best score is taken for a false
// find rather than a smaller face.
constexpr double kScoreShareOfBest = 0.5;

// The side of the smallest picture searched, in pixels.
constexpr std::int32_t kSmallestFace = 24;

}  // namespace

std::optional<FaceLandmarks> FindLargestFace(const FaceModel& model, const FacePicture& picture,
                                             const FaceProgressFn& progress,
                                             std::int32_t detectionSide) {
    detectionSide = std::max<std::int32_t>(detectionSide, 100);
    const auto report = [&](int percent) {
        if (progress) progress(percent);
    };
    report(0);
    GrayPicture full;
    ToGray(picture.bmp, picture.width, picture.height, full);
    report(10);
    // No face of any use fits in fewer pixels than this; nor are tiny
    // pictures enlarged to search them.
    if (std::min(picture.width, picture.height) < kSmallestFace) {
        report(100);
        return std::nullopt;
    }

    // The HOG detector scans the whole picture at every scale, so its time
    // grows with the pixels; faces in a portrait are large enough to be
    // found on a smaller copy. Its smallest face is 80 pixels, so a small
    // picture is enlarged instead.
    const std::int32_t longer = std::max(picture.width, picture.height);
    GrayPicture resized;
    const GrayPicture* search = &full;
    double scale = 1.0;  // search picture pixels per picture pixel
    if (longer > detectionSide) {
        const int factor = (longer + detectionSide - 1) / detectionSide;
        ShrinkBy(full, factor, resized);
        search = &resized;
        scale = 1.0 / factor;
    } else {
        for (std::int32_t side = longer; side < detectionSide / 2; side *= 2) {
            if (search == &full) dlib::assign_image(resized, full);
            dlib::pyramid_up(resized);
            search = &resized;
            scale *= 2.0;
        }
    }
    report(20);

    std::vector<dlib::rect_detection> found;
    {
        FaceModel::Parts& parts = model.parts();
        const std::lock_guard<std::mutex> lock(parts.detectorLock);
        parts.detector(*search, found);
    }
    report(85);
    if (found.empty()) {
        report(100);
        return std::nullopt;
    }
    double best = 0;
    for (const auto& f : found) best = std::max(best, f.detection_confidence);
    const dlib::rect_detection* largest = nullptr;
    for (const auto& f : found)
        if (f.detection_confidence >= best * kScoreShareOfBest &&
            (largest == nullptr || f.rect.area() > largest->rect.area()))
            largest = &f;

    // Back to the picture's pixels: a search pixel's centre lies at
    // (x + 0.5) / scale - 0.5 there.
    const auto back = [scale](long v) { return (static_cast<double>(v) + 0.5) / scale - 0.5; };
    const dlib::rectangle box(
        std::lround(back(largest->rect.left())), std::lround(back(largest->rect.top())),
        std::lround(back(largest->rect.right())), std::lround(back(largest->rect.bottom())));
    // The landmark model reads single pixels around its guesses, so the full
    // picture places them most exactly, at no more cost than a smaller one.
    const dlib::full_object_detection shape = model.parts().landmarks(full, box);

    FaceLandmarks face;
    face.box = {static_cast<float>(box.left()), static_cast<float>(box.top()),
                static_cast<float>(box.right()), static_cast<float>(box.bottom())};
    for (int i = 0; i < FaceLandmarks::kCount; ++i) {
        const dlib::point& p = shape.part(static_cast<unsigned long>(i));
        face.points[static_cast<std::size_t>(i)] = {static_cast<float>(p.x()),
                                                    static_cast<float>(p.y())};
    }
    report(100);
    return face;
}

}  // namespace zeltra::faces
