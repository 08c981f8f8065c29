#pragma once
// Decoding a written video or GIF back into pictures with FFmpeg's libraries,
// so that tests check what a player would show.

#include <cstdint>
#include <string>
#include <vector>

namespace zeltra::test {

struct DecodedVideo {
    std::string codec;  // the decoder's name: "h264", "vp9", "gif"
    int width = 0, height = 0;
    int rateNum = 0, rateDen = 1;  // the stream's average frame rate
    double seconds = 0;            // the container's duration
    // Every decoded frame as top-down BGR rows of 3 * width bytes.
    std::vector<std::vector<std::uint8_t>> frames;
    // With alpha asked for: each frame's alpha, top-down, width bytes a row
    // (255 everywhere where the decoder gives none).
    std::vector<std::vector<std::uint8_t>> alphas;
};

// Throws std::runtime_error when the file cannot be opened or decoded.
// `alpha`: the frames' alpha as well; VP9 is then decoded by libvpx, which
// reads the alpha stream that FFmpeg's own VP9 decoder passes over.
DecodedVideo DecodeVideo(const std::string& path, bool alpha = false);

// Top-down rows of a picture given as our bottom-up rows (3 * w bytes each).
std::vector<std::uint8_t> TopDown(const std::uint8_t* bottomUp, int w, int h);

// The peak signal-to-noise ratio in dB of the w x h top-left part of two
// top-down BGR pictures whose rows are strideA and strideB pixels wide
// (infinity when equal).
double Psnr(const std::vector<std::uint8_t>& a, int strideA, const std::vector<std::uint8_t>& b,
            int strideB, int w, int h);

}  // namespace zeltra::test
