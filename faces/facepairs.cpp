#include "faces/facepairs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace zeltra::faces {

// Lines of a few landmarks each: long enough to carry a feature's direction,
// short enough to follow its curve. Closed outlines (eyes, lips) go round.
const LandmarkLine kFaceLines[kFaceLineCount] = {
    // jaw, ear to ear
    {0, 2},
    {2, 4},
    {4, 6},
    {6, 8},
    {8, 10},
    {10, 12},
    {12, 14},
    {14, 16},
    // brows
    {17, 19},
    {19, 21},
    {22, 24},
    {24, 26},
    // nose: bridge, then under it
    {27, 30},
    {31, 33},
    {33, 35},
    // eyes, all round
    {36, 37},
    {37, 38},
    {38, 39},
    {39, 40},
    {40, 41},
    {41, 36},
    {42, 43},
    {43, 44},
    {44, 45},
    {45, 46},
    {46, 47},
    {47, 42},
    // lips: outer outline, then the opening
    {48, 50},
    {50, 52},
    {52, 54},
    {54, 56},
    {56, 58},
    {58, 48},
    {60, 62},
    {62, 64},
    {64, 66},
    {66, 60},
    // across the cheeks, the temples, the chin and between the features
    {0, 36},
    {16, 45},
    {2, 31},
    {14, 35},
    {4, 48},
    {12, 54},
    {33, 51},
    {57, 8},
    {21, 22},
    {39, 42},
    {36, 39},
    {42, 45},
    {30, 33},
};

namespace {

// A point of the face's own frame (facepairs.h): `a` widths across and `u`
// heights up from the centre.
struct FaceFrame {
    souradnice centre, across, up;
    float width = 0, height = 0;
    explicit FaceFrame(const FaceLandmarks& face) {
        const souradnice l = face.points[0], r = face.points[16], chin = face.points[8];
        centre = {(l.x + r.x) / 2, (l.y + r.y) / 2};
        width = std::hypot(r.x - l.x, r.y - l.y);
        across =
            width > 0 ? souradnice{(r.x - l.x) / width, (r.y - l.y) / width} : souradnice{1, 0};
        // y grows downward: a quarter turn of across towards the brows.
        up = {across.y, -across.x};
        height = (centre.x - chin.x) * up.x + (centre.y - chin.y) * up.y;
        if (!(height > 0)) height = width;
    }
    souradnice At(float a, float u) const {
        return {centre.x + across.x * a * width + up.x * u * height,
                centre.y + across.y * a * width + up.y * u * height};
    }
};

struct Estimated {
    FaceRegion region;
    float a0, u0, a1, u1;
};

// The head's and the neck's lines in the face's frame (facepairs.h).
std::vector<Estimated> EstimatedLines() {
    std::vector<Estimated> lines;
    // The head's outline from ear to ear: the upper half ellipse, cut at
    // every 30 degrees.
    constexpr float kAcross = 0.55f, kUp = 1.05f;
    constexpr int kArcLines = 6;
    for (int k = 0; k < kArcLines; ++k) {
        const double t0 = 3.14159265358979323846 * k / kArcLines;
        const double t1 = 3.14159265358979323846 * (k + 1) / kArcLines;
        lines.push_back({FaceRegion::Head, static_cast<float>(-kAcross * std::cos(t0)),
                         static_cast<float>(kUp * std::sin(t0)),
                         static_cast<float>(-kAcross * std::cos(t1)),
                         static_cast<float>(kUp * std::sin(t1))});
    }
    lines.push_back({FaceRegion::Head, -0.35f, 0.55f, 0.35f, 0.55f});  // the forehead
    lines.push_back({FaceRegion::Neck, -0.33f, -1.0f, -0.33f, -1.6f});
    lines.push_back({FaceRegion::Neck, 0.33f, -1.0f, 0.33f, -1.6f});
    lines.push_back({FaceRegion::Neck, -0.8f, -1.5f, 0.0f, -1.5f});  // the shoulders
    lines.push_back({FaceRegion::Neck, 0.0f, -1.5f, 0.8f, -1.5f});
    return lines;
}

// An estimated line this near the border (in face widths) would pull
// against the border's still lines across too short a gap, and the picture
// would fold over between them.
constexpr float kBorderGap = 0.6f;

bool InsideBorder(souradnice p, std::int32_t width, std::int32_t height, float gap) {
    return p.x >= gap && p.y >= gap && p.x <= static_cast<float>(width - 1) - gap &&
           p.y <= static_cast<float>(height - 1) - gap;
}

// How far the faces lie from a side of the picture, in face widths: the
// nearest landmark of either face.
float SideGap(const FaceLandmarks& start, const FaceLandmarks& end, int side, std::int32_t width,
              std::int32_t height) {
    const float r = static_cast<float>(width - 1), b = static_cast<float>(height - 1);
    float gap = std::numeric_limits<float>::max();
    for (const FaceLandmarks* face : {&start, &end})
        for (const souradnice& p : face->points) {
            const float d = side == 0 ? p.y : side == 1 ? r - p.x : side == 2 ? b - p.y : p.x;
            gap = std::min(gap, d);
        }
    const float w = std::max(FaceFrame(start).width, FaceFrame(end).width);
    return w > 0 ? gap / w : std::numeric_limits<float>::max();
}

}  // namespace

