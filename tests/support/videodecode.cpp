/*
 * Decodes a video file into plain BGR pictures with FFmpeg's libraries and measures how close two
 * pictures are. DecodeVideo opens the container, picks the video stream and a decoder, then feeds
 * packets in and drains frames out, converting each to packed pixels. Failed checks throw through
 * need, and small owner structs free the library objects on every way out. TopDown brings
 * bottom-up input into the row order of the decoded frames, so that Psnr can compare the two.
 */
#include "tests/support/videodecode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace zeltra::test {

namespace {

// This and the next four structs each own one FFmpeg object. Their free functions accept a pointer
// that is still null, so a throw halfway through the setup is cleaned up too.
struct Input {
    AVFormatContext* f = nullptr;
    ~Input() { avformat_close_input(&f); }
};
struct Decoder {
    AVCodecContext* c = nullptr;
    ~Decoder() { avcodec_free_context(&c); }
};
struct Frame {
    AVFrame* f = av_frame_alloc();
    ~Frame() { av_frame_free(&f); }
};
struct Packet {
    AVPacket* p = av_packet_alloc();
    ~Packet() { av_packet_free(&p); }
};
struct Scaler {
    SwsContext* s = nullptr;
    ~Scaler() { sws_freeContext(s); }
};

void need(bool ok, const std::string& what, const std::string& path) {
    if (!ok) throw std::runtime_error("cannot decode " + path + ": " + what);
}

}  // namespace

DecodedVideo DecodeVideo(const std::string& path, bool alpha) {
    Input in;
    need(avformat_open_input(&in.f, path.c_str(), nullptr, nullptr) == 0, "open", path);
    need(avformat_find_stream_info(in.f, nullptr) >= 0, "stream info", path);
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(in.f, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    need(index >= 0 && codec != nullptr, "no video stream", path);
    const AVStream* stream = in.f->streams[index];
    // The decoder is swapped before the context is allocated, because a context is set up for one
    // particular codec.
    if (alpha && codec->id == AV_CODEC_ID_VP9) {
        codec = avcodec_find_decoder_by_name("libvpx-vp9");
        need(codec != nullptr, "no libvpx-vp9 decoder", path);
    }
    Decoder dec;
    dec.c = avcodec_alloc_context3(codec);
    // The stream's parameters go in before the decoder is opened, since it may need the size and
    // the codec's setup data from them.
    need(dec.c != nullptr && avcodec_parameters_to_context(dec.c, stream->codecpar) >= 0 &&
             avcodec_open2(dec.c, codec, nullptr) == 0,
         "decoder", path);

    DecodedVideo out;
    // With alpha asked for, a VP9 file therefore reports "libvpx-vp9" here.
    out.codec = codec->name;
    out.width = dec.c->width;
    out.height = dec.c->height;
    out.rateNum = stream->avg_frame_rate.num;
    out.rateDen = stream->avg_frame_rate.den;
    // The duration counts microseconds, so 240000 gives 0.24; an unknown one gives 0.
    out.seconds =
        in.f->duration == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(in.f->duration) / AV_TIME_BASE;

    Frame frame;
    Packet packet;
    Scaler scaler;
    // Takes every frame the decoder has ready, as one packet may yield none or several. EAGAIN
    // means that it wants more input, EOF that it is drained.
    auto take = [&]() {
        for (;;) {
            const int ret = avcodec_receive_frame(dec.c, frame.f);
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return;
            need(ret >= 0, "decode", path);
            // Returns the same context while size and format stay the same, and otherwise frees it
            // and makes another, so the result must replace the old pointer.
            scaler.s =
                sws_getCachedContext(scaler.s, frame.f->width, frame.f->height,
                                     static_cast<AVPixelFormat>(frame.f->format), frame.f->width,
                                     frame.f->height, alpha ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24,
                                     SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
            need(scaler.s != nullptr, "conversion", path);
            const int bpp = alpha ? 4 : 3;
            const std::size_t count = static_cast<std::size_t>(frame.f->width) *
                                      static_cast<std::size_t>(frame.f->height);
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bpp) * count);
            std::uint8_t* dst[1] = {pixels.data()};
            const int stride[1] = {bpp * frame.f->width};
            // The source rows go by the frame's own linesize, which may include padding; the
            // output rows have none.
            sws_scale(scaler.s, frame.f->data, frame.f->linesize, 0, frame.f->height, dst, stride);
            if (alpha) {
                // Splits the BGRA pixels: for i = 2, bytes 8 to 10 go to 6 to 8 of the colours,
                // and byte 11 becomes a[2].
                std::vector<std::uint8_t> bgr(3 * count), a(count);
                for (std::size_t i = 0; i < count; ++i) {
                    std::copy_n(pixels.data() + 4 * i, 3, bgr.data() + 3 * i);
                    a[i] = pixels[4 * i + 3];
                }
                out.frames.push_back(std::move(bgr));
                out.alphas.push_back(std::move(a));
            } else {
                out.frames.push_back(std::move(pixels));
            }
            av_frame_unref(frame.f);
        }
    };
    while (av_read_frame(in.f, packet.p) >= 0) {
        if (packet.p->stream_index == index) {
            need(avcodec_send_packet(dec.c, packet.p) >= 0, "packet", path);
            take();
        }
        // Packets of other streams are released as well, since each read hands over a new
        // reference.
        av_packet_unref(packet.p);
    }
    // A null packet tells the decoder that the input has ended. Without it, frames held back for
    // reordering would be missing from the end.
    avcodec_send_packet(dec.c, nullptr);
    take();
    return out;
}

std::vector<std::uint8_t> TopDown(const std::uint8_t* bottomUp, int w, int h) {
    const std::size_t row = 3 * static_cast<std::size_t>(w);
    std::vector<std::uint8_t> out(row * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        std::copy_n(bottomUp + static_cast<std::size_t>(h - 1 - y) * row, row,
                    out.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row));
    return out;
}

double Psnr(const std::vector<std::uint8_t>& a, int strideA, const std::vector<std::uint8_t>& b,
            int strideB, int w, int h) {
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < 3 * w; ++i) {
            // The strides count pixels, hence the factor 3. They may exceed w, so a 63-pixel
            // picture can be compared within rows of 64.
            const std::size_t ia = static_cast<std::size_t>(3 * strideA * y + i);
            const std::size_t ib = static_cast<std::size_t>(3 * strideB * y + i);
            // at() throws if a picture is smaller than the sizes given.
            const double d = static_cast<double>(a.at(ia)) - static_cast<double>(b.at(ib));
            sum += d * d;
        }
    // Equal pictures would otherwise divide by zero below.
    if (sum == 0) return std::numeric_limits<double>::infinity();
    // The mean runs over all three channels: an error of 1 in every byte gives 1, which is about
    // 48.1 dB.
    const double mse = sum / (3.0 * w * h);
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace zeltra::test
