/*
 * Chooses the video format from the path's text alone, without opening the file, by matching its
 * last dotted suffix.
 */
#include "model/videoformat.h"

#include <algorithm>
#include <cctype>

#include "model/error.h"

namespace zeltra {

VideoFormat FormatFromPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    std::string ext;
    // A dot before the last slash belongs to a folder: "a.mp4/out" has no extension and is
    // refused.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        ext = path.substr(dot);
    // ext keeps its original spelling for the error message.
    std::string lower = ext;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == ".mp4") return VideoFormat::Mp4;
    if (lower == ".webm") return VideoFormat::WebM;
    if (lower == ".gif") return VideoFormat::Gif;
    throw Error("Cannot write video " + path + ": unknown video format " +
                (ext.empty() ? std::string("(no extension)") : "\"" + ext + "\"") +
                "; use .mp4, .webm or .gif");
}

}  // namespace zeltra
