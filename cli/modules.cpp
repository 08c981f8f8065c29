#include "cli/modules.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include "model/error.h"

namespace zeltra::cli {

namespace {

// The folder of the tool's own executable, with a slash; empty if unknown.
std::string executableFolder() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    const std::string self(buf, static_cast<std::size_t>(n));
    const std::size_t slash = self.find_last_of('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
}

// A module lies beside the tool in the build tree, and in the installed
// module folder (given relative to the installed tool) after an install.
std::string modulePath(const std::string& file) {
    const std::string folder = executableFolder();
    if (folder.empty()) return file;
    const std::string beside = folder + file;
    if (::access(beside.c_str(), F_OK) == 0) return beside;
    return folder + ZELTRA_INSTALLED_MODULES + "/" + file;
}

// The symbol of a module, which stays loaded for the rest of the run.
// Throws Error(context + ": ...") when either cannot be had.
void* moduleSymbol(const char* module, const char* symbol, const std::string& context) {
    const std::string path = modulePath(module);
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* found = handle == nullptr ? nullptr : ::dlsym(handle, symbol);
    if (found == nullptr) {
        const char* why = ::dlerror();
        throw Error(context + ": the module " + path + " cannot be loaded (" +
                    (why != nullptr ? why : "no reason given") + ")");
    }
    return found;
}

}  // namespace

std::unique_ptr<VideoOutput> OpenVideoOutput(const std::string& path, std::int32_t width,
                                             std::int32_t height, int fps, bool bounce) {
    VideoChoices choices;
    choices.fps = fps;
    choices.bounce = bounce;
    return OpenVideoOutput(path, width, height, choices);
}

std::unique_ptr<VideoOutput> OpenVideoOutput(const std::string& path, std::int32_t width,
                                             std::int32_t height, const VideoChoices& choices) {
    const auto open = reinterpret_cast<OpenVideoFn>(
        moduleSymbol(ZELTRA_VIDEO_MODULE, kOpenVideoSymbol, "Cannot write video " + path));
    return std::unique_ptr<VideoOutput>(open(path, width, height, choices));
}

MemoryStream LoadPictureThroughModule(const std::string& path, std::string& warning) {
    const auto load = reinterpret_cast<LoadPictureFn>(
        moduleSymbol(ZELTRA_PICTURE_MODULE, kLoadPictureSymbol, "Cannot load picture " + path));
    MemoryStream out;
    load(path, out, warning);
    return out;
}

int SuggestFacePairsThroughModule(const FacePairsRequest& request, RadaVektoru*& head) {
    const std::string context =
        "Cannot suggest pairs from the faces of " + request.startName + " and " + request.endName;
#ifdef ZELTRA_FACES_MODULE
    const auto suggest = reinterpret_cast<SuggestFacePairsFn>(
        moduleSymbol(ZELTRA_FACES_MODULE, kSuggestFacePairsSymbol, context));
    return suggest(request, head);
#else
    (void)head;
    throw Error(context + ": zeltra-batch was built without face detection (dlib was not found)");
#endif
}

std::vector<Landmarks> FindLandmarksThroughModule(const LandmarksRequest& request,
                                                  const std::string& context) {
#ifdef ZELTRA_FACES_MODULE
    const auto find = reinterpret_cast<FindLandmarksFn>(
        moduleSymbol(ZELTRA_FACES_MODULE, kFindLandmarksSymbol, context));
    std::vector<Landmarks> out;
    find(request, out);
    return out;
#else
    (void)request;
    throw Error(context + ": zeltra-batch was built without face detection (dlib was not found)");
#endif
}

}  // namespace zeltra::cli
