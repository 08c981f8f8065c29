// The picture module of the batch tool: LoadPicture, so that only this
// module links Qt Gui and the JPEG and PNG decoders. Nothing thrown inside
// leaves it.

#include "cli/modules.h"
#include "imageio/pictureload.h"

extern "C" __attribute__((visibility("default"))) zeltra::cli::ModuleStatus
zeltra_batch_load_picture_v3(const std::string& path, bool keepAlpha, zeltra::MemoryStream& out,
                             std::optional<zeltra::MemoryStream>& alpha, std::string& warning) {
    return zeltra::cli::ModuleCall([&] {
        if (!keepAlpha) {
            out = zeltra::LoadPicture(path, &warning);
            return;
        }
        zeltra::LoadedPicture loaded = zeltra::LoadPictureWithAlpha(path, &warning);
        out = std::move(loaded.picture);
        alpha = std::move(loaded.alpha);
    });
}
