/*
 * Averages the start pictures of several projects in two steps. The first checks the projects
 * against each other and copies pictures, pair values and options into one structure; the second
 * warps and averages from that structure alone and touches no project. The first project that has
 * pictures sets the size and the pair count the others must match. The ending of the file name
 * picks PNG or BMP.
 */
#include "windows/averagewindows.h"

#include <algorithm>
#include <cctype>

#include "engine/average.h"
#include "model/atomicfile.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/pngencode.h"
#include "model/projectedits.h"

namespace zeltra {

namespace {

// Upper case counts too ("a.PNG"). tolower gets an unsigned char because a negative char, as in a
// non-ASCII name, is outside the range it accepts.
bool endsWithPng(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png";
}

std::string sizeText(const Project& p) {
    return std::to_string(p.ImgWidth) + " x " + std::to_string(p.ImgHeight);
}

}  // namespace

AverageOfProjects PrepareAverage(const std::vector<const Project*>& projects,
                                 const OutputSettings& settings) {
    std::vector<const Project*> withPictures;
    for (const Project* p : projects)
        if (p != nullptr && p->HasImages()) withPictures.push_back(p);
    if (withPictures.size() < 2) throw Error("Průměr potřebuje aspoň dvě okna s obrázky.");
    const Project& first = *withPictures.front();
    AverageOfProjects average;
    for (std::size_t i = 0; i < withPictures.size(); ++i) {
        const Project& p = *withPictures[i];
        p.CheckBuffers();
        // The window number counts only projects with pictures: in a list of null, A, B, project B
        // is window 2.
        if (p.ImgWidth != first.ImgWidth || p.ImgHeight != first.ImgHeight)
            throw Error("Obrázek okna " + std::to_string(i + 1) + " má " + sizeText(p) +
                        " pixelů, obrázek prvního okna " + sizeText(first) +
                        ": průměr potřebuje obrázky jedné velikosti.");
        average.lines.push_back(AllPairValues(p.Pairs));
        if (average.lines.back().size() != average.lines.front().size())
            throw Error("Okno " + std::to_string(i + 1) + " má " +
                        std::to_string(average.lines.back().size()) + " párů, první okno " +
                        std::to_string(average.lines.front().size()) +
                        ": průměr potřebuje v každém okně stejné páry ve stejném pořadí.");
    }
    // Copied only after every project has passed, so a refusal costs no picture copies.
    for (const Project* p : withPictures) average.pictures.push_back(*p->StartBmp);
    average.width = first.ImgWidth;
    average.height = first.ImgHeight;
    average.options.edges = settings.edges;
    average.options.sampling = settings.sampling;
    return average;
}

void WriteAverage(const AverageOfProjects& average, const std::string& path,
                  const std::function<void(int percent)>& progress) {
    std::vector<AveragedPicture> pictures;
    // Holds pointers into `average`, which has to stay alive and unchanged until AveragePictures
    // returns.
    for (std::size_t i = 0; i < average.pictures.size(); ++i)
        pictures.push_back({&average.pictures[i], average.lines[i], 1.0});
    const std::size_t count = pictures.size();
    AverageProgressFn each;
    if (progress)
        each = [&progress, count](std::size_t picture, int percent) {
            // With 3 pictures, picture 1 at 50 percent gives (100 + 50) / 3 = 50 overall.
            progress(static_cast<int>((picture * 100 + static_cast<std::size_t>(percent)) / count));
        };
    const MemoryStream result =
        AveragePictures(pictures, average.width, average.height, average.options, each);
    if (endsWithPng(path)) {
        AtomicFile file(path);
        // The encoder gets the pixels from behind the BMP header. If it throws, Commit is not
        // reached.
        file.Write(EncodePng(result.Data() + kBmpHeaderSize, average.width, average.height));
        file.Commit();
    } else {
        SaveBmpBuffer(path, result, average.width, average.height);
    }
}

}  // namespace zeltra
