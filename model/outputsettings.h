#pragma once
// How a project's warp and morph are rendered and written: the choices beyond
// the line pairs that a project keeps and its file saves. The defaults give
// the program's original output byte for byte (nearest pixel, black outside,
// even steps of t, BMP frames).

#include <optional>
#include <string>
#include <string_view>

namespace zeltra {

// What a point that maps outside the picture shows.
enum class Edges { Black, Extend };
// How a picture is read at a mapped point that falls between pixels.
enum class Sampling { Nearest, Bilinear };
// How the frames of a morph are spaced in t.
enum class Ease { Linear, Smooth };
// The files a morph's frames are written as.
enum class FrameFormat { Bmp, Png };
// How a picture of another size is brought to the project's size; by the
// faces, it is laid by its face onto the other picture's face (scaled,
// turned and moved), whatever its size: that needs the faces found first.
enum class Fit { Cover, Contain, Stretch, Faces };
// How a GIF's colours are spread over its palette.
enum class Dither { None, Bayer, Sierra };

// A video's frame rate unless the user gives another.
inline constexpr int kDefaultFps = 25;

struct OutputSettings {
    Edges edges = Edges::Black;
    Sampling sampling = Sampling::Nearest;
    Ease ease = Ease::Linear;
    // The shape's and the colour's own easing, where each is given one
    // (nullopt: `ease`), so that one can change evenly while the other eases.
    std::optional<Ease> shapeEase = std::nullopt;
    std::optional<Ease> colourEase = std::nullopt;
    FrameFormat frameFormat = FrameFormat::Bmp;
    int fps = kDefaultFps;
    bool withEnds = false;
    bool bounce = false;
    // The constant-quality factor of H.264 and VP9 videos (lower is better
    // and bigger); 0 leaves each format's own default.
    int quality = 0;
    Dither dither = Dither::None;
    // The morph's colours matched between the two pictures' (their faces',
    // where faces are found) in the frames in between.
    bool matchColours = false;

    bool operator==(const OutputSettings&) const = default;
};

// The names used on the command line and in project files ("black",
// "extend", ...), and back; nullopt for a name that is not one of them.
std::string_view NameOf(Edges v);
std::string_view NameOf(Sampling v);
std::string_view NameOf(Ease v);
std::string_view NameOf(FrameFormat v);
std::string_view NameOf(Fit v);
std::string_view NameOf(Dither v);
std::optional<Edges> EdgesNamed(std::string_view name);
std::optional<Sampling> SamplingNamed(std::string_view name);
std::optional<Ease> EaseNamed(std::string_view name);
std::optional<FrameFormat> FrameFormatNamed(std::string_view name);
std::optional<Fit> FitNamed(std::string_view name);
std::optional<Dither> DitherNamed(std::string_view name);

// "black|extend" and so on: every name of the kind, for messages and help.
std::string EdgesNames();
std::string SamplingNames();
std::string EaseNames();
std::string FrameFormatNames();
std::string FitNames();
std::string DitherNames();

// The quality factors a video takes.
inline constexpr int kMinQuality = 1;
inline constexpr int kMaxQuality = 51;
// The frame rates a video takes.
inline constexpr int kMinFps = 1;
inline constexpr int kMaxFps = 1000;

}  // namespace zeltra
