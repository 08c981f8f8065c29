#pragma once
// The batch tool's choice of the face in each picture for the pairs from
// faces: --face N (the same number in both pictures) or --face N,M (N in
// the start picture, M in the end picture), faces counted left to right
// from 1; without it the largest face of each.

#include "cli/commandline.h"

namespace zeltra::cli {

struct FaceNumbers {
    int start = 0;  // 0: the largest
    int end = 0;
};

void AddFaceOptions(CommandLine& parser);

// The numbers given; throws UsageError for a text that is not one or two
// whole numbers of at least 1, and when --face comes without the pairs
// from faces (`facesAsked`).
FaceNumbers ParseFaceNumbers(const CommandLine& args, bool facesAsked);

}  // namespace zeltra::cli
