#pragma once
// The batch tool's heavy libraries in modules of their own, loaded only when
// a run needs them: FFmpeg's libraries (with their codecs, over 150 shared
// objects) and Qt Gui with the picture decoders take longer to load than a
// small morph takes to compute. A BMP-to-BMP run loads neither.

#include <cstdint>
#include <memory>
#include <string>

#include "model/memorystream.h"
#include "model/outputsettings.h"

namespace zeltra::cli {

// A video being written; see video::VideoSequence.
class VideoOutput {
public:
    virtual ~VideoOutput() = default;
    virtual void AddFrame(const std::uint8_t* pixels) = 0;
    virtual void Finish() = 0;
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
using LoadPictureFn = void (*)(const std::string& path, MemoryStream& out);
// Named anew whenever OpenVideoFn changes, so that a module of another
// version is refused rather than called wrongly.
inline constexpr const char* kOpenVideoSymbol = "zeltra_batch_open_video_v2";
inline constexpr const char* kLoadPictureSymbol = "zeltra_batch_load_picture";

// Opens the video through the video module (video::VideoSequence, library
// messages quieted). Throws Error("Cannot write video <path>: ...") when the
// module cannot be loaded, and whatever the encoder throws.
std::unique_ptr<VideoOutput> OpenVideoOutput(const std::string& path, std::int32_t width,
                                             std::int32_t height, int fps, bool bounce);
std::unique_ptr<VideoOutput> OpenVideoOutput(const std::string& path, std::int32_t width,
                                             std::int32_t height, const VideoChoices& choices);

// LoadPicture through the picture module. Throws Error("Cannot load picture
// <path>: ...") when the module cannot be loaded, and whatever LoadPicture
// throws.
MemoryStream LoadPictureThroughModule(const std::string& path);

}  // namespace zeltra::cli
