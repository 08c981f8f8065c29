#include "video/videoencoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include "model/error.h"
#include "video/palettegraph.h"
#include "video/pendingfile.h"
#include "video/x264memory.h"

namespace zeltra::video {

namespace {

// At this side a BGR row is 3 * 65536 = 196608 bytes, which fits the int used for strides; the
// size of a whole picture needs std::size_t.
constexpr std::int32_t kMaxSide = 65536;
constexpr int kMaxFps = 1000;
constexpr int kIoBufferSize = 1 << 16;

struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
// Frees the muxer but not its pb, which belongs to the separate io pointer.
struct MuxerFree {
    void operator()(AVFormatContext* f) const { avformat_free_context(f); }
};
// The buffer is freed through the context, since libavformat may have replaced the one it was
// given, and avio_context_free does not free it.
struct IoFree {
    void operator()(AVIOContext* io) const {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

struct Codec {
    const char* muxer;
    const char* encoder;
    AVPixelFormat pixels;  // what the encoder is given
};

Codec codecOf(VideoFormat format) {
    switch (format) {
        case VideoFormat::Mp4:
            return {"mp4", "libx264", AV_PIX_FMT_YUV420P};
        case VideoFormat::WebM:
            return {"webm", "libvpx-vp9", AV_PIX_FMT_YUV420P};
        case VideoFormat::Gif:
            return {"gif", "gif", AV_PIX_FMT_PAL8};
    }
    // Reached only by a value outside the enumeration.
    return {"mp4", "libx264", AV_PIX_FMT_YUV420P};
}

std::string libraryText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// The largest side each encoder takes: libx264 and libvpx-vp9 refuse more
// than 16384 (with a message about the settings or memory that tells the
// user nothing), a GIF's screen has 16 bits a side.
std::int32_t maxSideOf(VideoFormat format) { return format == VideoFormat::Gif ? 65535 : 16384; }

const char* nameOf(VideoFormat format) {
    switch (format) {
        case VideoFormat::Mp4:
            return "an .mp4 (H.264)";
        case VideoFormat::WebM:
            return "a .webm (VP9)";
        case VideoFormat::Gif:
            break;
    }
    return "a .gif";
}

// The path, once the picture size and the frame rate are known to be in range.
const std::string& validated(const std::string& path, VideoFormat format, std::int32_t w,
                             std::int32_t h, int fps) {
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        throw Error("Cannot write video " + path + ": a picture of " + std::to_string(w) + " x " +
                    std::to_string(h) + " pixels is out of range");
    if (w > maxSideOf(format) || h > maxSideOf(format))
        throw Error("Cannot write video " + path + ": " + nameOf(format) +
                    " takes pictures of at most " + std::to_string(maxSideOf(format)) +
                    " pixels a side, not " + std::to_string(w) + " x " + std::to_string(h));
    if (fps < 1 || fps > kMaxFps)
        throw Error("Cannot write video " + path + ": a frame rate of " + std::to_string(fps) +
                    " frames per second is out of range (1 to " + std::to_string(kMaxFps) + ")");
    return path;
}

}  // namespace

struct VideoEncoder::Impl {
    Impl(const std::string& p, std::int32_t w, std::int32_t h, const VideoSettings& settings);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    [[noreturn]] void fail(const std::string& what) const {
        throw Error("Cannot write video " + path + ": " + what);
    }
    // Throws for a negative result of the library; a failed write of our
    // own file tells its own reason.
    void check(int ret, const char* what) const {
        if (ret >= 0) return;
        if (!writeError.empty()) throw Error(writeError);
        if (ret == AVERROR(ENOMEM)) fail("out of memory");
        fail(std::string(what) + " (" + libraryText(ret) + ")");
    }
    void open(const VideoSettings& settings);
    void encode(AVFrame* f);
    void drainPalette();
    void restoreBackground();
    void fillPadded(const std::uint8_t* pixels, const std::uint8_t* alpha);

    static int writeBytes(void* opaque, std::uint8_t* bytes, int n);
    static std::int64_t seekBytes(void* opaque, std::int64_t offset, int whence);

