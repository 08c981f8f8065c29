#include "model/transform.h"

#include <cstring>
#include <vector>

#include "model/bmpimage.h"
#include "model/error.h"

namespace zeltra {

namespace {

enum class Turn { Clockwise, CounterClockwise, Horizontal, Vertical };

bool isRotation(Turn t) { return t == Turn::Clockwise || t == Turn::CounterClockwise; }

std::size_t pixelBytes(std::int32_t w, std::int32_t h) {
    return 3 * static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
}

// Computes the new pixel data of one buffer into scratch and copies it over
// the old. Reads with the old row length (3W), writes with the new one.
void transformPixels(MemoryStream& buf, std::int32_t W, std::int32_t H, Turn t,
                     std::vector<std::uint8_t>& scratch) {
    const std::int32_t newW = isRotation(t) ? H : W;
    const std::int32_t newH = isRotation(t) ? W : H;
    const std::uint8_t* src = buf.Data() + kBmpHeaderSize;
    const std::size_t oldRow = 3 * static_cast<std::size_t>(W);
    const std::size_t newRow = 3 * static_cast<std::size_t>(newW);
    for (std::int32_t Y = 0; Y < newH; ++Y) {
        // Rows are stored bottom first.
        std::uint8_t* dst = scratch.data() + newRow * static_cast<std::size_t>(newH - 1 - Y);
        for (std::int32_t X = 0; X < newW; ++X) {
            std::int32_t x = X, y = Y;
            switch (t) {
                case Turn::Clockwise:
                    x = Y;
                    y = H - 1 - X;
                    break;
                case Turn::CounterClockwise:
                    x = W - 1 - Y;
                    y = X;
                    break;
                case Turn::Horizontal:
                    x = W - 1 - X;
                    break;
                case Turn::Vertical:
                    y = H - 1 - Y;
                    break;
            }
            std::memcpy(dst + 3 * static_cast<std::size_t>(X),
                        src + oldRow * static_cast<std::size_t>(H - 1 - y) +
                            3 * static_cast<std::size_t>(x),
                        3);
        }
    }
    std::memcpy(buf.Data() + kBmpHeaderSize, scratch.data(), scratch.size());
    if (isRotation(t)) {
        buf.WriteInt32At(kOffWidth, newW);
        buf.WriteInt32At(kOffHeight, newH);
    }
}

souradnice transformPoint(souradnice pt, std::int32_t W, std::int32_t H, Turn t) {
    switch (t) {
        case Turn::Clockwise:
            return {static_cast<float>(H) - pt.y, static_cast<float>(truncToInt(pt.x))};
        case Turn::CounterClockwise:
            // Formed in 64 bits: a clamped truncation of a huge x must not
            // overflow the subtraction.
            return {pt.y, static_cast<float>(std::int64_t{W} - truncToInt(pt.x))};
        case Turn::Horizontal:
            return {static_cast<float>(W) - pt.x, pt.y};
        case Turn::Vertical:
            return {pt.x, static_cast<float>(H) - pt.y};
    }
    return pt;
}

void transformProject(Project& p, Turn t) {
    if (!p.HasImages()) return;
    const std::int32_t W = p.ImgWidth;
    const std::int32_t H = p.ImgHeight;
    const std::size_t need = kBmpHeaderSize + pixelBytes(W, H);
    // Checked for both buffers before either changes, so a broken project is
    // refused whole instead of being left half turned.
    if (W <= 0 || H <= 0 || p.StartBmp->Size() < need || p.EndBmp->Size() < need)
        throw Error("Stream read error");
    for (const auto* alpha : {p.StartAlpha.get(), p.EndAlpha.get()})
        if (alpha != nullptr && alpha->Size() < need) throw Error("Stream read error");

    // The one allocation; nothing after it can fail.
    std::vector<std::uint8_t> scratch(pixelBytes(W, H));
    transformPixels(*p.StartBmp, W, H, t, scratch);
    transformPixels(*p.EndBmp, W, H, t, scratch);
    // The alpha goes where the colours go.
    if (p.StartAlpha) transformPixels(*p.StartAlpha, W, H, t, scratch);
    if (p.EndAlpha) transformPixels(*p.EndAlpha, W, H, t, scratch);
    if (isRotation(t)) {
        p.ImgWidth = H;
        p.ImgHeight = W;
    }

    for (RadaVektoru* r = p.Pairs; r != nullptr; r = r->Next) {
        for (vektor* v : {&r->StartVec, &r->EndVec}) {
            v->P = transformPoint(v->P, W, H, t);
            v->Q = transformPoint(v->Q, W, H, t);
        }
        r->StartVec.UpdateGeometry();
        r->EndVec.UpdateGeometry();
        r->ResetLengthP();
    }
}

}  // namespace

void RotateClockwise(Project& p) { transformProject(p, Turn::Clockwise); }
void RotateCounterClockwise(Project& p) { transformProject(p, Turn::CounterClockwise); }
void FlipHorizontally(Project& p) { transformProject(p, Turn::Horizontal); }
void FlipVertically(Project& p) { transformProject(p, Turn::Vertical); }

}  // namespace zeltra