PairParams BorderParams(float gap, float movement) {
    // Near a face, a side's still lines must outweigh the face's lines
    // beside it, or the pixels between are pulled along with the face and
    // read from off the picture: a larger P weighs the long border lines
    // more. Far from the face that would hold the picture too stiffly
    // around it (it folds over between the face and the border), so the
    // usual border is kept there, unless the face hardly moves.
    PairParams far = RegionParams(FaceRegion::Border);
    if (movement < kMovingFaces) {
        const float still =
            std::clamp((kMovingFaces - movement) / (kMovingFaces - kStillFaces), 0.0f, 1.0f);
        far.P += (kStillBorderP - far.P) * still;
    }
    if (!(gap < kFarSide)) return far;
    const float f = std::clamp((kFarSide - gap) / (kFarSide - kNearSide), 0.0f, 1.0f);
    return {far.A, far.B, far.P + (kNearBorderP - far.P) * f};
}

float FaceMovement(const FaceLandmarks& start, const FaceLandmarks& end) {
    double sum = 0;
    for (std::size_t i = 0; i < FaceLandmarks::kCount; ++i)
        sum += std::hypot(double{start.points[i].x} - end.points[i].x,
                          double{start.points[i].y} - end.points[i].y);
    const double width = (FaceFrame(start).width + FaceFrame(end).width) / 2;
    return width > 0 ? static_cast<float>(sum / FaceLandmarks::kCount / width)
                     : std::numeric_limits<float>::max();
}

PairParams RegionParams(FaceRegion region) {
    // A = 1 and B = 3.25 keep each face line's pull to its own few pixels,
    // so every feature lands where its landmarks go; P above 1 lets the long
    // lines across the cheeks carry the skin between the features. A larger
    // B pins the features no better (the landmarks found again on the
    // frames move by less than the detector's own noise) but steps the
    // weights more steeply at each whole pixel of distance, and the maps
    // fold over between the features and beside the face where the two
    // faces differ. The jaw's lines reach a little further out (B = 3.5):
    // the face's movement then fades into the background's more gently.
    // The border's lines have A = 0: a pixel on the picture's edge is on one
    // of them (distance 0, an infinite weight), so the edge stays exactly
    // where it is and nothing next to it is read from off the picture; with
    // B = 2 and their length they still hold the background far from the
    // face (it moves less than with a mesh) and stay weak on the face. The
    // head and neck lines lie in between. The neck's lines end just under
    // the jaw, where the jaw's lines turn another way: with A = 24 their
    // weight falls off over tens of pixels rather than at the line itself,
    // and the map folds over beside the chin far less often (the bearded
    // man laid by his face: 0.043 -> 0.008 % of the frame, 0.24 -> 0.10 %
    // of the end map), the background far from the face moving less; with
    // A = 32 the full warp's landmarks drift.
    switch (region) {
        case FaceRegion::Outline:
            return {1.0f, 3.5f, 1.2f};
        case FaceRegion::Face:
            return {1.0f, 3.25f, 1.2f};
        case FaceRegion::Head:
            return {2.0f, 3.0f, 0.9f};
        case FaceRegion::Neck:
            return {24.0f, 3.0f, 0.9f};
        case FaceRegion::Border:
            break;
    }
    return {0.0f, 2.0f, 0.8f};
}

