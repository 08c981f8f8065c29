#pragma once
// What the project window tells around a run: the folder a run would write
// into, offered to be made when it is missing, and the words for a finished
// morph (what was written and where).

#include <QString>
#include <cstdint>

#include "model/outputsettings.h"

class QWidget;

namespace zeltra {

// Makes sure the folder of `file` (a frame prefix or a video path) exists:
// a missing one is offered to be made. Whether the run may go on; a folder
// that could not be made is told as an error.
bool FolderReadyFor(const QString& file, QWidget* parent);

// Whether the run may replace what is already there: frame files of
// prefix + k (k from 1 to `frames`, the folder read once) or the video.
// Asks when any exists; true when none does or the user says yes.
bool MayReplaceOutputs(const QString& prefix, std::int64_t frames, FrameFormat format,
                       const QString& video, QWidget* parent);

// "Hotovo: 12 snímků (a1.bmp … a12.bmp) ve složce /x, video /x/v.mp4"
// (1 snímek, 2 to 4 snímky).
// `prefix` empty: no frame files; `video` empty: no video.
QString MorphDoneText(std::int32_t frames, const QString& prefix, FrameFormat format,
                      const QString& video);

// Said when a warp or a morph is asked for with no pairs to go by.
QString NoPairsText();

}  // namespace zeltra
