// The picture module of the batch tool: LoadPicture, so that only this
// module links Qt Gui and the JPEG and PNG decoders.

#include "cli/modules.h"
#include "imageio/pictureload.h"

extern "C" __attribute__((visibility("default"))) void zeltra_batch_load_picture(
    const std::string& path, zeltra::MemoryStream& out, std::string& warning) {
    out = zeltra::LoadPicture(path, &warning);
}
