// The video module of the batch tool: video::VideoSequence behind
// VideoOutput, so that only this module links FFmpeg.

#include "cli/modules.h"
#include "video/videoencoder.h"
#include "video/videosequence.h"

namespace {

class SequenceOutput : public zeltra::cli::VideoOutput {
public:
    SequenceOutput(const std::string& path, std::int32_t width, std::int32_t height,
                   const zeltra::cli::VideoChoices& choices)
        : sequence_(path, width, height,
                    zeltra::video::SequenceSettings{
                        zeltra::video::VideoSettings{choices.fps, choices.quality, choices.dither},
                        choices.bounce}) {}
    void AddFrame(const std::uint8_t* pixels) override { sequence_.AddFrame(pixels); }
    void Finish() override { sequence_.Finish(); }

private:
    zeltra::video::VideoSequence sequence_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) zeltra::cli::VideoOutput*
zeltra_batch_open_video_v2(const std::string& path, std::int32_t width, std::int32_t height,
                           const zeltra::cli::VideoChoices& choices) {
    zeltra::video::QuietLibraryMessages();
    return new SequenceOutput(path, width, height, choices);
}
