#pragma once
// The measures of a face morph's quality, the same for every way of making
// one, so that the automatic morph and the mesh morph (meshmorph.h) can be
// put side by side. Every measure is taken on the t = 1/2 frame and on the
// start picture warped fully onto the end's shape; landmarks are found again
// on the pictures made, with the same detector and model as the suggestion.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/sourcemap.h"
#include "faces/facefinder.h"
#include "model/memorystream.h"
#include "model/projectedits.h"

namespace zeltra::bench {

struct Picture {
    MemoryStream bmp;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// `in` read at each point of the map (bilinear, edges extended): a picture
// of the map's size.
Picture Sampled(const Picture& in, const SourceMap& map);

// What a morph gives for the measures: where its t = 1/2 frame reads the
// start picture, where it reads the end picture from (the automatic morph:
// its map from the start picture onto the end picture, which the frames
// read through; the mesh: the frame itself), the two pictures warped onto
// the mid shape (the frame is their cross-dissolve), and the start picture
// warped onto the end shape.
struct MorphPictures {
    SourceMap frameToStart;
    SourceMap toEnd;
    Picture startMid;
    Picture endMid;
    Picture startOnEnd;
    SourceMap endToStart;  // where startOnEnd reads the start picture
};

// The automatic morph by line pairs, as the engine renders it with bilinear
// sampling and extended edges.
MorphPictures PairMorph(const Picture& start, const Picture& end,
                        const std::vector<PairValues>& pairs);
// The mesh morph between the landmarks of the two pictures.
MorphPictures MeshMorph(const Picture& start, const Picture& end,
                        const faces::FaceLandmarks& startFace, const faces::FaceLandmarks& endFace);

// One column of the table. A landmark error is NaN where no face was found
// on the picture made.
struct Quality {
    double midError = 0;   // t = 1/2 frame's landmarks against the mean landmarks, mean px
    double fullError = 0;  // start warped onto the end shape against the end's landmarks, px
    // The same, the landmarks the mean of four finds on the picture moved by
    // 0 and 3 pixels each way (less of the detector's own noise).
    double midErrorAveraged = 0;
    double fullErrorAveraged = 0;
    double correlation = 0;  // band-passed start and end on the mid shape, inside the face
    double outside = 0;      // share of the frame read from off the start picture
    double background = 0;   // start -> mid movement far from the face, mean px
    double folds = 0;        // share of the frame where start -> mid folds over
    double endOutside = 0;   // share of toEnd read from off the end picture
    double endFolds = 0;     // share of toEnd where it folds over
};

Quality Measure(const faces::FaceModel& model, const MorphPictures& morph,
                const faces::FaceLandmarks& startFace, const faces::FaceLandmarks& endFace);

// The t = 1/2 frame, the two warped pictures dissolved as the engine blends.
Picture MidFrame(const MorphPictures& morph);

// Where `map` folds over, drawn over `under` (of the map's size), for
// looking at: the picture at half its brightness, the folded pixels red, and
// the start lines of `pairs` green.
Picture FoldMask(const Picture& under, const SourceMap& map, const std::vector<PairValues>& pairs);

}  // namespace zeltra::bench
