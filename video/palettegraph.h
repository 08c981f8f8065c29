#pragma once
// FFmpeg's filter graph that turns true-colour frames into paletted ones with
// one palette for the whole sequence: palettegen counts the colours of every
// frame, paletteuse then maps each frame to that palette without dithering,
// so flat areas stay flat. The palette exists only when the last frame is in,
// so the graph keeps every frame until Close.

#include <string>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

struct AVFilterGraph;
struct AVFilterContext;

namespace zeltra::video {

class PaletteGraph {
public:
    // For bgr24 frames of width x height with timestamps in `timeBase`.
    // Throws Error naming `path` (the file the frames are for).
    PaletteGraph(const std::string& path, int width, int height, AVRational timeBase);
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
