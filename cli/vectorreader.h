#pragma once
// Reading a vector file for the batch tool: 44-byte little-endian records of
// eleven floats (start P.x, P.y, Q.x, Q.y, end P.x, P.y, Q.x, Q.y, A, B, P),
// each record put at the head of the list, so the pairs stand in reverse file
// order. Stricter than the windows: a file without pairs or with an
// incomplete record is refused as a whole.

#include <string>

#include "model/radavektoru.h"

namespace zeltra::cli {

// Puts the file's pairs in front of `head`. Throws Error naming the file when
// it cannot be read, is empty or its length is not a multiple of 44; the list
// is unchanged then.
void ReadVectorFile(const std::string& path, RadaVektoru*& head);

}  // namespace zeltra::cli