    std::string path;
    VideoFormat format;
    std::int32_t width, height, encodedWidth, encodedHeight;
    PendingFile file;
    std::string writeError;
    std::unique_ptr<AVIOContext, IoFree> io;
    std::unique_ptr<AVFormatContext, MuxerFree> muxer;
    std::unique_ptr<AVCodecContext, CodecFree> codec;
    AVStream* stream = nullptr;
    std::unique_ptr<AVFrame, FrameFree> frame;     // what AddFrame fills
    std::unique_ptr<AVFrame, FrameFree> paletted;  // what comes out of the palette
    std::unique_ptr<AVPacket, PacketFree> packet;
    std::unique_ptr<SwsContext, ScalerFree> scaler;
    std::optional<PaletteGraph> palette;
    std::vector<std::uint8_t> padded;  // top-down BGR (BGRA with alpha), encoded size
    bool alpha = false;                // the frames' alpha is kept (WebM, GIF)
    int bytesPerPixel = 3;
    std::int64_t frames = 0;
    bool stopped = false;  // failed or finished
    bool headerWritten = false;
    bool trailerWritten = false;
};

VideoEncoder::Impl::Impl(const std::string& p, std::int32_t w, std::int32_t h,
                         const VideoSettings& settings)
    : path(p),
      format(FormatFromPath(p)),
      width(w),
      height(h),
      encodedWidth(format == VideoFormat::Mp4 ? w + (w & 1) : w),
      encodedHeight(format == VideoFormat::Mp4 ? h + (h & 1) : h),
      file(validated(p, format, w, h, settings.fps)),
      alpha(settings.alpha && format != VideoFormat::Mp4),
      bytesPerPixel(alpha ? 4 : 3) {
    open(settings);
}

// Called from C code, which an exception must not cross. The Error's text is kept for check and
// the library gets a plain I/O error; the first text wins, as later failures may only follow from
// it.
int VideoEncoder::Impl::writeBytes(void* opaque, std::uint8_t* bytes, int n) {
    auto* self = static_cast<Impl*>(opaque);
    try {
        self->file.Write(bytes, static_cast<std::size_t>(n));
        return n;
    } catch (const Error& e) {
        if (self->writeError.empty()) self->writeError = e.what();
        return AVERROR(EIO);
    }
}

std::int64_t VideoEncoder::Impl::seekBytes(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<Impl*>(opaque);
    const auto size = static_cast<std::int64_t>(self->file.Size());
    std::int64_t base = 0;
    // AVSEEK_FORCE is a flag that may be combined with any of the modes, so it is masked out
    // first.
    switch (whence & ~AVSEEK_FORCE) {
        // A question for the size only: the position must not move.
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = static_cast<std::int64_t>(self->file.Position());
            break;
        case SEEK_END:
            base = size;
            break;
        default:
            return AVERROR(EINVAL);
    }
    // Tested before adding, so the sum can neither go below zero nor overflow. With a size of 100
    // and SEEK_END, -100 gives position 0 and -101 is refused.
    if (offset < -base || offset > std::numeric_limits<std::int64_t>::max() - base)
        return AVERROR(EINVAL);
    self->file.SetPosition(static_cast<std::uint64_t>(base + offset));
    return base + offset;
}

void VideoEncoder::Impl::open(const VideoSettings& settings) {
    const Codec c = codecOf(format);
    const AVCodec* encoder = avcodec_find_encoder_by_name(c.encoder);
    if (encoder == nullptr) fail(std::string("this FFmpeg has no ") + c.encoder + " encoder");

    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
    if (buffer == nullptr) throw std::bad_alloc();
    io.reset(avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, &Impl::writeBytes,
                                &Impl::seekBytes));
    if (!io) {
        av_free(buffer);
        throw std::bad_alloc();
    }
    AVFormatContext* m = nullptr;
    check(avformat_alloc_output_context2(&m, nullptr, c.muxer, nullptr), "no muxer");
    muxer.reset(m);
    muxer->pb = io.get();
    muxer->flags |= AVFMT_FLAG_CUSTOM_IO;

