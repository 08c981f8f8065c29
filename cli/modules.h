#pragma once
// The batch tool's heavy libraries in modules of their own, loaded only when
// a run needs them: FFmpeg's libraries (with their codecs, over 150 shared
// objects) and Qt Gui with the picture decoders take longer to load than a
// small morph takes to compute. A BMP-to-BMP run loads neither.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/memorystream.h"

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

// What each module exports, by the names below.
using OpenVideoFn = VideoOutput* (*)(const std::string& path, std::int32_t width,
                                     std::int32_t height, int fps, bool bounce);
using LoadPictureFn = void (*)(const std::string& path, MemoryStream& out, std::string& warning);
inline constexpr const char* kOpenVideoSymbol = "zeltra_batch_open_video";
inline constexpr const char* kLoadPictureSymbol = "zeltra_batch_load_picture";

// Opens the video through the video module (video::VideoSequence, library
// messages quieted). Throws Error("Cannot write video <path>: ...") when the
// module cannot be loaded, and whatever the encoder throws.
std::unique_ptr<VideoOutput> OpenVideoOutput(const std::string& path, std::int32_t width,
                                             std::int32_t height, int fps, bool bounce);

// LoadPicture through the picture module, its warning (if any) in
// `warning`. Throws Error("Cannot load picture <path>: ...") when the module
// cannot be loaded, and whatever LoadPicture throws.
MemoryStream LoadPictureThroughModule(const std::string& path, std::string& warning);

}  // namespace zeltra::cli
