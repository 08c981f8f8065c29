#include "faces/landmarkmodelcheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zeltra::faces {

namespace {

// The bounds, in the model's units: a face's box is 1 x 1. The mean shape
// lies about the box; a tree's leaf moves a landmark by a small part of the
// box, a feature pixel lies near its landmark (dlib's 68-point model: at
// most 1.07, 0.061 and 0.19). The farthest all trees together can move a
// landmark (that model: 47 boxes, summing each tree's largest leaf value)
// is checked against kMaxReach: the landmarks, and the feature pixels dlib
// turns into whole pixel positions, stay finite and far inside the range of
// those positions.
constexpr float kMaxShapeValue = 16.0f;
constexpr float kMaxLeafValue = 16.0f;
constexpr float kMaxDeltaValue = 16.0f;
constexpr double kMaxReach = 1024.0;
// A mean shape whose points almost coincide scales the features by its
// inverse spread: the mean squared distance of its points from their
// centre must be at least this.
constexpr double kMinSpread = 1e-4;
// Far more cascades than any model has; their arrays are sized before
// anything of them is read.
constexpr std::uint64_t kMaxCascades = 1024;
// The fewest bytes an element takes in the file: a count or an index, a
// float (a mantissa and an exponent), a split (two indices and a float), a
// leaf (two sizes and a float per coordinate), a tree (two counts and its
// one leaf at least), a delta (two floats).
constexpr std::uint64_t kIntBytes = 2;
constexpr std::uint64_t kFloatBytes = 4;
constexpr std::uint64_t kSplitBytes = 2 * kIntBytes + kFloatBytes;
constexpr std::uint64_t kLeafBytes = 2 * kIntBytes + 2 * kLandmarkCount * kFloatBytes;
constexpr std::uint64_t kTreeBytes = 2 * kIntBytes + kLeafBytes;
constexpr std::uint64_t kDeltaBytes = 2 * kFloatBytes;

struct Bad {
    std::string why;
};

class Reader {
public:
    explicit Reader(const ModelBytes& bytes) : bytes_(bytes) {
        for (const auto& piece : bytes) left_ += piece.size();
    }
    std::uint64_t Left() const { return left_; }

    std::uint8_t Peek() {
        while (at_ == size_) {
            if (piece_ == bytes_.size()) throw Bad{"the file ends early"};
            data_ = bytes_[piece_].data();
            size_ = bytes_[piece_].size();
            ++piece_;
            at_ = 0;
        }
        return data_[at_];
    }
    std::uint8_t Byte() {
        const std::uint8_t b = at_ < size_ ? data_[at_] : Peek();
        ++at_;
        --left_;
        return b;
    }

    // `size` bytes (at most 8), lowest first.
    std::uint64_t LittleEndian(unsigned size) {
        std::uint64_t v = 0;
        if (size_ - at_ >= size) {  // within the piece: the usual case
            for (unsigned i = 0; i < size; ++i) v |= std::uint64_t{data_[at_ + i]} << (8 * i);
            at_ += size;
            left_ -= size;
            return v;
        }
        for (unsigned i = 0; i < size; ++i) v |= std::uint64_t{Byte()} << (8 * i);
        return v;
    }

    // dlib's unsigned integer: a length byte (its three bits 0x70 unused),
    // then that many bytes, lowest first.
    std::uint64_t Unsigned(const char* what) {
        const unsigned size = Byte() & 0x8F;
        if (size == 0 || size > 8) throw Bad{std::string(what) + " is not a number"};
        return LittleEndian(size);
    }
    // dlib's signed integer of `bytes` bytes: the sign in the length byte.
    // A magnitude the type cannot hold is refused: dlib would negate it
    // past the type's range.
    std::int64_t Signed(unsigned bytes, const char* what) {
        const std::uint8_t head = Byte();
        const unsigned size = head & 0x0F;
        if (size == 0 || size > bytes) throw Bad{std::string(what) + " is not a number"};
        const std::uint64_t v = LittleEndian(size);
        if (v >> (8 * bytes - 1) != 0) throw Bad{std::string(what) + " is out of range"};
        const auto s = static_cast<std::int64_t>(v);
        return (head & 0x80) != 0 ? -s : s;
    }
    // dlib's float: a 64-bit mantissa and a 16-bit exponent, its value
    // computed as dlib computes it. dlib's older text form is not read.
    float Float(const char* what) {
        if ((Peek() & 0x70) != 0)
            throw Bad{std::string(what) + " is written as text, which this program does not read"};
        const std::int64_t mantissa = Signed(8, what);
        const std::int64_t exponent = Signed(2, what);
        // 32000 and above stand for infinities and NaN.
        if (exponent >= 32000) throw Bad{std::string(what) + " is infinite or not a number"};
        const float v = std::ldexp(static_cast<float>(mantissa), static_cast<int>(exponent));
        if (!std::isfinite(v)) throw Bad{std::string(what) + " is infinite"};
        return v;
    }