    const AVRational frameTime{1, settings.fps};
    if (format == VideoFormat::Gif)
        palette.emplace(path, width, height, frameTime, settings.dither, alpha);
    // VP9 keeps an alpha plane beside the colours.
    const AVPixelFormat encoded =
        alpha && c.pixels == AV_PIX_FMT_YUV420P ? AV_PIX_FMT_YUVA420P : c.pixels;

    codec.reset(avcodec_alloc_context3(encoder));
    if (!codec) throw std::bad_alloc();
    codec->width = encodedWidth;
    codec->height = encodedHeight;
    codec->pix_fmt = encoded;
    codec->time_base = palette ? palette->TimeBase() : frameTime;
    codec->framerate = AVRational{settings.fps, 1};
    codec->sample_aspect_ratio = AVRational{1, 1};
    if (c.pixels == AV_PIX_FMT_YUV420P) {
        // What swscale's conversion below computes: BT.601, limited range.
        codec->colorspace = AVCOL_SPC_SMPTE170M;
        codec->color_range = AVCOL_RANGE_MPEG;
    }
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (format == VideoFormat::WebM) {
        // Constant quality; libvpx's default is a low fixed bit rate.
        codec->bit_rate = 0;
        av_dict_set(&options, "crf",
                    std::to_string(settings.quality > 0 ? settings.quality : 31).c_str(), 0);
        av_dict_set(&options, "deadline", "good", 0);
        av_dict_set(&options, "cpu-used", "4", 0);
        av_dict_set(&options, "row-mt", "1", 0);
    }
    if (format == VideoFormat::Gif)
        // Each frame has a palette of its own, so the same index in two
        // frames may be two colours: the encoder must not keep the previous
        // frame's pixels where the indices agree.
        av_dict_set(&options, "gifflags", "-offsetting-transdiff", 0);
    if (format == VideoFormat::Mp4) {
        // Constant quality, a little above libx264's own default of 23: a
        // morph's fine detail (hair, skin) kept.
        av_dict_set(&options, "crf",
                    std::to_string(settings.quality > 0 ? settings.quality : 20).c_str(), 0);
        // Big pictures: the frames libx264 holds kept within a budget.
        if (const auto bound = BoundX264Memory(encodedWidth, encodedHeight, X264Processors())) {
            av_dict_set(&options, "threads", std::to_string(bound->threads).c_str(), 0);
            av_dict_set(&options, "rc-lookahead", std::to_string(bound->lookahead).c_str(), 0);
        }
    }
    // An external encoder that runs out of memory reports only that it
    // failed; the allocator's errno tells why.
    errno = 0;
    int opened = avcodec_open2(codec.get(), encoder, &options);
    if (opened < 0 && errno == ENOMEM) opened = AVERROR(ENOMEM);
    av_dict_free(&options);
    check(opened, (std::string("the ") + c.encoder + " encoder refused the settings").c_str());

    stream = avformat_new_stream(muxer.get(), nullptr);
    if (stream == nullptr) throw std::bad_alloc();
    check(avcodec_parameters_from_context(stream->codecpar, codec.get()), "no stream parameters");
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = codec->framerate;
    check(avformat_write_header(muxer.get(), nullptr), "cannot start the file");
    headerWritten = true;

