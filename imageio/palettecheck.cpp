/*
 * Scans the rows of a palette image and reports the first pixel whose index has no entry in the
 * colour table.
 */
#include "imageio/palettecheck.h"

namespace zeltra {

std::string IndexBeyondPalette(const QImage& image) {
    const bool mono =
        image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
    if (image.format() != QImage::Format_Indexed8 && !mono) return {};
    const int colours = image.colorCount();
    // A table with an entry for each value a pixel can take (2 or 256) cannot be overrun, so the
    // scan is skipped.
    if (colours >= (mono ? 2 : 256)) return {};
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const int index = mono ? image.pixelIndex(x, y) : row[x];
            if (index >= colours)
                return "the file is damaged (a pixel's colour number " + std::to_string(index) +
                       " lies beyond its palette of " + std::to_string(colours) + " colours)";
        }
    }
    return {};
}

}  // namespace zeltra
