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

void SaveAverageOfProjects(const std::vector<const Project*>& projects,
                           const OutputSettings& settings, const std::string& path) {
    std::vector<const Project*> withPictures;
    for (const Project* p : projects)
        if (p != nullptr && p->HasImages()) withPictures.push_back(p);
    if (withPictures.size() < 2) throw Error("Průměr potřebuje aspoň dvě okna s obrázky.");
    const Project& first = *withPictures.front();
    std::vector<AveragedPicture> pictures;
    for (std::size_t i = 0; i < withPictures.size(); ++i) {
        const Project& p = *withPictures[i];
        p.CheckBuffers();
        if (p.ImgWidth != first.ImgWidth || p.ImgHeight != first.ImgHeight)
            throw Error("Obrázek okna " + std::to_string(i + 1) + " má " + sizeText(p) +
                        " pixelů, obrázek prvního okna " + sizeText(first) +
                        ": průměr potřebuje obrázky jedné velikosti.");
        pictures.push_back({p.StartBmp.get(), AllPairValues(p.Pairs), 1.0});
        if (pictures.back().lines.size() != pictures.front().lines.size())
            throw Error("Okno " + std::to_string(i + 1) + " má " +
                        std::to_string(pictures.back().lines.size()) + " párů, první okno " +
                        std::to_string(pictures.front().lines.size()) +
                        ": průměr potřebuje v každém okně stejné páry ve stejném pořadí.");
    }
    EngineOptions options;
    options.edges = settings.edges;
    options.sampling = settings.sampling;
    const MemoryStream average =
        AveragePictures(pictures, first.ImgWidth, first.ImgHeight, options);
    if (endsWithPng(path)) {
        AtomicFile file(path);
        file.Write(EncodePng(average.Data() + kBmpHeaderSize, first.ImgWidth, first.ImgHeight));
        file.Commit();
    } else {
        SaveBmpBuffer(path, average, first.ImgWidth, first.ImgHeight);
    }
}

}  // namespace zeltra
