/*
 * Runs frames through an FFmpeg graph that splits each one, computes a palette from one copy and
 * maps the other onto it. The constructor builds and configures the whole graph, so a constructed
 * object is ready for Push. Callers push frames, pull whatever is ready, then call Close once and
 * pull until nothing is left. Every FFmpeg error ends in fail, which throws with the output path
 * in the message.
 */
#include "video/palettegraph.h"

#include <cstdint>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
}

#include "model/error.h"

namespace zeltra::video {

namespace {

// Both graph ends of a parse, freed however it ends.
struct InOut {
    AVFilterInOut* list = avfilter_inout_alloc();
    ~InOut() { avfilter_inout_free(&list); }
};

}  // namespace

PaletteGraph::PaletteGraph(const std::string& path, int width, int height, AVRational timeBase,
                           Dither dither, bool alpha)
    : path_(path) {
    graph_ = avfilter_graph_alloc();
    if (graph_ == nullptr) fail("cannot make the palette filters", AVERROR(ENOMEM));
    // The source gets no format from a frame at this point, so it is spelled out here: 640 x 480
    // at 1/25 gives "video_size=640x480:pix_fmt=...:time_base=1/25:pixel_aspect=1/1", with the
    // pixel format as its enum number.
    const std::string args =
        "video_size=" + std::to_string(width) + "x" + std::to_string(height) +
        ":pix_fmt=" + std::to_string(alpha ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24) +
        ":time_base=" + std::to_string(timeBase.num) + "/" + std::to_string(timeBase.den) +
        ":pixel_aspect=1/1";
    const AVFilter* buffer = avfilter_get_by_name("buffer");
    const AVFilter* buffersink = avfilter_get_by_name("buffersink");
    if (buffer == nullptr || buffersink == nullptr)
        fail("this FFmpeg has no buffer filters", AVERROR_FILTER_NOT_FOUND);
    // The graph owns both end filters; source_ and sink_ only borrow them and die with graph_.
    int ret = avfilter_graph_create_filter(&source_, buffer, "in", args.c_str(), nullptr, graph_);
    if (ret < 0) fail("cannot make the palette filters", ret);
    ret = avfilter_graph_create_filter(&sink_, buffersink, "out", nullptr, nullptr, graph_);
    if (ret < 0) fail("cannot make the palette filters", ret);
    const AVPixelFormat paletted = AV_PIX_FMT_PAL8;
    // Restricts the sink to pal8 and must precede avfilter_graph_config, which negotiates formats.
    // The option sits in the filter's private context, hence the search through children.
    ret = av_opt_set_bin(sink_, "pix_fmts", reinterpret_cast<const std::uint8_t*>(&paletted),
                         static_cast<int>(sizeof paletted), AV_OPT_SEARCH_CHILDREN);
    if (ret < 0) fail("cannot make the palette filters", ret);

    InOut outputs, inputs;
    if (outputs.list == nullptr || inputs.list == nullptr)
        fail("cannot make the palette filters", AVERROR(ENOMEM));
    // Names are seen from the parsed chain's outside: the source's output feeds the chain's open
    // input, "in" by default. av_strdup is needed because avfilter_inout_free releases the name
    // with FFmpeg's allocator.
    outputs.list->name = av_strdup("in");
    outputs.list->filter_ctx = source_;
    inputs.list->name = av_strdup("out");
    inputs.list->filter_ctx = sink_;
    // All 256 entries hold colours (none kept for transparency), counted
    // from each frame alone. An ordered dither of a coarse scale keeps runs
    // that compress; error diffusion is finer and bigger.
    const char* spread = dither == Dither::Bayer    ? "bayer:bayer_scale=5"
                         : dither == Dither::Sierra ? "sierra2_4a"
                                                    : "none";
    // With alpha one entry is kept for the transparent pixels.
    const std::string filters =
        std::string("split[a][b];") + "[a]palettegen=reserve_transparent=" + (alpha ? "1" : "0") +
        ":stats_mode=single[p];" + "[b][p]paletteuse=new=1:dither=" + spread +
        (alpha ? ":alpha_threshold=" + std::to_string(kGifAlphaThreshold) : std::string());
    // The parser takes over entries it links and updates both lists, so InOut frees only what
    // remains.
    ret = avfilter_graph_parse_ptr(graph_, filters.c_str(), &inputs.list, &outputs.list, nullptr);
    if (ret < 0) fail("this FFmpeg lacks the palettegen or paletteuse filter", ret);
    ret = avfilter_graph_config(graph_, nullptr);
    if (ret < 0) fail("cannot set up the palette filters", ret);
}

PaletteGraph::~PaletteGraph() { avfilter_graph_free(&graph_); }

void PaletteGraph::fail(const std::string& what, int error) const {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    throw Error("Cannot write video " + path_ + ": " + what + " (" + text + ")");
}

void PaletteGraph::Push(AVFrame* frame) {
    // Without KEEP_REF the source would take the caller's reference and leave the frame blank.
    const int ret = av_buffersrc_add_frame_flags(source_, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
    if (ret < 0) fail("the palette filters refused a frame", ret);
}

void PaletteGraph::Close() {
    // A null frame marks the end of the stream.
    const int ret = av_buffersrc_add_frame_flags(source_, nullptr, 0);
    if (ret < 0) fail("the palette filters could not end", ret);
}

bool PaletteGraph::Pull(AVFrame* out) {
    const int ret = av_buffersink_get_frame(sink_, out);
    // EAGAIN means more input is needed, EOF that the graph is drained; both return false, so the
    // caller tells them apart by whether it has called Close.
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return false;
    if (ret < 0) fail("the palette filters failed", ret);
    return true;
}

AVRational PaletteGraph::TimeBase() const { return av_buffersink_get_time_base(sink_); }

}  // namespace zeltra::video
