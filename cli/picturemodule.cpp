// The picture module of the batch tool: LoadPicture, so that only this
// module links Qt Gui and the JPEG and PNG decoders. Nothing thrown inside
// leaves it.

#include "cli/modules.h"
#include "imageio/pictureload.h"

extern "C" __attribute__((visibility("default"))) zeltra::cli::ModuleStatus
zeltra_batch_load_picture_v2(const std::string& path, zeltra::MemoryStream& out,
                             std::string& warning) {
    return zeltra::cli::ModuleCall([&] { out = zeltra::LoadPicture(path, &warning); });
}
