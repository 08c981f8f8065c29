#pragma once
// FFmpeg's filter graph that turns true-colour frames into paletted ones,
// each frame with a palette of its own (a morph's colours move from one
// picture's to the other's, so one palette for all frames fits none of them
// well: skin came out speckled), dithered as asked.

#include <string>

#include "model/outputsettings.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

struct AVFilterGraph;
struct AVFilterContext;

namespace zeltra::video {

// A GIF pixel whose alpha is below this is transparent.
inline constexpr int kGifAlphaThreshold = 128;

class PaletteGraph {
public:
    // For bgr24 frames of width x height with timestamps in `timeBase`
    // (bgra with `alpha`: each palette then keeps one entry for the pixels
    // whose alpha is under kGifAlphaThreshold, transparent).
    // Throws Error naming `path` (the file the frames are for).
    PaletteGraph(const std::string& path, int width, int height, AVRational timeBase,
                 Dither dither = Dither::None, bool alpha = false);
    ~PaletteGraph();
    PaletteGraph(const PaletteGraph&) = delete;
    PaletteGraph& operator=(const PaletteGraph&) = delete;

    // Hands a frame in; the graph takes its own reference.
    void Push(AVFrame* frame);
    // No more frames: the palette can now be made.
    void Close();
    // Puts the next paletted (pal8) frame into `out`; false when none is
    // ready (before Close) or all have come out.
    bool Pull(AVFrame* out);
    AVRational TimeBase() const;

private:
    [[noreturn]] void fail(const std::string& what, int error) const;

    std::string path_;
    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
};

}  // namespace zeltra::video
