/*
 * Makes the halfway pictures of a morph between two faces, by line pairs or by a triangle mesh,
 * and measures them. PairMorph and MeshMorph both fill a MorphPictures with source maps, which say
 * for an output pixel where to read its source, and with the pictures sampled through them.
 * MidFrame and Measure work from that result alone, so both methods are judged by the same steps.
 * Maps take their size from the start picture, and landmarks are matched by index throughout.
 */
#include "bench/facequality.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bench/meshmorph.h"
#include "engine/morphframe.h"
#include "engine/sampling.h"
#include "model/bmpimage.h"
#include "model/radavektoru.h"

namespace zeltra::bench {

namespace {

// The grid points into the picture's own buffer, just past the header, so the picture must outlive
// it.
PixelGrid GridOf(const Picture& p) { return {p.bmp.Data() + kBmpHeaderSize, p.width, p.height}; }

std::vector<souradnice> PointsOf(const faces::FaceLandmarks& face) {
    return {face.points.begin(), face.points.end()};
}

// Point i of one face is averaged with point i of the other, so both must list the features in the
// same order.
std::vector<souradnice> MeanOf(const faces::FaceLandmarks& a, const faces::FaceLandmarks& b) {
    std::vector<souradnice> mean;
    for (std::size_t i = 0; i < a.points.size(); ++i)
        mean.emplace_back((a.points[i].x + b.points[i].x) / 2, (a.points[i].y + b.points[i].y) / 2);
    return mean;
}

// `in` moved right by dx and down by dy whole pixels, its edges extended.
Picture Shifted(const Picture& in, std::int32_t dx, std::int32_t dy) {
    Picture out{MakeBmp(in.width, in.height), in.width, in.height};
    for (std::int32_t y = 0; y < in.height; ++y)
        for (std::int32_t x = 0; x < in.width; ++x) {
            // The source is found by going back: with dx = 3, column 10 reads column 7, and
            // columns 0 to 3 all read column 0.
            const std::int32_t sx = std::clamp(x - dx, 0, in.width - 1);
            const std::int32_t sy = std::clamp(y - dy, 0, in.height - 1);
            std::copy_n(in.bmp.Data() + PixelOffset(sx, sy, in.width, in.height), 3,
                        out.bmp.Data() + PixelOffset(x, y, in.width, in.height));
        }
    return out;
}

using Landmarks = std::optional<std::vector<souradnice>>;

// The landmarks found on the picture, and their mean over the picture moved
// by 0 and 3 pixels each way (each moved back): the detector's box snaps to
// its cells, so a face moved a little gets landmarks off by up to a pixel;
// the mean of four such finds is nearer the face's own. Missing where no
// face is found (on any of them).
struct Finds {
    // once comes from the unmoved picture alone, so it can be missing while mean is present.
    Landmarks once, mean;
};
Finds Found(const faces::FaceModel& model, const Picture& picture) {
    Finds finds;
    std::vector<souradnice> sum(faces::FaceLandmarks::kCount);
    int count = 0;
    for (const std::int32_t dy : {0, 3})
        for (const std::int32_t dx : {0, 3}) {
            const Picture moved = Shifted(picture, dx, dy);
            const std::optional<faces::FaceLandmarks> found =
                faces::FindLargestFace(model, {moved.bmp, moved.width, moved.height, "frame"});
            // A shift without a face adds nothing to the sum or the count, so the mean is taken
            // over the finds that succeeded.
            if (!found) continue;
            ++count;
            if (dx == 0 && dy == 0) finds.once.emplace(found->points.begin(), found->points.end());
            // Subtracting the shift brings the find back to the unmoved picture: a point found at
            // x = 103 after a move by 3 counts as 100.
            for (std::size_t i = 0; i < sum.size(); ++i)
                sum[i] = {sum[i].x + found->points[i].x - static_cast<float>(dx),
                          sum[i].y + found->points[i].y - static_cast<float>(dy)};
        }
    // Leaves both results missing and keeps the division below from dividing by zero.
    if (count == 0) return finds;
    for (souradnice& p : sum)
        p = {p.x / static_cast<float>(count), p.y / static_cast<float>(count)};
    finds.mean = std::move(sum);
    return finds;
}

// The mean distance in pixels between matching points: distances of 5 and 0 give 2.5. A missing
// face gives NaN, not 0, which would read as a perfect match. expected must not be empty, nor
// longer than the found list.
double LandmarkError(const Landmarks& found, const std::vector<souradnice>& expected) {
    if (!found) return std::numeric_limits<double>::quiet_NaN();
    double sum = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        sum += std::hypot((*found)[i].x - expected[i].x, (*found)[i].y - expected[i].y);
    return sum / static_cast<double>(expected.size());
}

using Plane = std::vector<double>;

// The plain mean of the three channels, kept as a fraction. The plane is indexed y * width + x, so
// the later passes need not know the row order of the BMP.
Plane GreyOf(const Picture& p) {
    Plane grey(static_cast<std::size_t>(p.width) * p.height);
    for (std::int32_t y = 0; y < p.height; ++y)
        for (std::int32_t x = 0; x < p.width; ++x) {
            const std::uint8_t* px = p.bmp.Data() + PixelOffset(x, y, p.width, p.height);
            grey[static_cast<std::size_t>(y) * p.width + x] = (px[0] + px[1] + px[2]) / 3.0;
        }
    return grey;
}

// A Gaussian blur, edges extended.
Plane Blurred(const Plane& in, std::int32_t w, std::int32_t h, double sigma) {
    // The kernel is cut off at three sigma: sigma 1 gives a radius of 3 and 7 weights, sigma 4 a
    // radius of 12 and 25 weights.
    const int r = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> k(static_cast<std::size_t>(2 * r + 1));
    double sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += k[static_cast<std::size_t>(i + r)] = std::exp(-i * i / (2 * sigma * sigma));
    // The weights must sum to 1, or a flat area would change its value and the difference of two
    // blurs would not cancel there.
    for (double& v : k) v /= sum;
    // A Gaussian splits into a pass along the rows and one along the columns. For sigma 4 that is
    // 50 reads a pixel instead of 625. The second pass reads the first one's result, so it needs a
    // plane of its own.
    Plane across(in.size()), out(in.size());
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -r; i <= r; ++i)
                v += k[static_cast<std::size_t>(i + r)] *
                     in[static_cast<std::size_t>(y) * w + std::clamp(x + i, 0, w - 1)];
            across[static_cast<std::size_t>(y) * w + x] = v;
        }
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -r; i <= r; ++i)
                v += k[static_cast<std::size_t>(i + r)] *
                     across[static_cast<std::size_t>(std::clamp(y + i, 0, h - 1)) * w + x];
            out[static_cast<std::size_t>(y) * w + x] = v;
        }
    return out;
}