RegionPairs PairsFromLandmarks(const FaceLandmarks& start, const FaceLandmarks& end,
                               std::int32_t width, std::int32_t height) {
    RegionPairs out;
    const auto add = [&out](vektor s, vektor e, FaceRegion region) {
        // A new pair's values, as RadaVektoru's constructor leaves them.
        const RadaVektoru pair(s, e, nullptr);
        // Two ends on one pixel (a closed mouth's corners on a small face)
        // give a line without a direction, which carries nothing.
        if (pair.StartVec.extentSq() == 0 || pair.EndVec.extentSq() == 0) return;
        PairValues values = PairValues::Of(pair);
        const PairParams params = RegionParams(region);
        values.A = params.A;
        values.B = params.B;
        values.P = params.P;
        out.pairs.push_back(values);
        out.regions.push_back(region);
    };
    const auto at = [](const FaceLandmarks& face, int i) {
        return face.points[static_cast<std::size_t>(i)];
    };
    for (int k = 0; k < kFaceLineCount; ++k) {
        const LandmarkLine& line = kFaceLines[k];
        add(vektor(at(start, line.from), at(start, line.to)),
            vektor(at(end, line.from), at(end, line.to)),
            k < kOutlineLineCount ? FaceRegion::Outline : FaceRegion::Face);
    }

    const FaceFrame s(start), e(end);
    for (const Estimated& line : EstimatedLines()) {
        const souradnice sp = s.At(line.a0, line.u0), sq = s.At(line.a1, line.u1);
        const souradnice ep = e.At(line.a0, line.u0), eq = e.At(line.a1, line.u1);
        const float sg = kBorderGap * s.width, eg = kBorderGap * e.width;
        if (!InsideBorder(sp, width, height, sg) || !InsideBorder(sq, width, height, sg) ||
            !InsideBorder(ep, width, height, eg) || !InsideBorder(eq, width, height, eg))
            continue;
        add(vektor(sp, sq), vektor(ep, eq), line.region);
    }

    // Clockwise from the top-left corner, each side cut in equal parts.
    const float movement = FaceMovement(start, end);
    const float r = static_cast<float>(width - 1), b = static_cast<float>(height - 1);
    const souradnice corners[5] = {{0, 0}, {r, 0}, {r, b}, {0, b}, {0, 0}};
    for (int side = 0; side < 4; ++side) {
        const souradnice from = corners[side], to = corners[side + 1];
        for (int k = 0; k < kBorderLinesPerSide; ++k) {
            const auto point = [&](int i) {
                const float f = static_cast<float>(i) / kBorderLinesPerSide;
                return souradnice{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
            };
            const vektor line(point(k), point(k + 1));
            add(line, line, FaceRegion::Border);
            const PairParams params =
                BorderParams(SideGap(start, end, side, width, height), movement);
            if (!out.pairs.empty() && out.regions.back() == FaceRegion::Border) {
                out.pairs.back().A = params.A;
                out.pairs.back().B = params.B;
                out.pairs.back().P = params.P;
            }
        }
    }
    return out;
}

std::vector<PairValues> FaceLines(const FaceLandmarks& face, PairParams params) {
    std::vector<PairValues> lines;
    lines.reserve(kFaceLineCount);
    for (const LandmarkLine& line : kFaceLines) {
        const vektor v(face.points[static_cast<std::size_t>(line.from)],
                       face.points[static_cast<std::size_t>(line.to)]);
        PairValues values = PairValues::Of(RadaVektoru(v, v, nullptr));
        values.A = params.A;
        values.B = params.B;
        values.P = params.P;
        lines.push_back(values);
    }
    return lines;
}

FacePairSuggestion ChooseFaces(const FaceModel& model, const FacePicture& start,
                               const FacePicture& end, const FaceProgressFn& progress,
                               FaceChoice choice, unsigned threads) {
    const auto part = [&progress](int from) -> FaceProgressFn {
        if (!progress) return {};
        return [&progress, from](int percent) { progress(from + percent / 2); };
    };
    FacePairSuggestion suggestion;
    // The landmarks take a few milliseconds; the search is the bar's.
    suggestion.startFaces = FindFaces(model, start, part(0), threads);
    suggestion.endFaces = FindFaces(model, end, part(50), threads);
    if (suggestion.startFaces.empty() && suggestion.endFaces.empty())
        throw NoFaceFound(NoFaceFound::Both,
                          "No face found in either picture (" + start.name + ", " + end.name + ")");
    if (suggestion.startFaces.empty())
        throw NoFaceFound(NoFaceFound::Start, "No face found in the start picture " + start.name);
    if (suggestion.endFaces.empty())
        throw NoFaceFound(NoFaceFound::End, "No face found in the end picture " + end.name);
    const auto taken = [](const std::vector<FaceBox>& faces, int number,
                          const std::optional<FaceBox>& shown, const char* which,
                          const std::string& name) {
        if (number == 0 && shown) {
            std::vector<FaceBox> inView;
            std::vector<int> index;
            for (std::size_t i = 0; i < faces.size(); ++i) {
                const FaceBox& f = faces[i];
                if (shown->Contains({(f.left + f.right) / 2, (f.top + f.bottom) / 2})) {
                    inView.push_back(f);
                    index.push_back(static_cast<int>(i));
                }
            }
            if (!inView.empty()) return index[static_cast<std::size_t>(LargestFace(inView))];
        }
        if (number == 0) return LargestFace(faces);
        if (number < 0 || static_cast<std::size_t>(number) > faces.size())
            throw Error("No face " + std::to_string(number) + " in the " + which + " picture " +
                        name + ": " + std::to_string(faces.size()) + " found");
        return number - 1;
    };
    suggestion.startTaken =
        taken(suggestion.startFaces, choice.start, choice.startShown, "start", start.name);
    suggestion.endTaken = taken(suggestion.endFaces, choice.end, choice.endShown, "end", end.name);
    suggestion.start = PlaceLandmarks(
        model, start, suggestion.startFaces[static_cast<std::size_t>(suggestion.startTaken)]);
    suggestion.end = PlaceLandmarks(
        model, end, suggestion.endFaces[static_cast<std::size_t>(suggestion.endTaken)]);
    return suggestion;
}

FacePairSuggestion SuggestFacePairs(const FaceModel& model, const FacePicture& start,
                                    const FacePicture& end, const FaceProgressFn& progress,
                                    FaceChoice choice, unsigned threads) {
    FacePairSuggestion suggestion = ChooseFaces(model, start, end, progress, choice, threads);
    RegionPairs pairs =
        PairsFromLandmarks(suggestion.start, suggestion.end, start.width, start.height);
    suggestion.pairs = std::move(pairs.pairs);
    suggestion.regions = std::move(pairs.regions);
    return suggestion;
}

SequenceSuggestion SuggestSequencePairs(const FaceModel& model,
                                        const std::vector<FacePicture>& pictures,
                                        const FaceProgressFn& progress, unsigned threads) {
    SequenceSuggestion out;
    std::vector<FaceLandmarks>& faces = out.faces;
    const std::size_t n = pictures.size();
    for (std::size_t i = 0; i < n; ++i) {
        const FacePicture& picture = pictures[i];
        const std::vector<FaceBox> found = FindFaces(
            model, picture,
            [&](int percent) {
                if (progress)
                    progress(static_cast<int>((100 * i + static_cast<std::size_t>(percent)) / n));
            },
            threads);
        if (found.empty())
            throw NoFaceFound(NoFaceFound::Start, "No face found in the picture " + picture.name);
        faces.push_back(
            PlaceLandmarks(model, picture, found[static_cast<std::size_t>(LargestFace(found))]));
    }
    for (std::size_t i = 0; i + 1 < n; ++i)
        out.steps.push_back(
            PairsFromLandmarks(faces[i], faces[i + 1], pictures[i].width, pictures[i].height)
                .pairs);
    return out;
}

double FaceWidth(const FaceLandmarks& face) { return FaceFrame(face).width; }

int AddSuggestedPairs(const std::vector<PairValues>& pairs, RadaVektoru*& head) {
    for (const PairValues& values : pairs)
        values.ApplyTo(*PushPair(head, values.start, values.end));
    return static_cast<int>(pairs.size());
}

}  // namespace zeltra::faces
