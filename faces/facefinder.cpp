#include "faces/facefinder.h"

#include <dlib/image_transforms/interpolation.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "faces/detectorchoice.h"
#include "faces/facemodelparts.h"
#include "faces/graypicture.h"
#include "faces/tiledetector.h"

namespace zeltra::faces {

namespace {

// A face scored under this share of the best score is taken for a false
// find rather than a smaller face.
constexpr double kScoreShareOfBest = 0.6;

// The side of the smallest picture searched, in pixels.
constexpr std::int32_t kSmallestSide = 24;

// Finer copies are searched in tiles of this many of their pixels a side.
// A finer copy only looks for the faces too small for the coarser one, so
// the detector scans only the first few layers of its own pyramid there
// (LayersFor), and the tiles overlap by more than the largest face those
// layers find, so that each such face lies whole in some tile.
constexpr long kTileSide = 2048;

// At most this many threads search the tiles of a copy at once: each holds
// a tile and its features (some 40 MB).
constexpr std::size_t kMostSearchThreads = 8;

// The detector's own pyramid shrinks each layer by this factor.
constexpr double kLayerStep = 6.0 / 5.0;

// The part of a tile searched is cut down to its blocks of kDetailBlock x
// kDetailBlock pixels of the copy that hold detail, and a face's width
// around them. A face the copy's detector finds has features (eyes,
// nostrils, the line of the lips) a few of the copy's pixels across, so
// its grey values curve at that scale by more than kFlatCurvature; a smooth
// surface (a canvas around a picture, a wall, the sky, a photo enlarged or
// out of focus) curves less, and cannot hold such a face.
constexpr long kDetailBlock = 32;
constexpr double kFlatCurvature = 3.0;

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

// Which blocks of `block` x `block` pixels of `full` hold detail: their
// mean curvature (the grey value's absolute Laplacian over `reach` pixels)
// is at least kFlatCurvature grey levels.
class DetailGrid {
public:
    DetailGrid(const GrayPicture& full, long block, long reach)
        : block_(block),
          across_((full.nc() + block - 1) / block),
          down_((full.nr() + block - 1) / block) {
        std::vector<double> sum(static_cast<std::size_t>(across_ * down_));
        std::vector<long> count(sum.size());
        for (long y = reach; y + reach < full.nr(); ++y) {
            const std::size_t row = static_cast<std::size_t>(y / block * across_);
            for (long x = reach; x + reach < full.nc(); ++x) {
                const int c = 4 * int{full[y][x]};
                const int around = int{full[y - reach][x]} + int{full[y + reach][x]} +
                                   int{full[y][x - reach]} + int{full[y][x + reach]};
                sum[row + static_cast<std::size_t>(x / block)] += std::abs(around - c);
                ++count[row + static_cast<std::size_t>(x / block)];
            }
        }
        detailed_.resize(sum.size());
        for (std::size_t i = 0; i < sum.size(); ++i)
            detailed_[i] = count[i] > 0 && sum[i] >= kFlatCurvature * static_cast<double>(count[i]);
    }

