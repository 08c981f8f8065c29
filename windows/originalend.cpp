/*
 * Remembers the loaded end picture by pointer alone and asks EndBeforeWarp again on every query,
 * so a choice whose picture is gone drops itself.
 */
#include "windows/originalend.h"

#include "editing/endbeforewarp.h"

namespace zeltra {

bool OriginalEnd::Available(const Project& project) { return EndBeforeWarp(project) != nullptr; }

void OriginalEnd::Set(bool on, const Project& project) {
    held_ = on ? EndBeforeWarp(project) : nullptr;
}

bool OriginalEnd::On(const Project& project) {
    // Compared before Shown dereferences it, since the project owns the buffer and may have
    // dropped it.
    if (held_ && EndBeforeWarp(project) != held_) held_ = nullptr;
    return held_ != nullptr;
}

const MemoryStream& OriginalEnd::Shown(const Project& project) {
    return On(project) ? *held_ : *project.EndBmp;
}

}  // namespace zeltra
