#pragma once
// A morph frame as a file: the frame's pixels in a buffer laid out like the
// end image (its header, the pixels where that header puts them), written as
// a BMP (that buffer, rows padded when the width needs it) or as a PNG, under
// the name PREFIXk.bmp or PREFIXk.png, atomically.

#include <cstdint>
#include <optional>
#include <string>

#include "model/atomicfile.h"
#include "model/memorystream.h"
#include "model/outputsettings.h"
#include "model/project.h"

namespace zeltra {

// The name of frame k.
std::string FrameFileName(const std::string& prefix, std::int64_t k,
                          FrameFormat format = FrameFormat::Bmp);

// The pixel rows of a frame file that the morph built (at the pixel offset
// its header names, ImgWidth x ImgHeight pixels). Throws Error when the
// header's offset leaves no room for them.
const std::uint8_t* FramePixels(const MemoryStream& frame, const Project& p);
const std::uint8_t* FramePixels(const MemoryStream& frame, std::int32_t width, std::int32_t height);

// The frame pixels' place in a frame file, from the end image's header.
// Throws Error when it lies beyond the start image's size.
std::uint32_t FramePixelOffset(const Project& p);

// Builds a frame as a file in frameStream: the start buffer's size, the
// header, the pixels at pixelOffset, other bytes zero.
void BuildFrameFile(const Project& p, const std::uint8_t* header, std::uint32_t pixelOffset,
                    const std::uint8_t* pixels, std::size_t size, MemoryStream& frameStream);

// Gives frame k's file to the system under a hidden name; Commit puts it
// under its own name once it is on the disk. Errors name the frame.
class FrameFile {
public:
    FrameFile(const Project& p, const MemoryStream& frameStream, const std::string& prefix,
              std::int64_t k, FrameFormat format = FrameFormat::Bmp);
    // The same for a frame of width x height pixels.
    // `alphaStream`, when given, holds the frame's alpha picture in the same
    // layout: a PNG frame then has an alpha channel; a BMP frame stays 24-bit
    // (the BMP readers of other programs disagree on an alpha mask).
    FrameFile(std::int32_t width, std::int32_t height, const MemoryStream& frameStream,
              const std::string& prefix, std::int64_t k, FrameFormat format,
              const MemoryStream* alphaStream = nullptr);
    void Commit();

private:
    template <class Step>
    void naming(const Step& step);

    std::string name_;
    std::optional<AtomicFile> file_;
};

// Writes frame k at once (FrameFile, then Commit).
void SaveFrame(const Project& p, const MemoryStream& frameStream, const std::string& prefix,
               std::int64_t k, FrameFormat format = FrameFormat::Bmp);

}  // namespace zeltra