    frame.reset(av_frame_alloc());
    paletted.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!frame || !paletted || !packet) throw std::bad_alloc();
    const AVPixelFormat given = alpha ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
    frame->format = palette ? given : encoded;
    frame->width = palette ? width : encodedWidth;
    frame->height = palette ? height : encodedHeight;
    check(av_frame_get_buffer(frame.get(), 0), "no frame memory");
    if (!palette) {
        scaler.reset(sws_getContext(encodedWidth, encodedHeight, given, encodedWidth, encodedHeight,
                                    encoded, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr,
                                    nullptr));
        if (!scaler)
            fail(alpha ? "no colour conversion to yuva420p" : "no colour conversion to yuv420p");
        padded.resize(static_cast<std::size_t>(bytesPerPixel) *
                      static_cast<std::size_t>(encodedWidth) *
                      static_cast<std::size_t>(encodedHeight));
    } else if (alpha) {
        padded.resize(std::size_t{4} * static_cast<std::size_t>(width) *
                      static_cast<std::size_t>(height));
    }
}

void VideoEncoder::Impl::encode(AVFrame* f) {
    check(avcodec_send_frame(codec.get(), f), "the encoder refused a frame");
    for (;;) {
        const int ret = avcodec_receive_packet(codec.get(), packet.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return;
        check(ret, "the encoder failed");
        packet->stream_index = stream->index;
        if (palette && alpha) restoreBackground();
        // Every frame stands for one frame time, the last one included.
        if (packet->duration == 0) packet->duration = 1;
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        check(av_interleaved_write_frame(muxer.get(), packet.get()), "cannot write a frame");
    }
}

// A GIF frame is drawn over the one before: its transparent pixels would
// show that frame. Each frame of a transparent GIF is therefore disposed of
// to the (transparent) background before the next is drawn, the disposal
// method in its graphic control extension.
void VideoEncoder::Impl::restoreBackground() {
    check(av_packet_make_writable(packet.get()), "no packet memory");
    std::uint8_t* d = packet->data;
    const auto size = static_cast<std::size_t>(packet->size);
    // The first frame's packet starts with the file's header and its colour
    // table; the extension comes next, before the picture's own data.
    std::size_t at = 0;
    if (size >= 13 && std::memcmp(d, "GIF", 3) == 0) {
        at = 13;
        if ((d[10] & 0x80) != 0) at += std::size_t{3} << ((d[10] & 7) + 1);
    }
    if (at + 3 < size && d[at] == 0x21 && d[at + 1] == 0xF9 && d[at + 2] == 0x04)
        d[at + 3] = static_cast<std::uint8_t>((d[at + 3] & ~0x1C) | (2 << 2));
}

// Until the graph is closed Pull finds nothing, so the call in AddFrame normally writes no frame;
// the call in Finish brings out the whole sequence.
void VideoEncoder::Impl::drainPalette() {
    while (palette->Pull(paletted.get())) {
        encode(paletted.get());
        av_frame_unref(paletted.get());
    }
}

// Our bottom-up rows as top-down rows of the encoded size, an added column or
// row repeating the last one; with alpha each pixel gets its alpha as a
// fourth byte (255 where there is none).
void VideoEncoder::Impl::fillPadded(const std::uint8_t* pixels, const std::uint8_t* alphaPixels) {
    const std::size_t row = std::size_t{3} * static_cast<std::size_t>(width);
    const auto bpp = static_cast<std::size_t>(bytesPerPixel);
    const std::size_t paddedRow = bpp * static_cast<std::size_t>(encodedWidth);
    for (std::int32_t y = 0; y < encodedHeight; ++y) {
        const std::int32_t from = std::min(y, height - 1);
        const std::size_t rowStart = static_cast<std::size_t>(height - 1 - from) * row;
        const std::uint8_t* src = pixels + rowStart;
        std::uint8_t* dst = padded.data() + static_cast<std::size_t>(y) * paddedRow;
        if (!alpha) {
            std::memcpy(dst, src, row);
            for (std::size_t x = row; x < paddedRow; x += 3) std::memcpy(dst + x, src + row - 3, 3);
            continue;
        }
        const std::uint8_t* a = alphaPixels != nullptr ? alphaPixels + rowStart : nullptr;
        for (std::int32_t x = 0; x < encodedWidth; ++x) {
            const std::size_t i = 3 * static_cast<std::size_t>(std::min(x, width - 1));
            std::uint8_t* d = dst + 4 * static_cast<std::size_t>(x);
            d[0] = src[i];
            d[1] = src[i + 1];
            d[2] = src[i + 2];
            d[3] = a != nullptr ? a[i] : std::uint8_t{255};
        }
    }
}

// A GIF given up after its header (a failure, a stop) still ends the
// muxer with its trailer: the GIF muxer holds its last packet until then and
// has no other way to free it. What it writes goes into the pending file,
// which is never committed.
VideoEncoder::Impl::~Impl() {
    if (format == VideoFormat::Gif && headerWritten && !trailerWritten && muxer)
        av_write_trailer(muxer.get());
}

VideoEncoder::VideoEncoder(const std::string& path, std::int32_t width, std::int32_t height,
                           const VideoSettings& settings)
    : impl_(std::make_unique<Impl>(path, width, height, settings)) {}

VideoEncoder::~VideoEncoder() = default;

void VideoEncoder::AddFrame(const std::uint8_t* pixels) { AddFrame(pixels, nullptr); }

void VideoEncoder::AddFrame(const std::uint8_t* pixels, const std::uint8_t* alpha) {
    Impl& d = *impl_;
    if (d.stopped) d.fail("the encoder takes no more frames");
    try {
        d.check(av_frame_make_writable(d.frame.get()), "no frame memory");
        d.frame->pts = d.frames;
        if (d.palette && !d.alpha) {
            const std::size_t row = std::size_t{3} * static_cast<std::size_t>(d.width);
            for (std::int32_t y = 0; y < d.height; ++y)
                std::memcpy(
                    d.frame->data[0] + static_cast<std::ptrdiff_t>(y) * d.frame->linesize[0],
                    pixels + static_cast<std::size_t>(d.height - 1 - y) * row, row);
            d.palette->Push(d.frame.get());
            d.drainPalette();
        } else if (d.palette) {
            d.fillPadded(pixels, alpha);
            const std::size_t row = std::size_t{4} * static_cast<std::size_t>(d.width);
            for (std::int32_t y = 0; y < d.height; ++y)
                std::memcpy(
                    d.frame->data[0] + static_cast<std::ptrdiff_t>(y) * d.frame->linesize[0],
                    d.padded.data() + static_cast<std::size_t>(y) * row, row);
            d.palette->Push(d.frame.get());
            d.drainPalette();
        } else {
            d.fillPadded(pixels, alpha);
            const std::uint8_t* src[1] = {d.padded.data()};
            const int stride[1] = {d.bytesPerPixel * d.encodedWidth};
            sws_scale(d.scaler.get(), src, stride, 0, d.encodedHeight, d.frame->data,
                      d.frame->linesize);
            d.encode(d.frame.get());
        }
        ++d.frames;
    } catch (...) {
        d.stopped = true;
        throw;
    }
}

void VideoEncoder::Finish(const std::function<void()>& checkpoint) {
    Impl& d = *impl_;
    if (d.stopped) d.fail("the encoder has already stopped");
    d.stopped = true;
    if (d.frames == 0) d.fail("no frames to write");
    const auto check = [&] {
        if (checkpoint) checkpoint();
    };
    check();
    if (d.palette) {
        d.palette->Close();
        while (d.palette->Pull(d.paletted.get())) {
            check();
            d.encode(d.paletted.get());
            av_frame_unref(d.paletted.get());
        }
    }
    check();
    d.encode(nullptr);
    check();
    d.trailerWritten = true;
    d.check(av_write_trailer(d.muxer.get()), "cannot complete the file");
    avio_flush(d.io.get());
    d.check(d.io->error, "cannot complete the file");
    d.file.Commit();
}

std::int64_t VideoEncoder::Frames() const { return impl_->frames; }
bool VideoEncoder::KeepsAlpha() const { return impl_->alpha; }
VideoFormat VideoEncoder::Format() const { return impl_->format; }
std::int32_t VideoEncoder::EncodedWidth() const { return impl_->encodedWidth; }
std::int32_t VideoEncoder::EncodedHeight() const { return impl_->encodedHeight; }

// The level is global to the process, not to one encoder.
void QuietLibraryMessages() { av_log_set_level(AV_LOG_ERROR); }

}  // namespace zeltra::video