// Edges and features (a difference of Gaussians): the shading of the skin
// and the overall brightness, which differ between people, left out.
Plane BandPass(const Picture& p) {
    // A constant brightness comes through both blurs unchanged and cancels, so the result is
    // signed and lies around zero.
    const Plane grey = GreyOf(p);
    const Plane fine = Blurred(grey, p.width, p.height, 1.0);
    const Plane coarse = Blurred(grey, p.width, p.height, 4.0);
    Plane out(grey.size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = fine[i] - coarse[i];
    return out;
}

// The face's outline: the jaw from ear to ear, then the brows back.
bool InFace(const std::vector<souradnice>& face, double x, double y) {
    // Points 0 to 16 and then 26 down to 17 make one closed ring of 27 corners. Taking the brows
    // in rising order would make the outline cross itself.
    std::vector<souradnice> outline(face.begin(), face.begin() + 17);
    for (int i = 26; i >= 17; --i) outline.push_back(face[static_cast<std::size_t>(i)]);
    bool inside = false;
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const souradnice &a = outline[i], &b = outline[j];
        // Even-odd rule: each edge crossed to the right of the point flips the answer. Comparing
        // with > on both ends counts a shared corner consistently and skips level edges, which
        // would divide by zero.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (double{b.y} - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

}  // namespace

// The result has the map's size, not the source's. Positions outside the source take its edge
// pixels.
Picture Sampled(const Picture& in, const SourceMap& map) {
    Picture out{MakeBmp(map.width, map.height), map.width, map.height};
    const PixelGrid grid = GridOf(in);
    for (std::int32_t y = 0; y < map.height; ++y)
        for (std::int32_t x = 0; x < map.width; ++x) {
            const souradnice& s = map(x, y);
            // Half a pixel is added to the map's position, so (10, 20) is passed to the sampler as
            // (10.5, 20.5). Pictures of both methods go through here and share this convention.
            SamplePixel(grid, souradnice(s.x + 0.5f, s.y + 0.5f), Edges::Extend, Sampling::Bilinear,
                        out.bmp.Data() + PixelOffset(x, y, out.width, out.height));
        }
    return out;
}

MorphPictures PairMorph(const Picture& start, const Picture& end,
                        const std::vector<PairValues>& pairs) {
    // The list is owned here by a bare pointer: it must live until the last map is made and is
    // freed before the return.
    RadaVektoru* list = nullptr;
    for (const PairValues& v : pairs) v.ApplyTo(*PushPair(list, v.start, v.end));
    MorphPictures m;
    m.frameToStart = FrameSourceMap(list, start.width, start.height, 0.5f);
    // The engine carries the end picture onto the start picture's pixels,
    // then reads that where the frame reads the start picture.
    m.toEnd = MorphSourceMap(list, start.width, start.height);
    // The end picture is thus interpolated twice on its way to endMid, the start picture once,
    // which softens the end half a little more. MeshMorph reads each picture once.
    const Picture endOnStart = Sampled(end, m.toEnd);
    m.startMid = Sampled(start, m.frameToStart);
    m.endMid = Sampled(endOnStart, m.frameToStart);
    // The full warp, not the halfway one: the start picture brought to the end face's shape.
    m.endToStart = WarpSourceMap(list, start.width, start.height);
    m.startOnEnd = Sampled(start, m.endToStart);
    FreePairList(list);
    return m;
}

MorphPictures MeshMorph(const Picture& start, const Picture& end,
                        const faces::FaceLandmarks& startFace,
                        const faces::FaceLandmarks& endFace) {
    const std::int32_t w = start.width, h = start.height;
    // The three point lists are built by the same call, so an index names the same corner in each
    // and one list of triangles serves them all.
    const std::vector<souradnice> s = MeshPoints(PointsOf(startFace), w, h);
    const std::vector<souradnice> e = MeshPoints(PointsOf(endFace), w, h);
    const std::vector<souradnice> mid = MeshPoints(MeanOf(startFace, endFace), w, h);
    // The triangulation is made on the mean shape and reused for the others. It is Delaunay for
    // mid alone; over the start or end points a triangle can turn over, which shows as a fold.
    const std::vector<Triangle> triangles = Delaunay(mid);
    MorphPictures m;
    m.frameToStart = MeshSourceMap(mid, s, triangles, w, h);
    m.startMid = Sampled(start, m.frameToStart);
    // This map starts from the frame's pixels, whereas PairMorph's toEnd starts from the start
    // picture's. Keep that in mind when comparing figures taken from toEnd.
    m.toEnd = MeshSourceMap(mid, e, triangles, w, h);
    m.endMid = Sampled(end, m.toEnd);
    m.endToStart = MeshSourceMap(e, s, triangles, w, h);
    m.startOnEnd = Sampled(start, m.endToStart);
    return m;
}

Picture MidFrame(const MorphPictures& morph) {
    const Picture& a = morph.startMid;
    Picture out{MakeBmp(a.width, a.height), a.width, a.height};
    // Weights and rounding come from the engine's own functions, so the blend follows its
    // arithmetic.
    const FrameWeights w = FrameWeightsAt(0.5f);
    // Blends byte by byte after the header, which needs both halves to have the same size.
    for (std::size_t i = kBmpHeaderSize; i < out.bmp.Size(); ++i)
        out.bmp.Data()[i] = BlendByte(a.bmp.Data()[i], w.s, morph.endMid.bmp.Data()[i], w.t);
    return out;
}

// Paints in three layers, and the order matters: the dimmed picture, the start lines in green,
// then the folds in red, so a fold under a line stays visible.
Picture FoldMask(const Picture& under, const SourceMap& map, const std::vector<PairValues>& pairs) {
    Picture out{MakeBmp(map.width, map.height), map.width, map.height};
    const auto pixel = [&](std::int32_t x, std::int32_t y) {
        return out.bmp.Data() + PixelOffset(x, y, out.width, out.height);
    };
    for (std::int32_t y = 0; y < map.height; ++y)
        for (std::int32_t x = 0; x < map.width; ++x) {
            const std::uint8_t* in =
                under.bmp.Data() + PixelOffset(x, y, under.width, under.height);
            std::uint8_t* px = pixel(x, y);
            // Halving the picture keeps the full-strength marks apart from it: a byte of 200
            // becomes 100.
            for (int c = 0; c < 3; ++c) px[c] = static_cast<std::uint8_t>(in[c] / 2);
        }
    for (const PairValues& v : pairs) {
        const souradnice a = v.start.P, b = v.start.Q;
        // The added 1 keeps the divisor above zero for a line of no length and the steps below a
        // pixel: from (0, 0) to (3, 4) the length is 5, giving 6 steps and 7 points.
        const int steps = 1 + static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y)));
        for (int i = 0; i <= steps; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(steps);
            const auto x = static_cast<std::int32_t>(std::lround(a.x + (b.x - a.x) * f));
            const auto y = static_cast<std::int32_t>(std::lround(a.y + (b.y - a.y) * f));
            // A line may run past the picture, so its points are tested one by one before anything
            // is written.
            if (x < 0 || y < 0 || x >= map.width || y >= map.height) continue;
            std::uint8_t* px = pixel(x, y);
            // Bytes are in the order blue, green, red.
            px[0] = 0, px[1] = 255, px[2] = 0;
        }
    }
    // Stops one short of the last row and column, where a pixel has no neighbour below or to the
    // right.
    for (std::int32_t y = 0; y + 1 < map.height; ++y)
        for (std::int32_t x = 0; x + 1 < map.width; ++x) {
            if (!FoldsAt(map, x, y)) continue;
            std::uint8_t* px = pixel(x, y);
            px[0] = 0, px[1] = 0, px[2] = 255;
        }
    return out;
}

