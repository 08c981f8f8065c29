#pragma once
// The kinds of video the encoder writes (model/videoformat.h), by the names
// the video layer has always used.

#include "model/videoformat.h"

namespace zeltra::video {

using zeltra::FormatFromPath;
using zeltra::VideoFormat;

}  // namespace zeltra::video
