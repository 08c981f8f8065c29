#pragma once
// The batch tool's heavy libraries in modules of their own, loaded only when
// a run needs them: FFmpeg's libraries (with their codecs, over 150 shared
// objects) and Qt Gui with the picture decoders take longer to load than a
// small morph takes to compute. A BMP-to-BMP run loads neither.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "jobs/framesink.h"
#include "model/memorystream.h"
#include "model/morphjob.h"
#include "model/outputsettings.h"
#include "model/projectedits.h"
#include "model/radavektoru.h"
#include "model/similarity.h"
#include "model/souradnice.h"

namespace zeltra::cli {

// What a module's function tells the tool in place of an exception: no
// exception crosses between the tool and a module (each side may be built
// apart, and a throw through a C function is undefined).
struct ModuleStatus {
    enum class Code { Ok, Failed, OutOfMemory, Cancelled };
    Code code = Code::Ok;
    std::string message;  // why it failed
};

// A video being written by the video module (video::OpenVideoSink). Its
// calls return a status, never throw.
class VideoOutput {
public:
    virtual ~VideoOutput() = default;
    virtual ModuleStatus AddFrame(const std::uint8_t* pixels) = 0;
    // With the frame's alpha pixels (null: opaque), FrameSink::AddFrameWithAlpha.
    virtual ModuleStatus AddFrameWithAlpha(const std::uint8_t* pixels,
                                           const std::uint8_t* alpha) = 0;
    // `keepGoing` is asked between the steps of the remaining work; false
    // gives the file up (status Cancelled).
    virtual ModuleStatus Finish(const std::function<bool()>& keepGoing) = 0;
};

// Line pairs suggested from the faces of two pictures of width x height
// pixels (the project's buffers); the names are used in messages. Each
// progress callback goes from 0 to 100 and returns false to stop.
struct FacePairsRequest {
    const MemoryStream* start = nullptr;
    const MemoryStream* end = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string startName;
    std::string endName;
    // The face of each picture, counted left to right from 1; 0: the largest.
    int startFace = 0;
    int endFace = 0;
    std::function<bool(int)> loadProgress;  // the landmark model
    std::function<bool(int)> findProgress;  // the faces
    // Told, in a line of words, which face was taken where a picture has
    // several.
    std::function<void(const std::string&)> note;
    // The face search's threads (0: as many as the processor runs).
    unsigned threads = 0;
};

// The face lines of each of several pictures of width x height pixels (the
// same lines in the same order on every face), the landmark model loaded
// once; names for messages. Progress as in FacePairsRequest, the faces' over
// all pictures.
struct FaceLinesRequest {
    std::vector<const MemoryStream*> pictures;
    std::vector<std::string> names;
    std::int32_t width = 0;
    std::int32_t height = 0;
    float A = 0.0f;
    float B = 0.0f;
    float P = 0.0f;
    std::function<bool(int)> loadProgress;
    std::function<bool(int)> findProgress;
    // The face search's threads (0: as many as the processor runs).
    unsigned threads = 0;
};

// What each module exports, by the names below. Each name carries a version
// and is named anew whenever its function or a type it takes changes, so that
// a module of another version is refused rather than called wrongly.
using OpenVideoFn = ModuleStatus (*)(const MorphJob& job, VideoOutput*& out);
// With `keepAlpha` the picture's alpha picture goes to `alpha` (left empty for
// an opaque picture); without, the alpha is dropped and noted in `warning`.
using LoadPictureFn = ModuleStatus (*)(const std::string& path, bool keepAlpha, MemoryStream& out,
                                       std::optional<MemoryStream>& alpha, std::string& warning);
using SuggestFacePairsFn = ModuleStatus (*)(const FacePairsRequest& request, RadaVektoru*& head,
                                            int& added);
inline constexpr const char* kOpenVideoSymbol = "zeltra_batch_open_video_v4";
inline constexpr const char* kLoadPictureSymbol = "zeltra_batch_load_picture_v3";
inline constexpr const char* kSuggestFacePairsSymbol = "zeltra_batch_suggest_face_pairs_v3";
using FaceLinesFn = ModuleStatus (*)(const FaceLinesRequest& request,
                                     std::vector<std::vector<PairValues>>& lines);
inline constexpr const char* kFaceLinesSymbol = "zeltra_batch_face_lines_v2";

// Inside a module: runs `step`, turning what it throws into a status.
// Throwing ModuleStop (from a wrapped callback) gives Cancelled.
struct ModuleStop {};
template <class Step>
ModuleStatus ModuleCall(const Step& step) noexcept {
    try {
        step();
        return {};
    } catch (const ModuleStop&) {
        return {ModuleStatus::Code::Cancelled, {}};
    } catch (const std::bad_alloc&) {
        return {ModuleStatus::Code::OutOfMemory, "out of memory"};
    } catch (const std::exception& e) {
        return {ModuleStatus::Code::Failed, e.what()};
    } catch (...) {
        return {ModuleStatus::Code::Failed, "an unknown failure"};
    }
}

// In the tool: a module's status as the exception the tool's own code would
// have thrown (Error, std::bad_alloc, Cancelled); nothing for Ok.
void ThrowModuleStatus(const ModuleStatus& status);

// The pairs from faces of every step of a sequence through the pictures
// (faces::SuggestSequencePairs), the landmark model loaded and each face
// found once.
struct SequenceFacesRequest {
    std::vector<const MemoryStream*> pictures;
    std::vector<std::string> names;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::function<bool(int)> loadProgress;
    std::function<bool(int)> findProgress;
    // Told, in a line of words, of a step between faces of very different
    // sizes.
    std::function<void(const std::string&)> note;
    // The face search's threads (0: as many as the processor runs).
    unsigned threads = 0;
};
using SequenceFacePairsFn = ModuleStatus (*)(const SequenceFacesRequest& request,
                                             std::vector<std::vector<PairValues>>& steps);
inline constexpr const char* kSequenceFacePairsSymbol = "zeltra_batch_sequence_face_pairs_v3";

// The 68 landmarks of the largest face of each picture (width x height
// pixels, the project's buffers), none where a picture has no face.
struct LandmarksRequest {
    std::vector<const MemoryStream*> pictures;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::function<bool(int)> loadProgress;  // the landmark model
    // The face search's threads (0: as many as the processor runs).
    unsigned threads = 0;
};
using Landmarks = std::optional<std::vector<souradnice>>;
using FindLandmarksFn = ModuleStatus (*)(const LandmarksRequest& request,
                                         std::vector<Landmarks>& out);
inline constexpr const char* kFindLandmarksSymbol = "zeltra_batch_find_landmarks_v2";

// The end picture laid by its face onto the start picture's face
// (faces::FitByFaces); the pictures (canonical BMP buffers) keep their own
// sizes. Faces chosen, progress and notes as in FacePairsRequest.
struct FaceFitRequest {
    const MemoryStream* start = nullptr;
    std::int32_t startWidth = 0;
    std::int32_t startHeight = 0;
    const MemoryStream* end = nullptr;
    std::int32_t endWidth = 0;
    std::int32_t endHeight = 0;
    std::string startName;
    std::string endName;
    int startFace = 0;
    int endFace = 0;
    std::function<bool(int)> loadProgress;
    std::function<bool(int)> findProgress;
    std::function<void(const std::string&)> note;
    unsigned threads = 0;
};
using FitByFacesFn = ModuleStatus (*)(const FaceFitRequest& request, Similarity& startToEnd);
inline constexpr const char* kFitByFacesSymbol = "zeltra_batch_fit_by_faces_v1";

// The job's video through the video module, as the job's FrameSink (library
// messages quieted). Throws Error("Cannot write video <path>: ...") when the
// module cannot be loaded, and what the encoder refuses as Error.
std::unique_ptr<FrameSink> OpenVideoThroughModule(const MorphJob& job);

// LoadPicture through the picture module, its warning (if any) in
// `warning`. Throws Error("Cannot load picture <path>: ...") when the module
// cannot be loaded, and whatever LoadPicture refuses, as Error.
MemoryStream LoadPictureThroughModule(const std::string& path, std::string& warning);
// The same keeping the picture's alpha picture in `alpha` (nullopt: opaque).
MemoryStream LoadPictureThroughModule(const std::string& path, std::string& warning,
                                      std::optional<MemoryStream>& alpha);

// The pairs suggested from the largest face of each picture, through the face
// module (the landmark model named by $ZELTRA_FACE_MODEL or dlib's), put in
// front of `head`; returns how many. Throws Error when the tool was built
// without face detection ("... built without face detection") or the module
// cannot be loaded, and the face layer's errors: the model cannot be loaded,
// no face in a picture (naming which; `head` is unchanged then); Cancelled
// when a progress callback said to stop.
int SuggestFacePairsThroughModule(const FacePairsRequest& request, RadaVektoru*& head);

// The face lines of every picture (faces::FaceLines), through the face
// module, one list per picture in the pictures' order. Throws as
// SuggestFacePairsThroughModule does; a picture without a face is named
// ("No face found in <name>").
std::vector<std::vector<PairValues>> FaceLinesThroughModule(const FaceLinesRequest& request);

// The pairs of each step of a sequence through the face module. Throws as
// SuggestFacePairsThroughModule does.
std::vector<std::vector<PairValues>> SequenceFacePairsThroughModule(
    const SequenceFacesRequest& request);

// The map from the start picture's pixels to the end picture's that lays
// the end face onto the start face, through the face module. Throws as
// SuggestFacePairsThroughModule does.
Similarity FitByFacesThroughModule(const FaceFitRequest& request);

// The landmarks of each picture through the face module, in the order of
// the request's pictures. Throws Error as SuggestFacePairsThroughModule
// (`context` begins its messages).
std::vector<Landmarks> FindLandmarksThroughModule(const LandmarksRequest& request,
                                                  const std::string& context);

}  // namespace zeltra::cli
