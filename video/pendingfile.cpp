/*
 * Writes at a movable position; overwriting earlier bytes leaves size_ as it was.
 */
#include "video/pendingfile.h"

namespace zeltra::video {

void PendingFile::Write(const std::uint8_t* bytes, std::size_t n) {
    file_.WriteAt(position_, {bytes, n});
    position_ += n;
    if (position_ > size_) size_ = position_;
}

}  // namespace zeltra::video
