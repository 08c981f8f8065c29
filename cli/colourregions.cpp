/*
 * Finds the face outline in each picture of the jobs that match colours and stores it as the job's
 * start and end region. All pictures go to the face module in one request, and regionOf maps the
 * results back by picture address. An empty region stands for the whole picture.
 */
#include "cli/colourregions.h"

#include <cstdio>
#include <string>

#include "cli/facesuggestion.h"
#include "cli/modules.h"
#include "model/error.h"
#include "model/faceoutline.h"

namespace zeltra::cli {

namespace {

void Note(ProgressBar& bar, const std::string& text) {
    // The bar is ended first so that the message does not run into its line.
    bar.Finish();
    std::fprintf(stderr, "zeltra-batch: %s\n", text.c_str());
}

}  // namespace

void SetColourRegions(std::vector<MorphJob*> jobs, ProgressBar& bar) {
    // The vector is a copy, so erasing here leaves the caller's list alone, while the pointers
    // still reach the caller's jobs.
    std::erase_if(jobs, [](const MorphJob* job) {
        return !job->settings.matchColours || !job->HasPictures();
    });
    if (jobs.empty()) return;
    // Each picture once, however many steps it stands in.
    LandmarksRequest request;
    std::vector<std::string> names;
    const auto add = [&](const MemoryStream* picture, const std::string& name) {
        // Pictures are compared by address, not by content, so one shared by two neighbouring
        // steps is searched once.
        for (const MemoryStream* seen : request.pictures)
            if (seen == picture) return;
        request.pictures.push_back(picture);
        names.push_back(name.empty() ? "picture" : name);
    };
    for (const MorphJob* job : jobs) {
        add(job->start.get(), job->startFile);
        add(job->end.get(), job->endFile);
    }
    // The size is taken from the first job left, so the jobs should share one size.
    request.width = jobs.front()->width;
    request.threads = static_cast<unsigned>(jobs.front()->threads);
    request.height = jobs.front()->height;
    request.loadProgress = BarStage(bar, "face model");
    std::vector<Landmarks> found;
    try {
        found = FindLandmarksThroughModule(request, "colours matched over the whole pictures");
    } catch (const Error& e) {
        Note(bar, e.what());
        // Without the module's answer the regions stay as they were and the morph can go on.
        return;
    }
    bar.Finish();
    const auto regionOf = [&](const MemoryStream* picture) {
        for (std::size_t i = 0; i < request.pictures.size() && i < found.size(); ++i)
            if (request.pictures[i] == picture)
                return found[i] ? FaceOutlineOf(*found[i]) : std::vector<souradnice>{};
        return std::vector<souradnice>{};
    };
    for (std::size_t i = 0; i < request.pictures.size() && i < found.size(); ++i)
        if (!found[i])
            Note(bar, "no face found in " + names[i] +
                          ": its colours are measured over the whole picture");
    for (MorphJob* job : jobs) {
        job->startRegion = regionOf(job->start.get());
        job->endRegion = regionOf(job->end.get());
    }
}

}  // namespace zeltra::cli
