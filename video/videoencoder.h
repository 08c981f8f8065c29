#pragma once
// Encoding a sequence of frames into a video or GIF file with FFmpeg's
// libraries. Frames are pictures of our image buffers: 24-bit BGR rows of
// exactly 3 * width bytes, the bottom row first.
//
// The file is written unseen (see PendingFile) and appears under its name
// only when Finish succeeds: an encoder destroyed before that (an error, a
// cancelled morph) leaves no file and an old file of that name untouched.
// Every failure throws Error naming the file and the reason. AddFrame takes
// about the time one frame costs to encode, so a caller can report progress
// per frame; with a GIF most of the work waits for Finish, which needs all
// frames for the one palette.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/outputsettings.h"
#include "video/videoformat.h"

namespace zeltra::video {

struct VideoSettings {
    int fps = kDefaultFps;  // frames per second, 1 to 1000
    // The constant-quality factor of H.264 and VP9 (1 best .. 51 smallest);
    // 0: 20 for H.264, 31 for VP9. GIFs ignore it.
    int quality = 0;
    // How a GIF spreads each frame's colours over its palette.
    Dither dither = Dither::None;
    // The frames come with their alpha (AddFrame's second argument): a WebM
    // keeps it (VP9 with alpha, yuva420p), a GIF makes the pixels under
    // kGifAlphaThreshold (palettegraph.h) transparent; an MP4 (H.264) has no alpha and shows
    // the colours alone.
    bool alpha = false;
};

class VideoEncoder {
public:
    // Opens `path` for frames of width x height pixels (each 1 to 65536), in
    // the format its extension names (FormatFromPath). Throws Error when the
    // extension is unknown, the file cannot be created, the encoder is
    // missing from this FFmpeg or refuses the size or frame rate.
    VideoEncoder(const std::string& path, std::int32_t width, std::int32_t height,
                 const VideoSettings& settings = {});
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Appends a frame of width x height pixels, shown for 1 / fps seconds.
    // After a failure the encoder takes nothing more.
    void AddFrame(const std::uint8_t* pixels);
    // The same with its alpha picture's pixels (laid out like `pixels`, each
    // channel the alpha; null: opaque), kept where the settings ask for alpha
    // and the format has it.
    void AddFrame(const std::uint8_t* pixels, const std::uint8_t* alpha);
    // Whether the file keeps the frames' alpha.
    bool KeepsAlpha() const;
    // Encodes what is pending, completes the file and puts it under its
    // name. Throws Error when no frame was added or writing fails.
    // `checkpoint`, when given, is called between the steps of the work
    // left (a GIF's palette and frames take seconds): what it throws
    // abandons the file, as any failure does.
    void Finish(const std::function<void()>& checkpoint = {});

    std::int64_t Frames() const;
    VideoFormat Format() const;
    // The size of the pictures in the file. H.264 in yuv420p needs even
    // sides: an odd side of an mp4 grows by one, the new column or row a
    // copy of the picture's last one (edge replication), so nothing of the
    // picture is lost or scaled. WebM and GIF keep the size.
    std::int32_t EncodedWidth() const;
    std::int32_t EncodedHeight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Keeps FFmpeg's own messages on standard error to errors (the encoders
// print statistics otherwise); they are not needed, as failures are thrown.
void QuietLibraryMessages();

}  // namespace zeltra::video
