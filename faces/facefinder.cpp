#include "faces/facefinder.h"

#include <dlib/image_transforms/interpolation.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "faces/facemodelparts.h"
#include "faces/graypicture.h"

namespace zeltra::faces {

namespace {

// A face scored under this share of the best score is taken for a false
// find rather than a smaller face.
constexpr double kScoreShareOfBest = 0.6;

// The side of the smallest picture searched, in pixels.
constexpr std::int32_t kSmallestSide = 24;

// Finer copies are searched in tiles of this many of their pixels a side,
// overlapping by kTileOverlap: a face found on a finer copy is under twice
// the detector's 80 pixels there (a larger one would have been found on the
// coarser copy), so it lies whole in some tile.
constexpr long kTileSide = 1024;
constexpr long kTileOverlap = 200;

// A tile whose grey values spread less than this (their standard
// deviation) is one flat colour, with no face in it.
constexpr double kFlatSpread = 2.0;

// The width of the smallest face the detector finds, in the pixels of the
// copy it scans.
constexpr double kDetectorFace = 80;

// Finds that overlap this much (their intersection over their union) are
// the same face found on two tiles.
constexpr double kSameFace = 0.3;

// One copy of the pyramid: the picture shrunk by `shrink` (a whole factor)
// or enlarged `up` times twice over.
struct Level {
    int shrink = 1;
    int up = 0;
    double Scale() const { return std::ldexp(1.0 / shrink, up); }
};

struct Find {
    FaceBox box;
    double score;
};

// The copies to search, coarsest first, until a face of kSmallestFaceWidth
// is as wide as the detector needs.
std::vector<Level> Pyramid(std::int32_t longer) {
    std::vector<Level> levels;
    Level first;
    if (longer > kDetectionSide) {
        first.shrink = (longer + kDetectionSide - 1) / kDetectionSide;
    } else {
        for (std::int64_t side = longer; side < kDetectionSide / 2; side *= 2) ++first.up;
    }
    levels.push_back(first);
    const double enough = kDetectorFace / kSmallestFaceWidth;
    for (Level next = first; next.Scale() < enough;) {
        if (next.shrink > 1)
            next.shrink = (next.shrink + 1) / 2;
        else
            ++next.up;
        levels.push_back(next);
    }
    return levels;
}

double Spread(const GrayPicture& g) {
    double sum = 0, sq = 0;
    const double n = static_cast<double>(g.size());
    for (long y = 0; y < g.nr(); ++y)
        for (long x = 0; x < g.nc(); ++x) {
            const double v = g[y][x];
            sum += v, sq += v * v;
        }
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, sq / n - mean * mean));
}

// The part of `full` from (x0, y0), w x h pixels, brought to the level.
void Tile(const GrayPicture& full, long x0, long y0, long w, long h, const Level& level,
          GrayPicture& out) {
    GrayPicture part;
    part.set_size(h, w);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) part[y][x] = full[y0 + y][x0 + x];
    if (level.shrink > 1) {
        ShrinkBy(part, level.shrink, out);
    } else {
        dlib::swap(part, out);
        for (int k = 0; k < level.up; ++k) dlib::pyramid_up(out);
    }
}

double Overlap(const FaceBox& a, const FaceBox& b) {
    const double w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const double h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    if (w <= 0 || h <= 0) return 0;
    const double both = w * h;
    const double area = [](const FaceBox& f) {
        return (double{f.right} - f.left) * (double{f.bottom} - f.top);
    }(a) + (double{b.right} - b.left) * (double{b.bottom} - b.top);
    return both / (area - both);
}

