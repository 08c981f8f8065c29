#pragma once
// A morph through K >= 2 pictures in one run: a sequence of steps, each a
// MorphJob between two consecutive pictures with its own pairs, frame count
// and easing, all written as one run of frame files and one video.

#include <cstdint>
#include <vector>

#include "jobs/morphjobrun.h"
#include "model/morphjob.h"

namespace zeltra {

// Runs steps[0], steps[1], … (step i morphs picture i into picture i + 1:
// its start and end, of steps[0]'s size) into the outputs steps[0] names:
// its prefix, frame format, video and its rate, quality, dither and bounce,
// its threads; each step keeps its own pairs, frames N_i, easing, sampling and
// edges. The frames are numbered through the whole sequence. With withEnds
// every picture is a frame of its own, once, at its joint: picture 1 is
// frame 1, step 1's frames follow, then picture 2, … and the last picture is
// frame K + N_1 + … + N_(K-1); written as files too. Without it the steps'
// frames follow each other from 1. A step's slice (first, last) is ignored:
// every frame of every step is rendered. Progress names the step and the
// frame's number in the sequence. Returns, throws and stops like
// RunMorphJob; a step without pairs is refused (Error naming the step), as
// it would morph nothing.
std::int64_t RunSequenceJob(const std::vector<MorphJob>& steps, const MorphJobHooks& hooks);

// The frames a sequence of these steps writes, the key pictures among them.
std::int64_t SequenceLength(const std::vector<MorphJob>& steps);

}  // namespace zeltra
