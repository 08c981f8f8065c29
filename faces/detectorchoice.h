#pragma once
// Which build of the face detector the searches (FindFaces) run. Where the processor runs AVX2 and
// FMA, the detector runs as compiled for them, in a module of its own (zeltra-faces-avx2.so, found
// beside the program or in its installed module folder), about a quarter faster; the faces found
// are the same. AllowVectorDetector(false) keeps the searches begun after it to the detector
// compiled for any x86-64 (for comparing the two); VectorDetectorInUse says whether the module is
// loaded and allowed.

namespace zeltra::faces {

void AllowVectorDetector(bool allow);
bool VectorDetectorInUse();

}  // namespace zeltra::faces
