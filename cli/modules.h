#pragma once
// The batch tool's heavy libraries in modules of their own, loaded only when
// a run needs them: FFmpeg's libraries (with their codecs, over 150 shared
// objects) and Qt Gui with the picture decoders take longer to load than a
// small morph takes to compute. A BMP-to-BMP run loads neither.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/memorystream.h"
#include "model/outputsettings.h"
#include "model/radavektoru.h"
#include "model/souradnice.h"

namespace zeltra::cli {

// A video being written; see video::VideoSequence.
class VideoOutput {
public:
    virtual ~VideoOutput() = default;
    virtual void AddFrame(const std::uint8_t* pixels) = 0;
    // `checkpoint` is called between steps of the remaining work; what it
    // throws abandons the file.
    virtual void Finish(const std::function<void()>& checkpoint) = 0;
};

// Line pairs suggested from the faces of two pictures of width x height
// pixels (the project's buffers); the names are used in messages. Each
// progress callback goes from 0 to 100 and may throw to stop.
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
    std::function<void(int)> loadProgress;  // the landmark model
    std::function<void(int)> findProgress;  // the faces
    // Told, in a line of words, which face was taken where a picture has
    // several.
    std::function<void(const std::string&)> note;
};

// How a video is written.
struct VideoChoices {
    int fps = 25;
    bool bounce = false;
    int quality = 0;  // 0: the format's default
    Dither dither = Dither::None;
};

// What each module exports, by the names below.
using OpenVideoFn = VideoOutput* (*)(const std::string& path, std::int32_t width,
                                     std::int32_t height, const VideoChoices& choices);
using LoadPictureFn = void (*)(const std::string& path, MemoryStream& out, std::string& warning);
// Named anew whenever OpenVideoFn changes, so that a module of another
// version is refused rather than called wrongly.
inline constexpr const char* kOpenVideoSymbol = "zeltra_batch_open_video_v2";
inline constexpr const char* kLoadPictureSymbol = "zeltra_batch_load_picture";
using SuggestFacePairsFn = int (*)(const FacePairsRequest& request, RadaVektoru*& head);
inline constexpr const char* kSuggestFacePairsSymbol = "zeltra_batch_suggest_face_pairs";

// The 68 landmarks of the largest face of each picture (width x height
// pixels, the project's buffers), none where a picture has no face.
struct LandmarksRequest {
    std::vector<const MemoryStream*> pictures;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::function<void(int)> loadProgress;  // the landmark model
};
using Landmarks = std::optional<std::vector<souradnice>>;
using FindLandmarksFn = void (*)(const LandmarksRequest& request, std::vector<Landmarks>& out);
inline constexpr const char* kFindLandmarksSymbol = "zeltra_batch_find_landmarks";

// Opens the video through the video module (video::VideoSequence, library
// messages quieted). Throws Error("Cannot write video <path>: ...") when the
// module cannot be loaded, and whatever the encoder throws.
std::unique_ptr<VideoOutput> OpenVideoOutput(const std::string& path, std::int32_t width,
                                             std::int32_t height, int fps, bool bounce);
std::unique_ptr<VideoOutput> OpenVideoOutput(const std::string& path, std::int32_t width,
                                             std::int32_t height, const VideoChoices& choices);

// LoadPicture through the picture module, its warning (if any) in
// `warning`. Throws Error("Cannot load picture <path>: ...") when the module
// cannot be loaded, and whatever LoadPicture throws.
MemoryStream LoadPictureThroughModule(const std::string& path, std::string& warning);

// The pairs suggested from the largest face of each picture, through the face
// module (the landmark model named by $ZELTRA_FACE_MODEL or dlib's), put in
// front of `head`; returns how many. Throws Error when the tool was built
// without face detection ("... built without face detection") or the module
// cannot be loaded, and the face layer's errors: the model cannot be loaded,
// no face in a picture (naming which; `head` is unchanged then).
int SuggestFacePairsThroughModule(const FacePairsRequest& request, RadaVektoru*& head);

// The landmarks of each picture through the face module, in the order of
// the request's pictures. Throws Error as SuggestFacePairsThroughModule
// (`context` begins its messages).
std::vector<Landmarks> FindLandmarksThroughModule(const LandmarksRequest& request,
                                                  const std::string& context);

}  // namespace zeltra::cli
