#pragma once
// The engine's frames into a FramePipeline: each frame shown (when the caller
// wants to) and handed on under its number in the whole run, which for a
// step of a sequence is the engine's number plus the frames before the step.

#include <cstdint>
#include <functional>

#include "engine/morph.h"
#include "jobs/framepipeline.h"

namespace zeltra {

class PipelineTarget : public FrameTarget {
public:
    using ShowFn = std::function<void(const MemoryStream& frame, std::int64_t k)>;
    PipelineTarget(FramePipeline& pipeline, const ShowFn& show, std::int64_t offset = 0)
        : pipeline_(pipeline), show_(show), offset_(offset) {}
    MemoryStream& Acquire(std::int64_t) override { return pipeline_.Acquire(); }
    void Deliver(std::int64_t k, MemoryStream& frame) override {
        if (show_) show_(frame, offset_ + k);
        pipeline_.Submit(offset_ + k, frame);
    }
    MemoryStream* AlphaOf(MemoryStream& frame) override { return pipeline_.AlphaOf(frame); }

private:
    FramePipeline& pipeline_;
    const ShowFn& show_;
    std::int64_t offset_;
};

}  // namespace zeltra
