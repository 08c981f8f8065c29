#pragma once
// Where a project's last morph from the window wrote, and how many frames:
// kept in its project file so that the morph dialog opens with them again.
// Each is absent until a morph has set it; a file without them reads as
// before.

#include <cstdint>
#include <optional>
#include <string>

namespace zeltra {

struct MorphTargets {
    // The frame files' prefix and the video's file as typed in the dialog
    // (UTF-8 text; an empty text is kept as such).
    std::optional<std::string> prefix;
    std::optional<std::string> video;
    // 1 or more.
    std::optional<std::int32_t> frames;

    bool operator==(const MorphTargets&) const = default;
    bool Empty() const { return !prefix && !video && !frames; }
};

}  // namespace zeltra
