#pragma once
// A picture with a palette whose pixels name colours the palette lacks:
// converted, those pixels would quietly turn black, so such a file is
// refused as damaged. Uses Qt Gui only.

#include <QImage>
#include <string>

namespace zeltra {

// "" when every pixel's index lies within the image's colour table (or the
// image has no table), else the problem.
std::string IndexBeyondPalette(const QImage& image);

}  // namespace zeltra
