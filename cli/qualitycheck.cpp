/*
 * Builds the text report on how well a project's pairs morph its two pictures. The measures that
 * need only the pairs come first; then two pictures are rendered, faces are searched on them and
 * on the two originals, and the landmark errors are added. The face part is optional: when the
 * search fails or an original shows no face, the report ends with a line saying so and keeps
 * everything measured before.
 */
#include "cli/qualitycheck.h"

#include <cstdio>
#include <vector>

#include "cli/modules.h"
#include "engine/pairquality.h"
#include "model/error.h"

namespace zeltra::cli {

namespace {

std::string Format(const char* format, double a, double b) {
    // Longer text would be cut at 127 characters; the longest line here, with both values at
    // 100.000, stays below that.
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

std::string QualityReport(Project& p, const std::string& startName, const std::string& endName,
                          const std::function<void(int)>& landmarksProgress, int threads) {
    const PairQuality q = MeasurePairQuality(p);
    std::string report = "pairs: " + std::to_string(q.pairs) + "\n";
    // The measures are shares from 0 to 1, shown as percentages: 0.0125 becomes 1.250 %.
    report += Format(
        "t = 0.5 frame: %.3f %% of its pixels from off the start picture, %.3f %% folded over\n",
        100 * q.frameOutside, 100 * q.frameFolded);
    report += Format(
        "morph map: %.3f %% of the start picture's pixels from off the end picture, %.3f %% "
        "folded over\n",
        100 * q.mapOutside, 100 * q.mapFolded);
    report += "pairs whose lines point opposite ways (over 90 degrees apart): ";
    if (q.opposite.empty()) report += "none";
    for (std::size_t i = 0; i < q.opposite.size(); ++i)
        report += (i == 0 ? "" : ", ") + std::to_string(q.opposite[i]);
    report += "\n";

    const QualityPictures rendered = RenderQualityPictures(p);
    LandmarksRequest request;
    // This order fixes the meaning of the results: found[0] is the start, found[1] the end,
    // found[2] the middle frame and found[3] the warped start.
    request.pictures = {p.StartBmp.get(), p.EndBmp.get(), &rendered.middle, &rendered.warped};
    request.width = p.ImgWidth;
    request.height = p.ImgHeight;
    request.threads = static_cast<unsigned>(threads);
    if (landmarksProgress)
        request.loadProgress = [&landmarksProgress](int percent) {
            landmarksProgress(percent);
            return true;
        };
    std::vector<Landmarks> found;
    try {
        found = FindLandmarksThroughModule(request, "landmark errors not measured");
    } catch (const Error& e) {
        // Not passed on: the pair measures above hold without the faces, so the reason becomes the
        // last line of the report.
        return report + e.what() + "\n";
    }
    // Both originals are needed, as every error is measured against their landmarks. A face
    // missing on a rendered picture is no reason to stop; it only leaves that one error empty.
    if (!found[0] || !found[1])
        return report + "landmark errors not measured: no face found in the " +
               (!found[0] && !found[1] ? "pictures " + startName + " and " + endName
                : !found[0]            ? "start picture " + startName
                                       : "end picture " + endName) +
               "\n";
    const LandmarkErrors errors = MeasureLandmarkErrors(*found[0], *found[1], found[2], found[3]);
    // A format with one number ignores the second argument, hence the 0.
    const auto error = [](const std::optional<double>& e) {
        return e ? Format("%.2f px", *e, 0) : std::string("no face found on it");
    };
    report += "landmark error of the t = 0.5 frame (against the mean of the two faces): " +
              error(errors.middle) + "\n";
    report += "landmark error of the start warped onto the end lines (against the end face): " +
              error(errors.warped) + "\n";
    return report;
}

}  // namespace zeltra::cli
