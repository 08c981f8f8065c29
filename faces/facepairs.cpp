#include "faces/facepairs.h"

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
};

std::vector<PairValues> PairsFromLandmarks(const FaceLandmarks& start, const FaceLandmarks& end,
                                           PairParams params) {
    std::vector<PairValues> pairs;
    pairs.reserve(kFaceLineCount);
    const auto at = [](const FaceLandmarks& face, int i) {
        return face.points[static_cast<std::size_t>(i)];
    };
    for (const LandmarkLine& line : kFaceLines) {
        // A new pair's values, as RadaVektoru's constructor leaves them.
        const RadaVektoru pair(vektor(at(start, line.from), at(start, line.to)),
                               vektor(at(end, line.from), at(end, line.to)), nullptr);
        // Two landmarks on one pixel (a closed mouth's corners on a small
        // face) give a line without a direction, which carries nothing.
        if (pair.StartVec.extentSq() == 0 || pair.EndVec.extentSq() == 0) continue;
        PairValues values = PairValues::Of(pair);
        values.A = params.A;
        values.B = params.B;
        values.P = params.P;
        pairs.push_back(values);
    }
    return pairs;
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

FacePairSuggestion SuggestFacePairs(const FaceModel& model, const FacePicture& start,
                                    const FacePicture& end, PairParams params,
                                    const FaceProgressFn& progress) {
    const auto part = [&progress](int from) -> FaceProgressFn {
        if (!progress) return {};
        return [&progress, from](int percent) { progress(from + percent / 2); };
    };
    const std::optional<FaceLandmarks> startFace = FindLargestFace(model, start, part(0));
    const std::optional<FaceLandmarks> endFace = FindLargestFace(model, end, part(50));
    if (!startFace && !endFace)
        throw NoFaceFound(NoFaceFound::Both,
                          "No face found in either picture (" + start.name + ", " + end.name + ")");
    if (!startFace)
        throw NoFaceFound(NoFaceFound::Start, "No face found in the start picture " + start.name);
    if (!endFace)
        throw NoFaceFound(NoFaceFound::End, "No face found in the end picture " + end.name);
    FacePairSuggestion suggestion{*startFace, *endFace, {}};
    suggestion.pairs = PairsFromLandmarks(*startFace, *endFace, params);
    return suggestion;
}

int AddSuggestedPairs(const std::vector<PairValues>& pairs, RadaVektoru*& head) {
    for (const PairValues& values : pairs)
        values.ApplyTo(*PushPair(head, values.start, values.end));
    return static_cast<int>(pairs.size());
}

}  // namespace zeltra::faces
