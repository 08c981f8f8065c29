/*
 * Carries calls from the batch tool into shared libraries opened at run time, and turns the
 * statuses they return back into C++ exceptions. A call looks up its function by name, runs it
 * with references to local or caller-held results, then passes the status through one translator
 * before anything is returned. Callbacks go the other way: an exception thrown inside one is
 * caught on the tool's side, the module is told to stop, and the exception is thrown again once
 * the module has returned. That stored exception has to be checked before the status, or its type
 * and message would be lost.
 */
#include "cli/modules.h"

#include <dlfcn.h>

#include "engine/progress.h"
#include "model/error.h"
#include "model/modulepath.h"

namespace zeltra::cli {

namespace {

// The symbol of a module, which stays loaded for the rest of the run.
// Throws Error(context + ": ...") when either cannot be had.
void* moduleSymbol(const char* module, const char* symbol, const std::string& context) {
    const std::string path = ModulePath(module);
    // RTLD_NOW resolves the module's undefined functions here, so a missing dependency fails at
    // loading and not in the middle of a run. RTLD_LOCAL keeps its symbols from serving libraries
    // loaded later. Opening the same path again yields the same handle.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* found = handle == nullptr ? nullptr : ::dlsym(handle, symbol);
    if (found == nullptr) {
        // Read before any other dl call, which could replace the message. It covers a failed
        // dlopen and a failed dlsym alike, and may be null.
        const char* why = ::dlerror();
        throw Error(context + ": the module " + path + " cannot be loaded (" +
                    (why != nullptr ? why : "no reason given") + ")");
    }
    return found;
}

// The module's video as a FrameSink that throws as the tool's own code does.
class ModuleVideoSink : public FrameSink {
public:
    // Takes ownership of `out`, which is deleted with the sink.
    explicit ModuleVideoSink(VideoOutput* out) : out_(out) {}
    void AddFrame(const std::uint8_t* pixels) override {
        ThrowModuleStatus(out_->AddFrame(pixels));
    }
    void AddFrameWithAlpha(const std::uint8_t* pixels, const std::uint8_t* alpha) override {
        ThrowModuleStatus(out_->AddFrameWithAlpha(pixels, alpha));
    }
    void Finish(const std::function<void()>& checkpoint) override {
        // What the checkpoint throws waits on this side while the module
        // gives the file up.
        std::exception_ptr stopped;
        const ModuleStatus status = out_->Finish([&] {
            try {
                // An empty checkpoint counts as permission to go on.
                if (checkpoint) checkpoint();
                return true;
            } catch (...) {
                stopped = std::current_exception();
                return false;
            }
        });
        // Comes before the status: after a throwing checkpoint the module has only been told
        // false, so its status could at best say Cancelled.
        if (stopped) std::rethrow_exception(stopped);
        ThrowModuleStatus(status);
    }

private:
    std::unique_ptr<VideoOutput> out_;
};

// A tool-side callback that may throw, as one a module can call: false
// stops the module; what was thrown waits in `stopped`.
std::function<bool(int)> stoppable(const std::function<bool(int)>& f, std::exception_ptr& stopped) {
    // An empty callback stays empty instead of becoming a wrapper that would call nothing and
    // throw.
    if (!f) return {};
    // Holds references to both `f` and `stopped`, so the result must not be called after either is
    // gone. callFaceModule keeps both alive across the module's call.
    return [&f, &stopped](int percent) {
        try {
            return f(percent);
        } catch (...) {
            stopped = std::current_exception();
            return false;
        }
    };
}

}  // namespace

void ThrowModuleStatus(const ModuleStatus& status) {
    switch (status.code) {
        case ModuleStatus::Code::Ok:
            return;
        case ModuleStatus::Code::OutOfMemory:
            throw std::bad_alloc();
        case ModuleStatus::Code::Cancelled:
            throw Cancelled{};
        case ModuleStatus::Code::Failed:
            break;
    }
    // Reached by Failed, and by a code outside the enum, so an unknown value is still an error and
    // not a success.
    throw Error(status.message);
}

std::unique_ptr<FrameSink> OpenVideoThroughModule(const MorphJob& job) {
    const auto open = reinterpret_cast<OpenVideoFn>(
        moduleSymbol(ZELTRA_VIDEO_MODULE, kOpenVideoSymbol, "Cannot write video " + job.video));
    VideoOutput* out = nullptr;
    const ModuleStatus status = open(job, out);
    // Owned before the status is checked, so an output handed over along with a failure is deleted
    // when the next line throws.
    std::unique_ptr<VideoOutput> owned(out);
    ThrowModuleStatus(status);
    return std::make_unique<ModuleVideoSink>(owned.release());
}

MemoryStream LoadPictureThroughModule(const std::string& path, std::string& warning) {
    const auto load = reinterpret_cast<LoadPictureFn>(
        moduleSymbol(ZELTRA_PICTURE_MODULE, kLoadPictureSymbol, "Cannot load picture " + path));
    MemoryStream out;
    std::optional<MemoryStream> alpha;
    // With `keepAlpha` false the local `alpha` only fills the parameter and is dropped on return.
    ThrowModuleStatus(load(path, false, out, alpha, warning));
    return out;
}

MemoryStream LoadPictureThroughModule(const std::string& path, std::string& warning,
                                      std::optional<MemoryStream>& alpha) {
    const auto load = reinterpret_cast<LoadPictureFn>(
        moduleSymbol(ZELTRA_PICTURE_MODULE, kLoadPictureSymbol, "Cannot load picture " + path));
    MemoryStream out;
    // Clears what an earlier picture may have left, since nullopt is how the caller recognises an
    // opaque picture.
    alpha.reset();
    ThrowModuleStatus(load(path, true, out, alpha, warning));
    return out;
}

namespace {

// The face module's function `symbol`. Throws Error(context + ": ...") where
// the tool was built without face detection or the module cannot be loaded.
template <class Fn>
Fn faceFunction(const char* symbol, const std::string& context) {
#ifdef ZELTRA_FACES_MODULE
    return reinterpret_cast<Fn>(moduleSymbol(ZELTRA_FACES_MODULE, symbol, context));
#else
    (void)symbol;
    throw Error(context + ": zeltra-batch was built without face detection (dlib was not found)");
#endif
}

// Calls a face module's function with the request's progress callbacks made
// safe to call from it: what they threw comes out here, before the status.
template <class Fn, class Request, class... Out>
void callFaceModule(Fn fn, const Request& request, Out&... out) {
    std::exception_ptr stopped;
    // The request is const, so the callbacks are replaced in a copy. Its pictures are pointers and
    // are not duplicated.
    Request called = request;
    called.loadProgress = stoppable(request.loadProgress, stopped);
    // LandmarksRequest has no `findProgress`; for it this branch is discarded at compile time.
    if constexpr (requires { called.findProgress; })
        called.findProgress = stoppable(request.findProgress, stopped);
    const ModuleStatus status = fn(called, out...);
    // If a callback throws at 40 percent, the wrapper stores the exception and returns false, and
    // that exception leaves here whatever the status says. If a callback merely returns false,
    // `stopped` is empty and a Cancelled status becomes the Cancelled exception below.
    if (stopped) std::rethrow_exception(stopped);
    ThrowModuleStatus(status);
}

}  // namespace

int SuggestFacePairsThroughModule(const FacePairsRequest& request, RadaVektoru*& head) {
    const auto suggest = faceFunction<SuggestFacePairsFn>(
        kSuggestFacePairsSymbol,
        "Cannot suggest pairs from the faces of " + request.startName + " and " + request.endName);
    int added = 0;
    // The results after the request must follow the order of SuggestFacePairsFn's parameters:
    // `head`, then `added`.
    callFaceModule(suggest, request, head, added);
    return added;
}

std::vector<std::vector<PairValues>> FaceLinesThroughModule(const FaceLinesRequest& request) {
    const auto find =
        faceFunction<FaceLinesFn>(kFaceLinesSymbol, "Cannot find the faces of the pictures");
    std::vector<std::vector<PairValues>> lines;
    callFaceModule(find, request, lines);
    return lines;
}

std::vector<std::vector<PairValues>> SequenceFacePairsThroughModule(
    const SequenceFacesRequest& request) {
    const auto suggest = faceFunction<SequenceFacePairsFn>(
        kSequenceFacePairsSymbol, "Cannot suggest pairs from the faces of the sequence's pictures");
    std::vector<std::vector<PairValues>> steps;
    callFaceModule(suggest, request, steps);
    return steps;
}

Similarity FitByFacesThroughModule(const FaceFitRequest& request) {
    const auto fit =
        faceFunction<FitByFacesFn>(kFitByFacesSymbol, "Cannot lay " + request.endName +
                                                          " by its face onto " + request.startName);
    Similarity startToEnd;
    callFaceModule(fit, request, startToEnd);
    return startToEnd;
}

std::vector<Landmarks> FindLandmarksThroughModule(const LandmarksRequest& request,
                                                  const std::string& context) {
    const auto find = faceFunction<FindLandmarksFn>(kFindLandmarksSymbol, context);
    std::vector<Landmarks> out;
    // An element of `out` may be nullopt, for a picture without a face, so callers must test each
    // one before reading it.
    callFaceModule(find, request, out);
    return out;
}

}  // namespace zeltra::cli
