#pragma once
// The kinds of video the encoder writes, told by the file name's extension.

#include <string>

namespace zeltra {

enum class VideoFormat {
    Mp4,   // .mp4: H.264 (libx264), yuv420p; odd sides padded to even
    WebM,  // .webm: VP9 (libvpx-vp9), yuv420p
    Gif,   // .gif: one palette for the whole sequence, no dithering
};

// The format of `path` by its extension (any letter case). Throws
// Error("Cannot write video <path>: unknown video format ...") for others.
VideoFormat FormatFromPath(const std::string& path);

}  // namespace zeltra
