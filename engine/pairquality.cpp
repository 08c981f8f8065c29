/*
 * Judges a project's pairs by numbers and by pictures. MeasurePairQuality builds the two source
 * maps and takes their outside and folded shares; RenderQualityPictures makes the middle frame and
 * the warped start picture. The caller looks for landmarks on those pictures and hands them to
 * MeasureLandmarkErrors, which turns them into mean distances. The functions share no state, and
 * the passes work on copies of the pairs.
 */
#include "engine/pairquality.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/engineoptions.h"
#include "engine/morphframe.h"
#include "engine/morphpreview.h"
#include "engine/oppositepairs.h"
#include "engine/pairlist.h"
#include "engine/sourcemap.h"
#include "engine/warprun.h"
#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra {

namespace {

void requireImagesAndPairs(const Project& p) {
    if (!p.HasImages() || p.Pairs == nullptr)
        throw Error("Nothing to check: the pictures and at least one pair are needed");
    p.CheckBuffers();
}

// A buffer of the picture's size holding `pixels` (bottom row first).
MemoryStream asBmp(const std::vector<std::uint8_t>& pixels, std::int32_t w, std::int32_t h) {
    // `pixels` must not exceed w x h pixels, because the copy takes its length from it.
    MemoryStream bmp = MakeBmp(w, h);
    std::copy(pixels.begin(), pixels.end(), bmp.Data() + kBmpHeaderSize);
    return bmp;
}

// Only over lists of the same length, which the callers check.
double meanDistance(const std::vector<souradnice>& a, const std::vector<souradnice>& b) {
    // Offsets of (3, 4) and (0, 0) have lengths 5 and 0, so the mean is 2.5; empty lists give 0
    // instead of dividing by zero.
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::hypot(a[i].x - b[i].x, a[i].y - b[i].y);
    return a.empty() ? 0 : sum / static_cast<double>(a.size());
}

}  // namespace

PairQuality MeasurePairQuality(const Project& p) {
    requireImagesAndPairs(p);
    PairQuality q;
    for (const RadaVektoru* r = p.Pairs; r != nullptr; r = r->Next) ++q.pairs;
    // The maps write their scratch values into the pairs: a copy takes them.
    PairList copy(p.Pairs);
    const SourceMap frame = FrameSourceMap(copy.Head(), p.ImgWidth, p.ImgHeight, 0.5f);
    const SourceMap map = MorphSourceMap(copy.Head(), p.ImgWidth, p.ImgHeight);
    q.frameOutside = OutsideShare(frame);
    q.frameFolded = FoldOverShare(frame);
    q.mapOutside = OutsideShare(map);
    q.mapFolded = FoldOverShare(map);
    // This reads the project's own list, as it only looks at the lines and writes nothing.
    q.opposite = OppositePairNumbers(p.Pairs);
    return q;
}

QualityPictures RenderQualityPictures(const Project& p) {
    requireImagesAndPairs(p);
    const std::int32_t w = p.ImgWidth, h = p.ImgHeight;
    const EngineOptions options = EngineOptionsFor(p.Output);
    MorphPreview preview(options);
    preview.SetPictures(
        std::make_shared<const PreviewPicture>(PreviewPicture::FromBuffer(*p.StartBmp, w, h)),
        std::make_shared<const PreviewPicture>(PreviewPicture::FromBuffer(*p.EndBmp, w, h)));
    preview.SetPairs(PairList(p.Pairs));
    std::vector<std::uint8_t> mid;
    // No stop function is passed, so the result can be ignored: Render returns false only on a
    // stop.
    preview.Render(FrameWeightsAt(0.5f).t, mid);
    QualityPictures out{asBmp(mid, w, h), MakeBmp(w, h)};
    // The warp gets a copy of its own, because it takes a list it may write to.
    PairList warpPairs(p.Pairs);
    WarpPixels(p.StartBmp->Data() + kBmpHeaderSize, out.warped.Data() + kBmpHeaderSize, w, h,
               warpPairs.Head(), options, {});
    return out;
}

LandmarkErrors MeasureLandmarkErrors(const std::vector<souradnice>& start,
                                     const std::vector<souradnice>& end,
                                     const FoundLandmarks& middle, const FoundLandmarks& warped) {
    // Checked first, since the loop below indexes `end` by the length of `start`.
    if (start.size() != end.size()) throw Error("the two faces have different landmarks");
    std::vector<souradnice> mean;
    mean.reserve(start.size());
    for (std::size_t i = 0; i < start.size(); ++i)
        mean.emplace_back((start[i].x + end[i].x) / 2, (start[i].y + end[i].y) / 2);
    LandmarkErrors e;
    // A different number of points cannot be matched one to one, so the error stays empty, just as
    // when no face was found.
    if (middle && middle->size() == mean.size()) e.middle = meanDistance(*middle, mean);
    if (warped && warped->size() == end.size()) e.warped = meanDistance(*warped, end);
    return e;
}

}  // namespace zeltra
