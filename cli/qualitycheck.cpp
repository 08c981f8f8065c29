#include "cli/qualitycheck.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "cli/modules.h"
#include "engine/engineoptions.h"
#include "engine/morphframe.h"
#include "engine/morphpreview.h"
#include "engine/oppositepairs.h"
#include "engine/sourcemap.h"
#include "engine/warprun.h"
#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra::cli {

namespace {

std::string Format(const char* format, double a, double b) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

double MeanDistance(const std::vector<souradnice>& a, const std::vector<souradnice>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::hypot(a[i].x - b[i].x, a[i].y - b[i].y);
    return sum / static_cast<double>(a.size());
}

// A buffer of the picture's size holding `pixels` (bottom row first).
MemoryStream AsBmp(const std::vector<std::uint8_t>& pixels, std::int32_t w, std::int32_t h) {
    MemoryStream bmp = MakeBmp(w, h);
    std::copy(pixels.begin(), pixels.end(), bmp.Data() + kBmpHeaderSize);
    return bmp;
}

}  // namespace

std::string QualityReport(Project& p, const std::string& startName, const std::string& endName,
                          const std::function<void(int)>& landmarksProgress) {
    if (!p.HasImages() || p.Pairs == nullptr)
        throw Error("Nothing to check: the pictures and at least one pair are needed");
    p.CheckBuffers();
    const std::int32_t w = p.ImgWidth, h = p.ImgHeight;
    int pairs = 0;
    for (const RadaVektoru* r = p.Pairs; r != nullptr; r = r->Next) ++pairs;
    std::string report = "pairs: " + std::to_string(pairs) + "\n";

    // The measures work on a copy: the project's pairs keep their scratch
    // values.
    PairList copy(p.Pairs);
    const SourceMap frame = FrameSourceMap(copy.Head(), w, h, 0.5f);
    const SourceMap map = MorphSourceMap(copy.Head(), w, h);
    report += Format(
        "t = 0.5 frame: %.3f %% of its pixels from off the start picture, %.3f %% folded over\n",
        100 * OutsideShare(frame), 100 * FoldOverShare(frame));
    report += Format(
        "morph map: %.3f %% of the start picture's pixels from off the end picture, %.3f %% "
        "folded over\n",
        100 * OutsideShare(map), 100 * FoldOverShare(map));
    report += "pairs whose lines point opposite ways (over 90 degrees apart): ";
    const std::vector<int> opposite = OppositePairNumbers(p.Pairs);
    if (opposite.empty()) report += "none";
    for (std::size_t i = 0; i < opposite.size(); ++i)
        report += (i == 0 ? "" : ", ") + std::to_string(opposite[i]);
    report += "\n";

    // The frame at t = 1/2 and the full warp, rendered as a run would.
    const EngineOptions options = EngineOptionsFor(p.Output);
    MorphPreview preview(options);
    preview.SetPictures(
        std::make_shared<const PreviewPicture>(PreviewPicture::FromBuffer(*p.StartBmp, w, h)),
        std::make_shared<const PreviewPicture>(PreviewPicture::FromBuffer(*p.EndBmp, w, h)));
    preview.SetPairs(PairList(p.Pairs));
    std::vector<std::uint8_t> mid;
    preview.Render(FrameWeightsAt(0.5f).t, mid);
    const MemoryStream midBmp = AsBmp(mid, w, h);
    MemoryStream warped = MakeBmp(w, h);
    {
        PairList warpPairs(p.Pairs);
        WarpPixels(p.StartBmp->Data() + kBmpHeaderSize, warped.Data() + kBmpHeaderSize, w, h,
                   warpPairs.Head(), options, {});
    }

    LandmarksRequest request;
    request.pictures = {p.StartBmp.get(), p.EndBmp.get(), &midBmp, &warped};
    request.width = w;
    request.height = h;
    if (landmarksProgress)
        request.loadProgress = [&landmarksProgress](int percent) {
            landmarksProgress(percent);
            return true;
        };
    std::vector<Landmarks> found;
    try {
        found = FindLandmarksThroughModule(request, "landmark errors not measured");
    } catch (const Error& e) {
        return report + e.what() + "\n";
    }
    if (!found[0] || !found[1])
        return report + "landmark errors not measured: no face found in the " +
               (!found[0] && !found[1] ? "pictures " + startName + " and " + endName
                : !found[0]            ? "start picture " + startName
                                       : "end picture " + endName) +
               "\n";
    std::vector<souradnice> mean;
    for (std::size_t i = 0; i < found[0]->size(); ++i)
        mean.emplace_back(((*found[0])[i].x + (*found[1])[i].x) / 2,
                          ((*found[0])[i].y + (*found[1])[i].y) / 2);
    const auto error = [](const Landmarks& on, const std::vector<souradnice>& expected) {
        return on ? Format("%.2f px", MeanDistance(*on, expected), 0)
                  : std::string("no face found on it");
    };
    report += "landmark error of the t = 0.5 frame (against the mean of the two faces): " +
              error(found[2], mean) + "\n";
    report += "landmark error of the start warped onto the end lines (against the end face): " +
              error(found[3], *found[1]) + "\n";
    return report;
}

}  // namespace zeltra::cli