    // The smallest rectangle of whole blocks holding every detailed block
    // that meets [x0, x1) x [y0, y1); false when there is none.
    bool Bounds(long x0, long y0, long x1, long y1, long& left, long& top, long& right,
                long& bottom) const {
        left = top = std::numeric_limits<long>::max();
        right = bottom = std::numeric_limits<long>::min();
        for (long by = y0 / block_; by < std::min(down_, (y1 + block_ - 1) / block_); ++by)
            for (long bx = x0 / block_; bx < std::min(across_, (x1 + block_ - 1) / block_); ++bx)
                if (detailed_[static_cast<std::size_t>(by * across_ + bx)]) {
                    left = std::min(left, bx * block_), right = std::max(right, (bx + 1) * block_);
                    top = std::min(top, by * block_), bottom = std::max(bottom, (by + 1) * block_);
                }
        return left <= right;
    }

private:
    long block_, across_, down_;
    std::vector<bool> detailed_;
};

// How many layers of its own pyramid the detector scans on `level` when
// the coarser copy `coarser` (0: none, all of them) has been searched: those
// that find the faces too small for the coarser copy. The last of them lies
// within one of the detector's own steps above the coarser copy, as its own
// layers lie one step apart, so no face size falls between them; a layer
// more would scan the coarser copy's first layer again at a finer copy's
// cost (a tenth of the search on a sharp photo).
unsigned long LayersFor(const Level& level, const Level* coarser) {
    if (!coarser) return 0;
    const double ratio = level.Scale() / coarser->Scale();
    return static_cast<unsigned long>(std::ceil(std::log(ratio) / std::log(kLayerStep) - 1e-9));
}

// The width of the largest face the detector finds scanning `layers`
// layers (0: all), in the pixels of the copy it scans; 0 for no bound.
double LargestFaceOf(unsigned long layers) {
    return layers == 0 ? 0 : kDetectorFace * std::pow(kLayerStep, static_cast<double>(layers));
}

// A new detector, never run, scanning only the first `layers` layers of its
// pyramid (0: all of them), made from the model's detector's weights. Called
// with the detector's lock held.
dlib::frontal_face_detector LimitedDetector(FaceModel::Parts& parts, unsigned long layers) {
    using Scanner = dlib::frontal_face_detector::image_scanner_type;
    Scanner scanner;
    scanner.copy_configuration(parts.detector.get_scanner());
    if (layers != 0) scanner.set_max_pyramid_levels(layers);
    std::vector<dlib::frontal_face_detector::feature_vector_type> weights;
    for (unsigned long i = 0; i < parts.detector.num_detectors(); ++i)
        weights.push_back(parts.detector.get_w(i));
    return dlib::frontal_face_detector(scanner, parts.detector.get_overlap_tester(), weights);
}

// The detector scanning only `layers` layers of its pyramid (0: all of
// them), kept for the model's later searches. Called with the detector's
// lock held.
TileDetector& DetectorFor(FaceModel::Parts& parts, unsigned long layers) {
    const std::pair<unsigned long, bool> key{layers, VectorDetectorInUse()};
    auto found = parts.detectorByLayers.find(key);
    if (found == parts.detectorByLayers.end())
        found = parts.detectorByLayers
                    .emplace(key, std::make_unique<TileDetector>(LimitedDetector(parts, layers)))
                    .first;
    return *found->second;
}

// Runs search(detector, i) for every i below `count`, on up to `threads`
// threads, each with a detector of its own (made like `detector`, which
// must never have run), and reports done(share of them finished) on the
// calling thread as they finish. What done throws stops the rest (a search already running on a
// tile is waited for) and is thrown on; so is what a search throws.
void SearchInParallel(const dlib::frontal_face_detector& detector, std::size_t count,
                      unsigned threads,
                      const std::function<void(TileDetector&, std::size_t)>& search,
                      const std::function<void(double)>& done) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable changed;
    std::size_t finished = 0;
    unsigned running = 0;
    std::exception_ptr failure;
    std::vector<std::thread> workers;
    const auto joinAll = [&] {
        for (std::thread& t : workers) t.join();
    };
    const auto work = [&] {
        std::optional<TileDetector> own;
        while (!stop) {
            const std::size_t i = next++;
            if (i >= count) break;
            try {
                if (!own) own.emplace(detector);
                search(*own, i);
            } catch (...) {
                const std::lock_guard<std::mutex> guard(lock);
                if (!failure) failure = std::current_exception();
                stop = true;
            }
            const std::lock_guard<std::mutex> guard(lock);
            ++finished;
            changed.notify_one();
        }
        const std::lock_guard<std::mutex> guard(lock);
        --running;
        changed.notify_one();
    };
    try {
        for (unsigned k = 0; k < threads; ++k) {
            {
                const std::lock_guard<std::mutex> guard(lock);
                ++running;
            }
            try {
                workers.emplace_back(work);
            } catch (...) {
                const std::lock_guard<std::mutex> guard(lock);
                --running;
                throw;
            }
        }
        std::unique_lock<std::mutex> guard(lock);
        std::size_t reported = 0;
        while (running > 0) {
            changed.wait(guard, [&] { return finished != reported || running == 0; });
            if (finished == reported || failure) continue;
            reported = finished;
            guard.unlock();
            done(static_cast<double>(reported) / static_cast<double>(count));
            guard.lock();
        }
    } catch (...) {
        stop = true;
        joinAll();
        throw;
    }
    joinAll();
    if (failure) std::rethrow_exception(failure);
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

// The finds of one level, in the picture's pixels; `coarser` is the copy
// searched before it (none for the first).
std::vector<Find> Search(const FaceModel& model, const GrayPicture& full, const Level& level,
                         const Level* coarser, unsigned threads,
                         const std::function<void(double)>& done) {
    const double scale = level.Scale();
    const unsigned long layers = LayersFor(level, coarser);
    // The margin of a tile, in the copy's pixels: the largest face found
    // there and a little more.
    const double margin = layers == 0 ? 0 : std::ceil(LargestFaceOf(layers)) + 16;
    const long w = full.nc(), h = full.nr();
    // The tiles along a side of `length` pixels of the picture: as few as
    // hold it with at most kTileSide pixels of the copy each, overlapping
    // by the margin, all of one size.
    struct Tiling {
        long count, side, step;
    };
    const auto overlap = static_cast<long>(std::ceil(margin / scale));
    const auto tiling = [&](long length) {
        const auto most = static_cast<long>(std::floor(kTileSide / scale));
        if (layers == 0 || length <= most) return Tiling{1, length, 0};
        const long count = (length - overlap + (most - overlap) - 1) / (most - overlap);
        const long side = (length - overlap + count - 1) / count + overlap;
        return Tiling{count, side, side - overlap};
    };
    const Tiling across = tiling(w), down = tiling(h);
    std::vector<Find> finds;
    std::optional<DetailGrid> detail;
    if (layers != 0)
        detail.emplace(full, std::max(1L, static_cast<long>(std::lround(kDetailBlock / scale))),
                       std::max(1L, static_cast<long>(std::lround(1 / scale))));
    // The parts of the tiles to search: their detail is found at once, the
    // search of each (most of the time) may run on a thread of its own.
    struct Part {
        long x0, y0, x1, y1;
    };
    std::vector<Part> parts;
    for (long ty = 0; ty < down.count; ++ty)
        for (long tx = 0; tx < across.count; ++tx) {
            long x0 = std::min(tx * across.step, w - across.side);
            long y0 = std::min(ty * down.step, h - down.side);
            long x1 = x0 + across.side, y1 = y0 + down.side;
            if (detail) {
                long left = 0, top = 0, right = 0, bottom = 0;
                if (!detail->Bounds(x0, y0, x1, y1, left, top, right, bottom)) continue;
                x0 = std::max(x0, left - overlap), x1 = std::min(x1, right + overlap);
                y0 = std::max(y0, top - overlap), y1 = std::min(y1, bottom + overlap);
                // No face fits in fewer pixels than the detector's window.
                if (static_cast<double>(std::min(x1 - x0, y1 - y0)) * scale < kDetectorFace)
                    continue;
            }
            parts.push_back({x0, y0, x1, y1});
        }
    std::vector<std::vector<dlib::rect_detection>> found(parts.size());
    const auto searchPart = [&](TileDetector& detector, std::size_t i) {
        const Part& p = parts[i];
        GrayPicture search;
        Tile(full, p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0, level, search);
        detector(search, found[i]);
    };
    // (The first copy, searched with all the detector's layers, is one tile.)
    const unsigned parallel = layers == 0
                                  ? 1U
                                  : static_cast<unsigned>(std::min<std::size_t>(
                                        {std::max(1U, threads), parts.size(), kMostSearchThreads}));
    FaceModel::Parts& modelParts = model.parts();
    if (parallel <= 1) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            done(static_cast<double>(i) / static_cast<double>(parts.size()));
            const std::lock_guard<std::mutex> lock(modelParts.detectorLock);
            searchPart(DetectorFor(modelParts, layers), i);
        }
    } else {
        std::optional<dlib::frontal_face_detector> fresh;
        {
            const std::lock_guard<std::mutex> lock(modelParts.detectorLock);
            fresh.emplace(LimitedDetector(modelParts, layers));
        }
        SearchInParallel(*fresh, parts.size(), parallel, searchPart, done);
    }

    // Merged in the tiles' order, whatever order they were searched in, so
    // that any number of threads finds the same.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // A search pixel's centre lies at (x + 0.5) / scale - 0.5 in
        // the tile.
        const auto back = [scale](long v, long origin) {
            return static_cast<float>((static_cast<double>(v) + 0.5) / scale - 0.5 +
                                      static_cast<double>(origin));
        };
        const long x0 = parts[i].x0, y0 = parts[i].y0;
        for (const dlib::rect_detection& f : found[i]) {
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
                               const FaceProgressFn& progress, unsigned threads) {
    if (threads == 0) threads = std::max(1U, std::thread::hardware_concurrency());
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
        const std::vector<Find> found =
            Search(model, full, levels[k], k == 0 ? nullptr : &levels[k - 1], threads,
                   [&](double share) { report(from + static_cast<int>((to - from) * share)); });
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
                                             const FaceProgressFn& progress, unsigned threads) {
    const std::vector<FaceBox> faces = FindFaces(model, picture, progress, threads);
    if (faces.empty()) return std::nullopt;
    return PlaceLandmarks(model, picture, faces[static_cast<std::size_t>(LargestFace(faces))]);
}

}  // namespace zeltra::faces
