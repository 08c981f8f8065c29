#include "bench/generated.h"

#include "model/bmpimage.h"

namespace zeltra::bench {

namespace {

// A small linear congruential generator: the same numbers on every machine.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state_(seed) {}
    std::uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    // A whole number in [lo, hi].
    float Whole(std::int32_t lo, std::int32_t hi) {
        return static_cast<float>(
            lo + static_cast<std::int32_t>(Next() % static_cast<std::uint32_t>(hi - lo + 1)));
    }

private:
    std::uint32_t state_;
};

}  // namespace

MemoryStream Picture(std::int32_t size, int variant) {
    MemoryStream m = MakeBmp(size, size);
    for (std::int32_t y = 0; y < size; ++y)
        for (std::int32_t x = 0; x < size; ++x) {
            std::uint8_t* p = m.Data() + PixelOffset(x, y, size, size);
            const bool check = ((x / 32) + (y / 32) + variant) % 2 == 0;
            p[0] = static_cast<std::uint8_t>(x * 255 / size);
            p[1] = static_cast<std::uint8_t>(y * 255 / size);
            p[2] = check ? 220 : 30;
        }
    return m;
}

void MakePairs(Project& p, int count, std::int32_t size) {
    Lcg rng(12345u + static_cast<std::uint32_t>(count));
    const std::int32_t move = size / 20;
    for (int i = 0; i < count; ++i) {
        const float px = rng.Whole(0, size - 1), py = rng.Whole(0, size - 1);
        float qx = rng.Whole(0, size - 1), qy = rng.Whole(0, size - 1);
        if (qx == px && qy == py) qx = px == 0 ? 1.0f : px - 1;
        const vektor start({px, py}, {qx, qy});
        const vektor end({px + rng.Whole(-move, move), py + rng.Whole(-move, move)},
                         {qx + rng.Whole(-move, move), qy + rng.Whole(-move, move)});
        RadaVektoru* r = PushPair(p.Pairs, start, end);
        r->ParamA = 20.0f;
        r->ParamB = 1.5f;
        r->ParamP = 0.5f;
    }
}

void MakeProject(Project& p, std::int32_t size, int pairs) {
    p.SetStartImage(Picture(size, 0));
    // As the batch tool does: the start image's copy goes before the end
    // image is made, so that a big picture is not held three times.
    *p.EndBmp = MemoryStream();
    p.SetEndImage(Picture(size, 1), "generated end image");
    MakePairs(p, pairs, size);
}

}  // namespace zeltra::bench
