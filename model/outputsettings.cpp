/*
 * Translates the settings' enum values to their text names and back, with one table per enum as
 * the single source. Three templates search or join a table, and the public functions only choose
 * which one. A new enum value therefore needs just a row and a larger table size here.
 */
#include "model/outputsettings.h"

#include <array>
#include <utility>

namespace zeltra {

namespace {

// N must equal the number of rows. A missing row would be filled with the enum's zero value and an
// empty name, so valueIn would accept "" and allOf would end in '|'.
template <class E, std::size_t N>
using Names = std::array<std::pair<E, std::string_view>, N>;

// These names are stored in project files: changing one makes files saved with the old name fail
// to load.
constexpr Names<Edges, 2> kEdges{{{Edges::Black, "black"}, {Edges::Extend, "extend"}}};
constexpr Names<Sampling, 2> kSampling{
    {{Sampling::Nearest, "nearest"}, {Sampling::Bilinear, "bilinear"}}};
constexpr Names<Ease, 2> kEase{{{Ease::Linear, "linear"}, {Ease::Smooth, "smooth"}}};
constexpr Names<FrameFormat, 2> kFrameFormat{
    {{FrameFormat::Bmp, "bmp"}, {FrameFormat::Png, "png"}}};
constexpr Names<Fit, 4> kFit{{{Fit::Cover, "cover"},
                              {Fit::Contain, "contain"},
                              {Fit::Stretch, "stretch"},
                              {Fit::Faces, "faces"}}};
constexpr Names<Dither, 3> kDither{
    {{Dither::None, "none"}, {Dither::Bayer, "bayer"}, {Dither::Sierra, "sierra"}}};

// A value without a row gives "?", which valueIn does not accept back. The views point at string
// literals, so they stay valid for the whole run.
template <class E, std::size_t N>
std::string_view nameIn(const Names<E, N>& names, E v) {
    for (const auto& [value, name] : names)
        if (value == v) return name;
    return "?";
}

// The match is exact, including case: "black" gives Edges::Black, "Black" gives nullopt.
template <class E, std::size_t N>
std::optional<E> valueIn(const Names<E, N>& names, std::string_view name) {
    for (const auto& [value, n] : names)
        if (n == name) return value;
    return std::nullopt;
}

// Names come in row order with the bar before each but the first, so kDither gives
// "none|bayer|sierra".
template <class E, std::size_t N>
std::string allOf(const Names<E, N>& names) {
    std::string text;
    for (const auto& [value, name] : names) {
        if (!text.empty()) text += '|';
        text += name;
    }
    return text;
}

}  // namespace

std::string_view NameOf(Edges v) { return nameIn(kEdges, v); }
std::string_view NameOf(Sampling v) { return nameIn(kSampling, v); }
std::string_view NameOf(Ease v) { return nameIn(kEase, v); }
std::string_view NameOf(FrameFormat v) { return nameIn(kFrameFormat, v); }
std::string_view NameOf(Fit v) { return nameIn(kFit, v); }
std::string_view NameOf(Dither v) { return nameIn(kDither, v); }
// Overloads cannot differ by return type alone, so the way back needs a function name per enum.
std::optional<Edges> EdgesNamed(std::string_view n) { return valueIn(kEdges, n); }
std::optional<Sampling> SamplingNamed(std::string_view n) { return valueIn(kSampling, n); }
std::optional<Ease> EaseNamed(std::string_view n) { return valueIn(kEase, n); }
std::optional<FrameFormat> FrameFormatNamed(std::string_view n) { return valueIn(kFrameFormat, n); }
std::optional<Fit> FitNamed(std::string_view n) { return valueIn(kFit, n); }
std::optional<Dither> DitherNamed(std::string_view n) { return valueIn(kDither, n); }
std::string EdgesNames() { return allOf(kEdges); }
std::string SamplingNames() { return allOf(kSampling); }
std::string EaseNames() { return allOf(kEase); }
std::string FrameFormatNames() { return allOf(kFrameFormat); }
std::string FitNames() { return allOf(kFit); }
std::string DitherNames() { return allOf(kDither); }

}  // namespace zeltra
