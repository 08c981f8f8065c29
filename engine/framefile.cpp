/*
 * Lays a frame out as a BMP in memory and writes it to disk as BMP or PNG. BuildFrameFile fills
 * the buffer, the FrameFile constructor encodes and writes it, and Commit finishes the file;
 * SaveFrame does the last two in one go. FramePixels finds the rows again through the offset
 * stored in the buffer's own header, so header and pixel position must agree.
 */
#include "engine/framefile.h"

#include <vector>

#include "model/bmpimage.h"
#include "model/error.h"
#include "model/pngencode.h"

namespace zeltra {

std::string FrameFileName(const std::string& prefix, std::int64_t k, FrameFormat format) {
    return prefix + std::to_string(k) + (format == FrameFormat::Png ? ".png" : ".bmp");
}

const std::uint8_t* FramePixels(const MemoryStream& frame, const Project& p) {
    return FramePixels(frame, p.ImgWidth, p.ImgHeight);
}

const std::uint8_t* FramePixels(const MemoryStream& frame, std::int32_t width,
                                std::int32_t height) {
    // Byte 10 of a BMP header holds the offset of the pixel data. It is widened to 64 bits so that
    // adding the pixel size below cannot wrap at 32 bits and slip past the check.
    const std::uint64_t offset = frame.ReadUInt32At(10);
    const std::uint64_t bytes =
        std::uint64_t{3} * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (offset + bytes > frame.Size())
        throw Error("The end image's pixel data offset " + std::to_string(offset) +
                    " leaves no room for the frame's pixels");
    return frame.Data() + offset;
}

std::uint32_t FramePixelOffset(const Project& p) {
    const std::uint32_t pixelOffset = p.EndBmp->ReadUInt32At(10);
    if (pixelOffset > p.StartBmp->Size())
        throw Error("The end image's pixel data offset " + std::to_string(pixelOffset) +
                    " lies beyond the image");
    return pixelOffset;
}

void BuildFrameFile(const Project& p, const std::uint8_t* header, std::uint32_t pixelOffset,
                    const std::uint8_t* pixels, std::size_t size, MemoryStream& frameStream) {
    std::vector<std::uint8_t>& bytes = frameStream.Vector();
    // Clears whatever an earlier frame left in a reused buffer, so bytes that neither write covers
    // are zero.
    bytes.assign(p.StartBmp->Size(), 0);
    frameStream.SetPosition(0);
    frameStream.Write(header, kBmpHeaderSize);
    // The pixels go where the header says, which need not be directly after the header's bytes.
    frameStream.SetPosition(pixelOffset);
    frameStream.Write(pixels, size);
    frameStream.SetPosition(0);
}

FrameFile::FrameFile(const Project& p, const MemoryStream& frameStream, const std::string& prefix,
                     std::int64_t k, FrameFormat format)
    : FrameFile(p.ImgWidth, p.ImgHeight, frameStream, prefix, k, format) {}

FrameFile::FrameFile(std::int32_t width, std::int32_t height, const MemoryStream& frameStream,
                     const std::string& prefix, std::int64_t k, FrameFormat format,
                     const MemoryStream* alphaStream)
    : name_(FrameFileName(prefix, k, format)) {
    // Opening, encoding and writing all run inside naming, so an Error from any of them carries
    // the frame's name. name_ is already set by the initializer list. Rows are written unchanged
    // as BMP only if their length is a multiple of 4: width 4 gives 12 bytes, while width 5 gives
    // 15 and takes the padded path.
    naming([&] {
        file_.emplace(name_);
        if (format == FrameFormat::Png && alphaStream != nullptr)
            file_->Write(EncodePngWithAlpha(FramePixels(frameStream, width, height),
                                            FramePixels(*alphaStream, width, height), width,
                                            height));
        else if (format == FrameFormat::Png)
            file_->Write(EncodePng(FramePixels(frameStream, width, height), width, height));
        // Aligned rows are the file as it is; others get their padding.
        else if (3 * static_cast<std::size_t>(width) % 4 == 0)
            file_->Write(frameStream.Bytes());
        else
            file_->Write(BmpFileBytes(frameStream, width, height));
    });
}

void FrameFile::Commit() {
    naming([&] { file_->Commit(); });
}

// Runs one step and rethrows its Error with the frame's name added. Exceptions of other types pass
// through unchanged.
template <class Step>
void FrameFile::naming(const Step& step) {
    try {
        step();
    } catch (const Error& e) {
        // Make sure the message says which frame failed.
        if (std::string(e.what()).find(name_) != std::string::npos) throw;
        // Reached only when the message lacks the name, so it is not repeated in the text.
        throw Error("Cannot write frame " + name_ + ": " + e.what());
    }
}

void SaveFrame(const Project& p, const MemoryStream& frameStream, const std::string& prefix,
               std::int64_t k, FrameFormat format) {
    FrameFile file(p, frameStream, prefix, k, format);
    file.Commit();
}

}  // namespace zeltra
