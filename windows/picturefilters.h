#pragma once
// The open dialog's filter for every picture the program reads.

#include <QString>

namespace zeltra {

// "Všechny obrázky (*.bmp *.png *.jpg ...)": the suffixes of BMP, PNG and
// JPEG, which have readers of their own, and of every format Qt's image
// readers offer on this system.
QString AllPicturesFilter();

}  // namespace zeltra
