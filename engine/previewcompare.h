#pragma once
// The preview's ways of judging pairs besides the morph itself: the two
// pictures laid over each other at t with no warping (onion skin), and how
// far the start picture warped fully onto the end lines is from the end
// picture (black where they agree). Pictures in PreviewPicture's layout.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/engineoptions.h"
#include "engine/morphpreview.h"
#include "engine/pairlist.h"

namespace zeltra {

// What the live preview shows: the morph at t, the two pictures blended at t
// without warping, or the warped start picture's difference from the end.
enum class PreviewMode { Morph, Onion, Difference };

// Each byte blended from the start (weight 1 - t) and the end byte (weight t)
// as a morph frame blends them (BlendByte of FrameWeightsAt(t, ease)): the
// morph at t of pictures that nothing moves. Pictures of two sizes: Error.
std::vector<std::uint8_t> BlendPictures(const PreviewPicture& start, const PreviewPicture& end,
                                        float t, Ease ease = Ease::Linear);

// |a - b| of every byte (each channel on its own). Pictures of two sizes:
// Error.
std::vector<std::uint8_t> DifferenceOfPictures(const std::vector<std::uint8_t>& a,
                                               const PreviewPicture& b);

// The start picture warped onto the pairs' end lines, byte for byte the warp
// of a project with these pictures, pairs and options (sampling, edges).
// Without pairs: the start picture. `stop` is asked after every row; true
// abandons the warp and returns false.
bool WarpPicture(const PreviewPicture& start, const PairList& pairs, const EngineOptions& options,
                 std::vector<std::uint8_t>& out, const std::function<bool()>& stop = {});

}  // namespace zeltra