    // A count of elements of at least `each` bytes that must all be in the
    // file: what dlib allocates for them is bounded by the file's size.
    std::uint64_t Count(std::uint64_t each, const std::string& owner, const char* what) {
        const std::uint64_t n = Unsigned(what);
        if (n > Left() / each)
            throw Bad{owner + " claims " + std::to_string(n) + " " + what + ", more than the " +
                      std::to_string(Left()) + " bytes left can hold"};
        return n;
    }

private:
    const ModelBytes& bytes_;
    std::size_t piece_ = 0;               // the next piece
    const std::uint8_t* data_ = nullptr;  // the current piece
    std::size_t size_ = 0;
    std::size_t at_ = 0;
    std::uint64_t left_ = 0;
};

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

float bounded(Reader& r, float bound, const char* what) {
    const float v = r.Float(what);
    if (std::fabs(v) > bound)
        throw Bad{std::string(what) + " is " + number(v) + ", beyond " + number(bound)};
    return v;
}

// A column of floats, dlib's matrix<float, 0, 1>: rows and columns (both
// negated in the newer form), then the values. Returns the rows.
std::int64_t columnSize(Reader& r, const char* what) {
    std::int64_t rows = r.Signed(8, what);
    std::int64_t columns = r.Signed(8, what);
    if (rows < 0 && columns < 0) {
        rows = -rows;
        columns = -columns;
    } else if (rows < 0 || columns < 0) {
        throw Bad{std::string(what) + " has a negative size"};
    }
    if (columns != 1) throw Bad{std::string(what) + " is not a column of numbers"};
    return rows;
}

void checkModel(Reader& r) {
    if (r.Signed(4, "the version") != 1) throw Bad{"not a shape predictor of dlib's version 1"};
    const std::int64_t coordinates = columnSize(r, "the mean shape");
    if (coordinates != 2 * static_cast<std::int64_t>(kLandmarkCount)) {
        if (coordinates % 2 == 0 && coordinates > 0)
            throw Bad{"a landmark model of " + std::to_string(coordinates / 2) + " points"};
        throw Bad{"the mean shape has " + std::to_string(coordinates) + " coordinates"};
    }
    double shape[2 * kLandmarkCount];
    double reach = 0;
    for (double& v : shape) {
        v = bounded(r, kMaxShapeValue, "a mean shape coordinate");
        reach = std::max(reach, std::fabs(v));
    }
    double cx = 0, cy = 0;
    for (unsigned long i = 0; i < kLandmarkCount; ++i) {
        cx += shape[2 * i] / kLandmarkCount;
        cy += shape[2 * i + 1] / kLandmarkCount;
    }
    double spread = 0;
    for (unsigned long i = 0; i < kLandmarkCount; ++i)
        spread += ((shape[2 * i] - cx) * (shape[2 * i] - cx) +
                   (shape[2 * i + 1] - cy) * (shape[2 * i + 1] - cy)) /
                  kLandmarkCount;
    if (!(spread >= kMinSpread)) throw Bad{"the points of the mean shape almost coincide"};

    const std::uint64_t cascades = r.Count(kIntBytes, "the model", "cascades");
    if (cascades == 0) throw Bad{"it has no cascades"};
    if (cascades > kMaxCascades)
        throw Bad{"the model claims " + std::to_string(cascades) + " cascades, more than " +
                  std::to_string(kMaxCascades)};
    // The largest feature index each cascade's splits use, 0 without splits.
    std::vector<std::uint64_t> used(cascades, 0);
    std::vector<bool> splits(cascades, false);
    for (std::uint64_t c = 0; c < cascades; ++c) {
        const std::string cascade = "cascade " + std::to_string(c + 1);
        const std::uint64_t trees = r.Count(kTreeBytes, cascade, "trees");
        for (std::uint64_t t = 0; t < trees; ++t) {
            const std::string tree = "tree " + std::to_string(t + 1) + " of " + cascade;
            const std::uint64_t n = r.Count(kSplitBytes + kLeafBytes, tree, "splits");
            for (std::uint64_t s = 0; s < n; ++s) {
                const std::uint64_t a = r.Unsigned("a split's pixel");
                const std::uint64_t b = r.Unsigned("a split's pixel");
                used[c] = std::max({used[c], a, b});
                r.Float("a split's threshold");
            }
            splits[c] = splits[c] || n > 0;
            const std::uint64_t leaves = r.Count(kLeafBytes, tree, "leaves");
            // The search walks a full binary tree: 2^d - 1 splits, 2^d leaves.
            if (leaves != n + 1 || (leaves & (leaves - 1)) != 0)
                throw Bad{tree + " has " + std::to_string(n) + " splits and " +
                          std::to_string(leaves) + " leaves, not a full tree"};
            double largest = 0;
            for (std::uint64_t l = 0; l < leaves; ++l) {
                if (columnSize(r, "a leaf") != 2 * static_cast<std::int64_t>(kLandmarkCount))
                    throw Bad{"a leaf of " + tree + " does not move all " +
                              std::to_string(kLandmarkCount) + " points"};
                for (unsigned long k = 0; k < 2 * kLandmarkCount; ++k)
                    largest = std::max(
                        largest, double{std::fabs(bounded(r, kMaxLeafValue, "a leaf value"))});
            }
            reach += largest;
        }
    }
    // Every tree moves each landmark by at most its largest leaf value.
    if (reach > kMaxReach)
        throw Bad{"its trees can move a landmark " + number(reach) +
                  " times the face's size away, beyond " + number(kMaxReach)};

    if (r.Unsigned("the list of anchors") != cascades)
        throw Bad{"the anchors are not one list per cascade"};
    std::vector<std::uint64_t> pixels(cascades);
    for (std::uint64_t c = 0; c < cascades; ++c) {
        const std::string cascade = "cascade " + std::to_string(c + 1);
        pixels[c] = r.Count(kIntBytes + kDeltaBytes, cascade, "feature pixels");
        for (std::uint64_t p = 0; p < pixels[c]; ++p)
            if (r.Unsigned("an anchor") >= kLandmarkCount)
                throw Bad{"an anchor of " + cascade + " is no point of the " +
                          std::to_string(kLandmarkCount)};
        if (splits[c] && used[c] >= pixels[c])
            throw Bad{"a split of " + cascade + " compares feature pixel " +
                      std::to_string(used[c] + 1) + " of " + std::to_string(pixels[c])};
    }
    if (r.Unsigned("the list of offsets") != cascades)
        throw Bad{"the pixel offsets are not one list per cascade"};
    for (std::uint64_t c = 0; c < cascades; ++c) {
        const std::string cascade = "cascade " + std::to_string(c + 1);
        if (r.Unsigned("a list of offsets") != pixels[c])
            throw Bad{"the pixel offsets of " + cascade + " are not one per feature pixel"};
        for (std::uint64_t p = 0; p < 2 * pixels[c]; ++p)
            bounded(r, kMaxDeltaValue, "a pixel offset");
    }
}

}  // namespace

std::string LandmarkModelProblem(const ModelBytes& bytes) {
    Reader r(bytes);
    try {
        checkModel(r);
    } catch (const Bad& bad) {
        if (bad.why.rfind("a landmark model of ", 0) == 0)
            return bad.why + ", not " + std::to_string(kLandmarkCount);
        return "not a face landmark model (" + bad.why + ")";
    }
    return {};
}

}  // namespace zeltra::faces