Quality Measure(const faces::FaceModel& model, const MorphPictures& morph,
                const faces::FaceLandmarks& startFace, const faces::FaceLandmarks& endFace) {
    Quality q;
    const std::vector<souradnice> mean = MeanOf(startFace, endFace);
    // Each Found call runs the detector four times, so one measurement costs eight searches.
    const Finds mid = Found(model, MidFrame(morph)), full = Found(model, morph.startOnEnd);
    q.midError = LandmarkError(mid.once, mean);
    // The halfway frame should show the mean of the two faces, the full warp the end face itself.
    q.fullError = LandmarkError(full.once, PointsOf(endFace));
    q.midErrorAveraged = LandmarkError(mid.mean, mean);
    q.fullErrorAveraged = LandmarkError(full.mean, PointsOf(endFace));

    const std::int32_t w = morph.startMid.width, h = morph.startMid.height;
    const Plane a = BandPass(morph.startMid), b = BandPass(morph.endMid);
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0, n = 0;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            // Both halves have been brought to the mean shape, so one outline serves for both.
            if (!InFace(mean, x, y)) continue;
            const double u = a[static_cast<std::size_t>(y) * w + x],
                         v = b[static_cast<std::size_t>(y) * w + x];
            sa += u, sb += v, saa += u * u, sbb += v * v, sab += u * v, n += 1;
        }
    // These are n times the covariance and variances; the factor cancels in the quotient. For u =
    // 1, 2, 3 and v = 2, 4, 6 they are 4, 2 and 8, and 4 / sqrt(16) gives 1.
    const double cov = sab - sa * sb / n, va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    // With no pixel in the outline, or a flat half, the correlation is undefined and is reported
    // as 0. Testing n first discards the NaN that dividing by zero leaves above.
    q.correlation = n > 0 && va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;

    q.outside = OutsideShare(morph.frameToStart);
    q.folds = FoldOverShare(morph.frameToStart);
    q.endOutside = OutsideShare(morph.toEnd);
    q.endFolds = FoldOverShare(morph.toEnd);
    // Far from the face: beyond half the face's width around the box of the
    // mean landmarks.
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    for (const souradnice& p : mean)
        left = std::min(left, p.x), right = std::max(right, p.x), top = std::min(top, p.y),
        bottom = std::max(bottom, p.y);
    // The same margin is used on all four sides: a face from x = 200 to 300 gets 50, so pixels
    // left of 150 or right of 350 count as background.
    const float margin = (right - left) / 2;
    // The function given here selects the pixels that enter the mean; a large value means the
    // morph drags the surroundings along with the face.
    q.background = MeanDisplacement(morph.frameToStart, [&](std::int32_t x, std::int32_t y) {
        const double px = x, py = y;
        return px < left - margin || px > right + margin || py < top - margin ||
               py > bottom + margin;
    });
    return q;
}

}  // namespace zeltra::bench