// The finds of one level, in the picture's pixels.
std::vector<Find> Search(const FaceModel& model, const GrayPicture& full, const Level& level,
                         const std::function<void(double)>& done) {
    const double scale = level.Scale();
    // The tile's side and step in the picture's pixels.
    const auto side = static_cast<long>(std::ceil(kTileSide / scale));
    const auto step = static_cast<long>(std::floor((kTileSide - kTileOverlap) / scale));
    std::vector<Find> finds;
    const long w = full.nc(), h = full.nr();
    const bool whole = w <= side && h <= side;
    const long across = whole ? 1 : std::max(1L, (w - side + step - 1) / step + 1);
    const long down = whole ? 1 : std::max(1L, (h - side + step - 1) / step + 1);
    for (long ty = 0; ty < down; ++ty)
        for (long tx = 0; tx < across; ++tx) {
            done(static_cast<double>(ty * across + tx) / static_cast<double>(across * down));
            const long x0 = whole ? 0 : std::min(tx * step, std::max(0L, w - side));
            const long y0 = whole ? 0 : std::min(ty * step, std::max(0L, h - side));
            const long tw = whole ? w : std::min(side, w - x0);
            const long th = whole ? h : std::min(side, h - y0);
            GrayPicture search;
            Tile(full, x0, y0, tw, th, level, search);
            if (!whole && Spread(search) < kFlatSpread) continue;
            std::vector<dlib::rect_detection> found;
            {
                FaceModel::Parts& parts = model.parts();
                const std::lock_guard<std::mutex> lock(parts.detectorLock);
                parts.detector(search, found);
            }
            // A search pixel's centre lies at (x + 0.5) / scale - 0.5 in
            // the tile.
            const auto back = [scale](long v, long origin) {
                return static_cast<float>((static_cast<double>(v) + 0.5) / scale - 0.5 +
                                          static_cast<double>(origin));
            };
            for (const dlib::rect_detection& f : found) {
                const Find find{{back(f.rect.left(), x0), back(f.rect.top(), y0),
                                 back(f.rect.right(), x0), back(f.rect.bottom(), y0)},
                                f.detection_confidence};
                bool seen = false;
                for (Find& other : finds)
                    if (Overlap(other.box, find.box) > kSameFace) {
                        if (find.score > other.score) other = find;
                        seen = true;
                    }
                if (!seen) finds.push_back(find);
            }
        }
    return finds;
}

}  // namespace

std::vector<FaceBox> FindFaces(const FaceModel& model, const FacePicture& picture,
                               const FaceProgressFn& progress) {
    const auto report = [&](int percent) {
        if (progress) progress(percent);
    };
    report(0);
    GrayPicture full;
    ToGray(picture.bmp, picture.width, picture.height, full);
    report(10);
    // No face of any use fits in fewer pixels than this; nor are tiny
    // pictures enlarged to search them.
    if (std::min(picture.width, picture.height) < kSmallestSide) {
        report(100);
        return {};
    }
    const std::vector<Level> levels = Pyramid(std::max(picture.width, picture.height));
    std::vector<Find> finds;
    // The first copy takes most of the bar: the finer ones are searched only
    // when it has no face, or, to name the others, while a face a third as
    // wide as the largest found would be too small for the copies searched
    // (not enlarged for that: the time of the search grows fourfold).
    double largest = 0;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        if (largest > 0 &&
            (kDetectorFace / levels[k].Scale() < largest / 3 || levels[k].Scale() > 1))
            break;
        const int from = k == 0 ? 10 : 90 + static_cast<int>(9 * (k - 1) / levels.size());
        const int to = k == 0 ? 90 : 90 + static_cast<int>(9 * k / levels.size());
        const std::vector<Find> found = Search(model, full, levels[k], [&](double share) {
            report(from + static_cast<int>((to - from) * share));
        });
        // A face found again on a finer copy keeps its first box.
        for (const Find& f : found) {
            bool seen = false;
            for (const Find& other : finds) seen = seen || Overlap(other.box, f.box) > kSameFace;
            if (!seen) finds.push_back(f);
        }
        for (const Find& f : finds) largest = std::max(largest, double{f.box.Width()});
    }
    double best = 0;
    for (const Find& f : finds) best = std::max(best, f.score);
    std::vector<FaceBox> faces;
    for (const Find& f : finds)
        if (f.score >= best * kScoreShareOfBest) faces.push_back(f.box);
    std::stable_sort(faces.begin(), faces.end(),
                     [](const FaceBox& a, const FaceBox& b) { return a.left < b.left; });
    report(100);
    return faces;
}

int LargestFace(const std::vector<FaceBox>& faces) {
    int largest = -1;
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (largest < 0 || faces[i].Width() > faces[static_cast<std::size_t>(largest)].Width())
            largest = static_cast<int>(i);
    return largest;
}

FaceLandmarks PlaceLandmarks(const FaceModel& model, const FacePicture& picture,
                             const FaceBox& found) {
    GrayPicture full;
    ToGray(picture.bmp, picture.width, picture.height, full);
    const dlib::rectangle box(std::lround(found.left), std::lround(found.top),
                              std::lround(found.right), std::lround(found.bottom));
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
    return face;
}

std::optional<FaceLandmarks> FindLargestFace(const FaceModel& model, const FacePicture& picture,
                                             const FaceProgressFn& progress) {
    const std::vector<FaceBox> faces = FindFaces(model, picture, progress);
    if (faces.empty()) return std::nullopt;
    return PlaceLandmarks(model, picture, faces[static_cast<std::size_t>(LargestFace(faces))]);
}

}  // namespace zeltra::faces
